// The files of one run as one set: each written to its temporary file, none
// renamed into place until all are complete, then all renamed together under
// the lock of their folders, or all dropped. No file of the set is another
// file of it or one of the run's inputs.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "driver/files.h"

// The order in which the files of a set are put in place. A glTF file's buffer
// and images carry names of their own bytes, so an old .gltf never refers to
// a new one; the VRML file comes last, so a reader that finds a new VRML file
// finds the rest of its set new too.
enum class SetRank { SideFile, Model, Page, Scene };

// The side files an old file at path refers to and that a new set no longer
// needs, as the model's writer finds them; nullptr for a file that refers to none.
using OldSideFiles = void (*)(const char* path, std::vector<std::string>& names);

struct SetFile {
  OutputFile file;
  SetRank rank;
  const char* noun;  // as messages name it: "the glTF file"
  OldSideFiles oldSideFiles;
  FileKey key;  // the name it replaces, by its folder and its name there
};

// What no file of the set may be: an input of the run.
struct SetInput {
  FileKey key;
  const char* noun;  // "the interchange file"
};

constexpr int SetInputRoom = 2 + ConfigCapacity + GroupCount * LayerCount;

struct OutputSet {
  SetFile file[PendingTemporaryRoom - 1];
  int count;
  SetInput input[SetInputRoom];
  int inputCount;
};

void beginOutputSet(OutputSet& set);
// Adds an input that no file of the set may be; a name that is no file is no input.
void addSetInput(OutputSet& set, const char* name, const char* noun);
// False, with the reason on standard error, when name is an input of the set or
// another of its files; then nothing is opened.
bool spareSetName(const OutputSet& set, const char* name, const char* noun);
// Checks the name as spareSetName and opens its temporary file; the index of
// the new file, or -1 with the reason on standard error.
int openSetFile(OutputSet& set, const char* name, SetRank rank, const char* noun,
                OldSideFiles oldSideFiles = nullptr);
// Writes the bytes to an open file of the set and completes it (synced and
// closed); false, with the reason on standard error.
bool fillSetFile(OutputSet& set, int index, const void* bytes, size_t size);
// Completes a file that was written through its stream.
bool completeSetFile(OutputSet& set, int index);
// A file of the set written whole at once: opened, filled and completed.
bool addWholeFile(OutputSet& set, const char* name, const void* bytes, size_t size, SetRank rank,
                  const char* noun);
// Puts every complete file in place, in the order of their ranks, under the
// lock of their folders and with the interrupts held; then removes the side
// files the replaced ones referred to. False, with the reason on standard
// error, when a file is incomplete (nothing is renamed) or a rename failed.
bool commitOutputSet(OutputSet& set);
// Removes every temporary file of the set.
void dropOutputSet(OutputSet& set);
