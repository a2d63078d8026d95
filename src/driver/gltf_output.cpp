// The glTF file of a run: its document, its sink, and its files written as
// the VRML file is, each through a temporary file that replaces it only once
// complete, so that a failed or interrupted run leaves the old file whole.
#include "driver/gltf_output.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "driver/files.h"
#include "driver/reason.h"
#include "driver/run.h"
#include "gltf/gltf.h"

struct GltfOutput {
  GltfDocument document;
};

GltfOption readGltfOption(GltfRequest& request, const char* argument) {
  static const char Option[] = "--gltf";
  size_t n = strlen(Option);
  if (strncmp(argument, Option, n) != 0 || (argument[n] != 0 && argument[n] != '=')) return NotGltfOption;
  request.wanted = true;
  request.named = argument[n] == '=';
  request.name[0] = 0;
  if (!request.named) return GltfOptionRead;
  const char* name = argument + n + 1;
  // A name that does not fit, or no name, is refused as /F refuses one.
  if (strlen(name) >= FileNameRoom || name[0] == 0) {
    reportReason(argument, strerror(name[0] == 0 ? ENOENT : ENAMETOOLONG));
    return GltfOptionRefused;
  }
  strcpy(request.name, name);
  return GltfOptionRead;
}

GltfOutput* startGltfOutput(SceneSinks& sinks) {
  auto* output = new GltfOutput;
  openGltfDocument(output->document);
  addSink(sinks, gltfSink(output->document));
  return output;
}

namespace {

// False, with the reason, when path is the VRML file just written (same device and inode).
bool sparesVrmlFile(const char* path, const char* vrmlName) {
  struct stat file, vrml;
  if (stat(path, &file) != 0 || stat(vrmlName, &vrml) != 0) return true;
  if (file.st_dev != vrml.st_dev || file.st_ino != vrml.st_ino) return true;
  reportReason(path, "the glTF file names the VRML file");
  return false;
}

// One file of the output, whole or not at all; never one of the inputs or the VRML file.
bool writeOutputFile(const GltfFile& file, const char* vrmlName) {
  const char* path = file.path.c_str();
  if (!outputSparesInputs(path, InterchangeFileName, ConfigurationFileName) ||
      !sparesVrmlFile(path, vrmlName))
    return false;
  OutputFile output;
  if (!openOutputFile(output, path)) return false;
  fwrite(file.bytes.data(), 1, file.bytes.size(), output.stream);
  return finishOutputFile(output);
}

}  // namespace

void dropGltfOutput(GltfOutput* output) {
  closeGltfDocument(output->document);
  delete output;
}

bool finishGltfOutput(GltfOutput* output, const char* name, const char* vrmlName) {
  std::string path = name != nullptr ? name : gltfNameFor(vrmlName);
  std::vector<GltfFile> files;
  bool written = gltfFiles(output->document, path.c_str(), files);
  dropGltfOutput(output);
  for (const GltfFile& file : files) written = written && writeOutputFile(file, vrmlName);
  return written;
}
