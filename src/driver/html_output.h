// The walk-through page of a run: a glTF document and the page's facts that
// listen to the scene beside the VRML file; the page is written once the
// VRML file is complete.
#pragma once

struct SceneSinks;
struct HtmlOutput;
struct HtmlRequest;

enum HtmlOption : int { NotHtmlOption, HtmlOptionRead, HtmlOptionRefused };

// "--html" or "--html=FILE" into the request; refused, with the reason on
// standard error, when FILE is empty or too long, or when this build has no viewer.
HtmlOption readHtmlOption(HtmlRequest& request, const char* argument);
// A new document and facts, listening among the sinks.
HtmlOutput* startHtmlOutput(SceneSinks& sinks);
// Writes the page to name, or, when name is nullptr, beside the VRML file named
// vrmlName; frees the output. False, with the reason on standard error, when
// the page could not be written.
bool finishHtmlOutput(HtmlOutput* output, const char* name, const char* vrmlName);
// Frees the output without writing the page.
void dropHtmlOutput(HtmlOutput* output);
