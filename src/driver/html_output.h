// The walk-through page of a run: a glTF document and the page's facts that
// listen to the scene beside the VRML file; the page joins the run's set once
// the scene is complete.
#pragma once

#include <string>

struct OutputWork;
struct Run;

// The row of the outputs table: its file named like the VRML file, why a
// build cannot make it, and its steps.
std::string htmlOutputNameFor(const char* vrmlName);
const char* htmlOutputUnavailable();
bool startHtmlOutput(Run& run, OutputWork& work, const char* name);
// Finishing hands the document's warnings to the run, which shows them.
bool finishHtmlOutput(Run& run, OutputWork& work, const char* name);
void dropHtmlOutput(OutputWork& work);
