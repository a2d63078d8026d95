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

// The exit status of a run that ended in a fatal error.
constexpr int FatalStatus = 1;

// Shows the message of the code (a code without one shows nothing) and
// returns the exit status of a fatal error, so that a step ends the run with
// `return fatalError(run, 3);`.
int fatalError(FILE* console, int code);
int fatalError(Run& run, int code);

// The console on a UTF-8 terminal: the stream's state, held by its owner for
// the whole run, so that nothing is allocated while the console is written.
struct Utf8Console {
  void* converter;     // the iconv descriptor, Shift_JIS to UTF-8
  int fd;              // where the converted bytes go
  bool leadPending;    // a write ended in the first byte of a double-byte character
  char lead;           // that byte, joined to the first byte of the next write
  char buffer[4096];   // the stream's own buffer
};

// The stream the console texts go to: standard output as it is, or, when
// standard output is a terminal and the locale's character set is UTF-8, a
// stream over it that converts the Shift_JIS texts to UTF-8.
FILE* openConsole(Utf8Console& state);
// A stream that writes to fd with every Shift_JIS character converted to
// UTF-8; ASCII, and so every escape sequence, passes unchanged. Returns
// nullptr when no converter is at hand.
FILE* openUtf8Console(Utf8Console& state, int fd);

// Answers "--help" or "--version" when an argument is exactly one of them
// (the first such wins) and returns true; touches no file.
bool answerQuestion(int argc, const char* const* argv, const char* version, FILE* out);
