// The driver's files: the scene written to a temporary file and renamed over
// the output only when it is complete, "dummy" put in place of the interchange
// file the same way, the inputs that no output may name, and the temporary
// file removed when the run is interrupted.
#pragma once

#include <cstddef>
#include <cstdio>

#include "platform/platform.h"

// Room for a path and the temporary file's name beside it.
constexpr int TemporaryPathRoom = TemporaryNameRoom;

// The output as the run writes it: to a temporary file in the folder of the
// file it replaces, or, for a device, a pipe or the standard output, directly.
struct OutputFile {
  FILE* stream;
  const char* name;                     // the name as given, for the messages
  bool direct;                          // written to the named file itself
  char target[TemporaryPathRoom];       // the file the temporary one replaces
  char temporary[TemporaryPathRoom];    // empty when written directly
};

// From now on an interrupt (SIGINT, SIGTERM, SIGHUP; Ctrl+C, Ctrl+Break or
// the console window closed on Windows) removes the temporary file before it
// ends the program as it would have; released, the interrupts do again what
// they did before.
void guardTemporaryFiles();
void releaseTemporaryFiles();

// False, with the reason on standard error, when name is the same file
// (same device and inode, or volume and file index) as the interchange or the configuration file.
bool outputSparesInputs(const char* name, const char* interchange, const char* configuration);

// False, with cause as the reason on standard error, when name is the same
// file as the scene just written.
bool outputSparesScene(const char* name, const char* scene, const char* cause);

// Writes size bytes as the whole of the file, through a temporary file as the
// scene is; false, with the reason on standard error.
bool writeWholeFile(const char* name, const void* bytes, size_t size);

// Opens the file for appending without blocking, creating it when missing,
// and closes it at once; false, with the reason on standard error, when it cannot.
bool probeOutputFile(const char* name);

// Opens the output for the scene; false, with the reason on standard error.
bool openOutputFile(OutputFile& output, const char* name);
// Checks that every byte was written and closed, then puts the scene in place;
// false, with the reason on standard error, after removing the temporary file.
bool finishOutputFile(OutputFile& output);

// Replaces the file's contents with text, by a temporary file renamed over it
// that keeps its permission bits; in place where its folder takes no new file.
// False, with the reason on standard error, when the file cannot be written:
// it then keeps what it held.
bool replaceFileContents(const char* name, const char* text);
