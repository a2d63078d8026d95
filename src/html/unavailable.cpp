// The page of a build without the viewer (three.js, or the glTF output, was
// missing when it was built): --html is refused before the run starts, so
// none of these is reached in a run.
#include "html/html.h"

bool htmlViewerBuilt() { return false; }

SceneSink htmlFactsSink(HtmlFacts& facts) {
  SceneSink sink{};
  sink.user = &facts;
  return sink;
}

std::string htmlPage(const HtmlFacts&, const std::string&) { return ""; }

std::string htmlNameFor(const char* vrmlName) { return vrmlName; }

std::string htmlTitleFor(const char*) { return ""; }
