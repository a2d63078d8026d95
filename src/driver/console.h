// The console: status line, progress, warnings, completion message and the
// fatal errors, all positioned with ANSI escape sequences, texts in Shift_JIS.
#pragma once

#include <cstdio>

struct Run;

void showStatusLine(Run& run);
void showLineCount(Run& run);
void showGroup(Run& run, int group);
void showLayer(Run& run, int layer);
void showProgress(Run& run, float percent);
void endStatusLine(Run& run);
void showWarnings(Run& run);
void showCompletion(Run& run, const char* name);

// Ends the program after a fatal error's message. A harness that runs many
// conversions in one process (the fuzz target) puts its own here; it must not return.
using FatalExit = void (*)(int status);
extern FatalExit fatalExit;

// Shows the message of the code and ends the program with exit status 1.
[[noreturn]] void fatalError(FILE* console, int code);
[[noreturn]] void fatalError(Run& run, int code);
