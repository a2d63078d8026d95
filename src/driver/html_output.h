// The walk-through page of a run: a glTF document and the page's facts that
// listen to the scene beside the VRML file; the page is written once the
// VRML file is complete.
#pragma once

#include <string>

struct SceneSinks;
struct HtmlOutput;
struct Run;

// A new document and facts for the VRML file of the given name, listening among the sinks.
HtmlOutput* startHtmlOutput(SceneSinks& sinks, const char* vrmlName);
// Writes the page that the run's --html names, or the one named like its VRML
// file, and frees the output. False, with the reason on standard error, when
// the page could not be written.
bool finishHtmlOutput(HtmlOutput* output, const Run& run);
// The page that the run's --html names, or the one named like its VRML file.
std::string htmlOutputName(const Run& run);
// Frees the output without writing the page.
void dropHtmlOutput(HtmlOutput* output);
