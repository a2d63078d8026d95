// The walk-through page of a run: its own glTF document, whose binary form the
// page embeds, and the facts the page shows; the page is written as the VRML
// file is, through a temporary file that replaces it only once complete.
#include "driver/html_output.h"

#include "driver/gltf_output.h"
#include "driver/reason.h"
#include "driver/run.h"
#include "gltf/gltf.h"
#include "html/html.h"

struct HtmlOutput {
  GltfDocument document;
  HtmlFacts facts;
};

HtmlOutput* startHtmlOutput(SceneSinks& sinks, const char* vrmlName) {
  auto* output = new HtmlOutput;
  openSceneDocument(output->document, vrmlName);
  addSink(sinks, gltfSink(output->document));
  addSink(sinks, htmlFactsSink(output->facts));
  return output;
}

void dropHtmlOutput(HtmlOutput* output) {
  closeGltfDocument(output->document);
  delete output;
}

std::string htmlOutputName(const Run& run) {
  return run.html.named ? run.html.name : htmlNameFor(run.drawing.settings.fileName);
}

bool finishHtmlOutput(HtmlOutput* output, const Run& run) {
  const char* vrmlName = run.drawing.settings.fileName;
  std::string path = htmlOutputName(run);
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
  return writeSceneOutput(path.c_str(), page.data(), page.size(), run,
                          "the page names the VRML file");
}
