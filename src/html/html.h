// The walk-through page: one HTML file that holds the scene (the binary glTF
// file) and the viewer, so that it opens in a browser without a network.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "scene/scene.h"

// What the scene shows, counted as its records pass: walls and faces together,
// round solids, lines, labels (the texts shown) and lights.
struct HtmlShownCounts {
  long faces, solids, lines, labels, lights;
};

// What the page tells besides the scene: its title, the converter's version,
// the drawing's counts as the statistics report them, and what the scene shows.
struct HtmlFacts {
  std::string title;  // UTF-8
  std::string version;
  SceneStatistics statistics;
  HtmlShownCounts shown{};
  // The layers' links, each once, as the drawing gives them (Shift_JIS).
  std::vector<std::string> linkNames;
  // Links the page follows to another page instead (UTF-8): the link as the
  // scene holds it, and the page's. Written as the facts' "links" when any.
  std::vector<std::pair<std::string, std::string>> pageLinks;
};

// A sink that takes the version at the start, counts the shapes as they pass,
// notes the layers' links and takes the statistics at the finish.
SceneSink htmlFactsSink(HtmlFacts& facts);

// False in a build that was made without the viewer (three.js was missing).
bool htmlViewerBuilt();
// Why --html is refused then, as its reason on standard error.
inline constexpr char HtmlViewerMissing[] =
    "this build has no viewer for the page (three.js was missing when it was built: run "
    "npm ci in the source folder, then build again)";

// The page's text: the viewer with the facts and the scene filled in.
std::string htmlPage(const HtmlFacts& facts, const std::string& glb);
// The page's file name that goes with the VRML file name: .html in place of its extension.
std::string htmlNameFor(const char* vrmlName);
// The title of the page of a VRML file: its name without folder and extension.
std::string htmlTitleFor(const char* vrmlName);

// The pieces of the page, for the tests.
std::string base64(const unsigned char* data, size_t size);
// Facts as JSON that may stand inside a script element: no "<", ">" or "&" unescaped.
std::string factsJson(const HtmlFacts& facts);
// Text as HTML character data: "&", "<", ">" and quotes escaped.
std::string htmlText(const std::string& text);
