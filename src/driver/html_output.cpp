// The walk-through page of a run: its own glTF document, whose binary form the
// page embeds, and the facts the page shows; the page is written as the VRML
// file is, through a temporary file that replaces it only once complete.
#include "driver/html_output.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "driver/files.h"
#include "driver/reason.h"
#include "driver/run.h"
#include "gltf/gltf.h"
#include "html/html.h"

struct HtmlOutput {
  GltfDocument document;
  HtmlFacts facts;
};

HtmlOption readHtmlOption(HtmlRequest& request, const char* argument) {
  static const char Option[] = "--html";
  size_t n = strlen(Option);
  if (strncmp(argument, Option, n) != 0 || (argument[n] != 0 && argument[n] != '=')) return NotHtmlOption;
  if (!htmlViewerBuilt()) {
    reportReason(argument, HtmlViewerMissing);
    return HtmlOptionRefused;
  }
  request.wanted = true;
  request.named = argument[n] == '=';
  request.name[0] = 0;
  if (!request.named) return HtmlOptionRead;
  const char* name = argument + n + 1;
  // A name that does not fit, or no name, is refused as /F refuses one.
  if (strlen(name) >= FileNameRoom || name[0] == 0) {
    reportReason(argument, strerror(name[0] == 0 ? ENOENT : ENAMETOOLONG));
    return HtmlOptionRefused;
  }
  strcpy(request.name, name);
  return HtmlOptionRead;
}

HtmlOutput* startHtmlOutput(SceneSinks& sinks) {
  auto* output = new HtmlOutput;
  openGltfDocument(output->document);
  addSink(sinks, gltfSink(output->document));
  addSink(sinks, htmlFactsSink(output->facts));
  return output;
}

void dropHtmlOutput(HtmlOutput* output) {
  closeGltfDocument(output->document);
  delete output;
}

namespace {

// False, with the reason, when path is the VRML file just written (same device and inode).
bool sparesVrmlFile(const char* path, const char* vrmlName) {
  struct stat file, vrml;
  if (stat(path, &file) != 0 || stat(vrmlName, &vrml) != 0) return true;
  if (file.st_dev != vrml.st_dev || file.st_ino != vrml.st_ino) return true;
  reportReason(path, "the page names the VRML file");
  return false;
}

}  // namespace

bool finishHtmlOutput(HtmlOutput* output, const char* name, const char* vrmlName) {
  std::string path = name != nullptr ? name : htmlNameFor(vrmlName);
  output->facts.title = htmlTitleFor(vrmlName);
  // The page embeds the binary form, whatever form a --gltf file takes.
  std::vector<GltfFile> files;
  bool made = gltfFiles(output->document, "scene.glb", files) && files.size() == 1;
  std::string page = made ? htmlPage(output->facts, files[0].bytes) : "";
  dropHtmlOutput(output);
  if (page.empty()) {
    reportReason(path.c_str(), "the page could not be made");
    return false;
  }
  if (!outputSparesInputs(path.c_str(), InterchangeFileName, ConfigurationFileName) ||
      !sparesVrmlFile(path.c_str(), vrmlName))
    return false;
  OutputFile file;
  if (!openOutputFile(file, path.c_str())) return false;
  fwrite(page.data(), 1, page.size(), file.stream);
  return finishOutputFile(file);
}
