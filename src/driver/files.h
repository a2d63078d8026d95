// The driver's files: each output written to a temporary file beside the file
// it replaces and renamed over it only when the run's whole set is complete,
// "dummy" put in place of the interchange file the same way, the keys that
// tell whether two names are one file, the lock that keeps two runs' renames
// apart, and the temporary files removed when the run is interrupted.
#pragma once

#include <cstddef>
#include <cstdio>

#include "drawing/drawing.h"
#include "platform/platform.h"

// Room for a path and the temporary file's name beside it.
constexpr int TemporaryPathRoom = TemporaryNameRoom;
// Temporary files that may exist at once: every file of the largest set of
// outputs (the VRML file, a glTF file with its buffer, the page and one image
// for each texture the drawing can name) and "dummy".
constexpr int PendingTemporaryRoom = 8 + ConfigCapacity + GroupCount * LayerCount;

// An output as the run writes it: to a temporary file in the folder of the
// file it replaces, or, for a device, a pipe or the standard output, directly.
struct OutputFile {
  FILE* stream;                       // open while it is written
  bool direct;                        // written to the named file itself
  bool complete;                      // written, synced and closed
  int slot;                           // in the interrupt's list of temporary files, -1 for none
  char name[PathRoom];                // the name as given, for the messages
  char target[TemporaryPathRoom];     // the file the temporary one replaces
  char temporary[TemporaryPathRoom];  // empty when written directly or gone
};

// From now on an interrupt (SIGINT, SIGTERM, SIGHUP, SIGPIPE; Ctrl+C,
// Ctrl+Break or the console window closed on Windows) removes every temporary
// file before it ends the program as it would have; released, the interrupts
// do again what they did before.
void guardTemporaryFiles();
void releaseTemporaryFiles();

// What a name stands for: an existing file by its identity, a new one by its
// folder's identity and its own name there (then name is not empty).
struct FileKey {
  FileIdentity identity;
  char name[256];
};
// False when neither the file nor its folder can be found.
bool findFileKey(const char* name, FileKey& key);
// The name a write through name replaces (a symbolic link's target), always
// by its folder and its name there: what an output of the run will be, which
// a file renamed over it meanwhile (whose inode may be reused) does not change.
bool findTargetKey(const char* name, FileKey& key);
bool sameFileKey(const FileKey& a, const FileKey& b);

// False, with the reason on standard error, when name is the same file
// (same device and inode, or volume and file index) as the interchange or the
// configuration file, or, where that file is missing, its very name.
bool outputSparesInputs(const char* name, const char* interchange, const char* configuration);

// Opens the file for appending without blocking, creating it when missing,
// and closes it at once; false, with the reason on standard error, when it cannot.
bool probeOutputFile(const char* name);

// Opens the output: its temporary file exists from now on, so its folder has
// taken a new file. False, with the reason on standard error.
bool openOutputFile(OutputFile& output, const char* name);
// Checks that every byte was written, syncs and closes it; false, with the
// reason on standard error, after removing the temporary file.
bool completeOutputFile(OutputFile& output);
// Puts the complete file in place; false, with the reason on standard error.
bool placeOutputFile(OutputFile& output);
// Closes it if open and removes its temporary file.
void dropOutputFile(OutputFile& output);

// Takes the lock file in the folder of name, waiting while another run holds
// it; false, with the reason on standard error, when it cannot be made. The
// lock file exists only while it is held.
struct FolderLock {
  int fd;
  char name[TemporaryPathRoom + 32];
};
bool lockOutputFolder(const char* name, FolderLock& lock);
void unlockOutputFolder(FolderLock& lock);
// Removes the temporary files in the folder of name whose runs no longer
// exist: a run killed outright cannot remove its own.
void removeStaleTemporaries(const char* name);

// Replaces the file's contents with text, by a temporary file renamed over it
// that keeps its permission bits; in place where its folder takes no new file.
// False, with the reason on standard error, when the file cannot be written:
// it then keeps what it held.
bool replaceFileContents(const char* name, const char* text);
