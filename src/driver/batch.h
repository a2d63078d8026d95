// Several INPUTs in one call, each converted on its own, in parallel.
#pragma once

#include "driver/command_line.h"

// Converts each INPUT of the command line as a run on it alone would, -j at
// a time; returns 1 when any failed (each named on standard error), else 3
// when any left something out, else 0.
int convertEach(int argc, const char* const* argv, const CommandLine& line);
