// The console: status line, progress, warnings, completion message and the
// fatal errors, all positioned with ANSI escape sequences, texts in Shift_JIS.
#pragma once

#include <cstdio>

#include "driver/command_line.h"

struct Run;

// The console's forms: the host's screen, every text placed by cursor
// positions; a status line at the cursor and ordinary lines after it, on a
// terminal; plain lines without colours for a log, a pipe or a file; or
// nothing but the errors (--quiet).
enum class ConsoleStyle { Host, Lines, Plain, Quiet };

// The language of the console's texts: the host's console is Japanese; the
// file mode speaks English unless the environment names Japanese.
enum class ConsoleLanguage { Japanese, English };

// The status line of the Lines console, redrawn in place with a carriage
// return, in the widest of its forms that the terminal's width leaves room for.
struct StatusLine {
  bool shown;        // on screen, the cursor at its end
  int group, layer;  // -1 until the second pass shows them
  float progress;    // the largest figure shown: it never goes back
  char drawn[160];   // the text last written, not written again while unchanged
  int drawnColumns;  // how many columns it took on the screen
};

// The columns a Shift_JIS text takes on a terminal: two for a double-byte
// character, one for any other byte.
int columnsOf(const char* text);
// Cuts text after its last whole character that ends within columns.
void cutToColumns(char* text, int columns);

void showStatusLine(Run& run);
void showLineCount(Run& run);
void showGroup(Run& run, int group);
void showLayer(Run& run, int layer);
void showProgress(Run& run, float percent);
void endStatusLine(Run& run);
void showWarnings(Run& run);
void showCompletion(Run& run, const char* name);

// Ends the Lines console's status line where one stands unfinished on the
// screen, so that a message to standard error begins a line of its own.
void endConsoleLine();
// The run is done with its console (its record may go away).
void forgetConsoleLine(Run& run);
// From a signal handler: where a status line stands unfinished on the
// terminal, resets the colour and ends the line, so that an interrupted run
// leaves the shell's prompt as it found it.
void endConsoleLineOnSignal();

// The exit status of a run that ended in a fatal error.
constexpr int FatalStatus = 1;
// The code of a fatal end whose cause is on standard error alone: no console message has it.
constexpr int UnannouncedFatal = 0;

// Shows the message of the code (a code without one shows nothing) and
// returns the exit status of a fatal error, so that a step ends the run with
// `return fatalError(run, 3);`.
int fatalError(FILE* console, int code);
int fatalError(Run& run, int code);

// The console on a UTF-8 terminal: the stream's state, held by its owner for
// the whole run, so that nothing is allocated while the console is written.
struct Utf8Console {
  int fd;             // where the converted bytes go
  bool leadPending;   // a write ended in the first byte of a double-byte character
  char lead;          // that byte, joined to the first byte of the next write
  bool asGiven;       // bytes pass unchanged: a file name, as the user gave it
  char buffer[4096];  // the stream's own buffer
};

// Writes a file name as the bytes the user gave (UTF-8 stays UTF-8), on a
// console that converts its Shift_JIS texts too; a control byte shows as '?'.
void writeFileName(FILE* console, Utf8Console* conversion, const char* name);

// Where the console goes and how it speaks.
struct ConsoleSetup {
  FILE* stream;
  ConsoleStyle style;
  ConsoleLanguage language;
  Utf8Console* conversion;  // the converting stream's state, nullptr for none
};

// The console of the host mode is standard output, as the host has always
// read it (standard error beside an output sent there): the Lines console on
// a terminal (unless the host's console is asked for), else the host's
// console. The file mode's console is standard error, so that standard
// output carries nothing but a scene sent there: the Lines console on a
// terminal, plain lines elsewhere. Shift_JIS texts are converted to UTF-8 on
// a terminal whose locale's character set is UTF-8, and in the file mode's
// plain lines.
ConsoleSetup openConsole(Utf8Console& state, const CommandLine& line);
// Whether the console goes to standard error: in the file mode, and in the
// host mode when an output is sent to standard output, which then carries
// that output alone.
bool consoleOnStandardError(const CommandLine& line);
// A stream that writes to fd with every Shift_JIS character converted to
// UTF-8; ASCII, and so every escape sequence, passes unchanged. Returns
// nullptr when no converter is at hand.
FILE* openUtf8Console(Utf8Console& state, int fd);
