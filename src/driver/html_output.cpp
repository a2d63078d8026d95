// The walk-through page of a run: its own glTF document, whose binary form the
// page embeds, and the facts the page shows.
#include "driver/html_output.h"

#include "gltf/gltf.h"
#include "html/html.h"
#include "scene/scene.h"

struct HtmlOutput {
  GltfDocument document;
  HtmlFacts facts;
};

HtmlOutput* startHtmlOutput(SceneSinks& sinks) {
  auto* output = new HtmlOutput;
  openGltfDocument(output->document);
  addSink(sinks, gltfSink(output->document));
  addSink(sinks, htmlFactsSink(output->facts));
  return output;
}

bool finishHtmlOutput(HtmlOutput* output, const char* name, const char* vrmlName) {
  std::string path = name != nullptr ? name : htmlNameFor(vrmlName);
  output->facts.title = htmlTitleFor(vrmlName);
  std::vector<unsigned char> glb;
  bool written = gltfBinary(output->document, glb) && writeHtmlFile(output->facts, glb, path.c_str());
  closeGltfDocument(output->document);
  delete output;
  return written;
}
