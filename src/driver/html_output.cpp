// The walk-through page of a run: the glTF document of the run's glTF file, or
// its own when the run writes none, whose compressed binary form the page
// embeds, and the facts the page shows; the page is handed to the run's set,
// which puts it in place with the other files or not at all.
#include "driver/html_output.h"

#include "driver/gltf_output.h"
#include "driver/outputs.h"
#include "driver/page_links.h"
#include "driver/reason.h"
#include "driver/run.h"
#include "gltf/gltf.h"
#include "html/html.h"

namespace {

struct HtmlOutput {
  bool ownDocument;  // false when the glTF file's document serves the page
  GltfDocument document;
  HtmlFacts facts;
};

}  // namespace

std::string htmlOutputNameFor(const char* vrmlName) { return htmlNameFor(vrmlName); }

const char* htmlOutputUnavailable() { return htmlViewerBuilt() ? nullptr : HtmlViewerMissing; }

bool startHtmlOutput(Run& run, OutputWork& work, const char* name) {
  work.file = openSetFile(run.outputSet, name, SetRank::Page, OutputRows[work.row].noun);
  if (work.file < 0) return false;
  auto* output = new HtmlOutput;
  work.state = output;
  // With a glTF file as well, the scene is collected once, by the glTF file's document.
  output->ownDocument = !run.outputs[GltfOutputRow].wanted;
  openSceneDocument(output->document, run);
  if ((output->ownDocument && !addSink(run.scene.sinks, gltfSink(output->document))) ||
      !addSink(run.scene.sinks, htmlFactsSink(output->facts))) {
    reportReason(name, "no room for the output's sinks");
    return false;
  }
  return true;
}

bool finishHtmlOutput(Run& run, OutputWork& work, const char* name) {
  auto* output = static_cast<HtmlOutput*>(work.state);
  const std::vector<std::string>& warnings = output->document.warnings;
  run.warnings.insert(run.warnings.end(), warnings.begin(), warnings.end());
  output->facts.title = htmlTitleFor(run.drawing.settings.fileName);
  // Links to the call's other drawings lead to their pages; the scene keeps them as given.
  for (const std::string& given : output->facts.linkNames) {
    std::string link = utf8FromShiftJis(given.c_str());
    std::string page = pageLinkOf(link, name, run.callPages);
    if (!page.empty()) output->facts.pageLinks.emplace_back(link, page);
  }
  // The page embeds the binary form, whatever form a --gltf file takes.
  std::string glb;
  bool made = false;
  if (output->ownDocument) {
    std::vector<GltfFile> files;
    made = gltfFiles(output->document, "scene.glb", files) && files.size() == 1;
    if (made) glb = std::move(files[0].bytes);
  } else {
    made = sharedGltfBinary(run, glb);
  }
  // The page's own viewer decodes the compressed form.
  if (made) glb = compressedGlb(glb);
  made = made && !glb.empty();
  std::string page = made ? htmlPage(output->facts, glb) : "";
  if (page.empty()) {
    reportReason(name, "the page could not be made");
    return false;
  }
  return fillSetFile(run.outputSet, work.file, page.data(), page.size());
}

void dropHtmlOutput(OutputWork& work) {
  auto* output = static_cast<HtmlOutput*>(work.state);
  if (output == nullptr) return;
  closeGltfDocument(output->document);
  delete output;
  work.state = nullptr;
}
