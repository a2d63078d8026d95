// The walk-through page of a run: a glTF document and the page's facts that
// listen to the scene beside the VRML file; the page is written once the
// VRML file is complete.
#pragma once

struct SceneSinks;
struct HtmlOutput;

// A new document and facts, listening among the sinks.
HtmlOutput* startHtmlOutput(SceneSinks& sinks);
// Writes the page to name, or, when name is nullptr, beside the VRML file named
// vrmlName; frees the output. False when the page could not be written.
bool finishHtmlOutput(HtmlOutput* output, const char* name, const char* vrmlName);
