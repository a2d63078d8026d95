// The outputs of a run, one row each: the option that asks for it, how its
// file is named, the files it writes, and the two steps of the run that touch
// it. The command line, --help, the checks of the set and the run's one loop
// over its outputs all read this table; adding an output is its folder and
// one row.
#pragma once

#include <string>

#include "driver/command_line.h"
#include "driver/output_set.h"

struct Run;

// What an output collects while the scene is built; its row's start makes it.
struct OutputWork {
  int row;      // of OutputRows
  void* state;  // the row's own record, nullptr when none
  int file;     // its main file in the run's set, -1 before start
};

struct OutputRow {
  OptionRow option;  // how the command line asks for it and --help shows it
  const char* noun;  // as messages name its file: "the glTF file"
  SetRank rank;      // when its main file is put in place
  // Its file named like the VRML file, when the option names none.
  std::string (*nameFor)(const char* vrmlName);
  // Why this build cannot write it, nullptr when it can.
  const char* (*unavailable)();
  // Opens its main file in the set (so that its folder is known to take a new
  // file before the scene is built) and begins listening to the scene.
  bool (*start)(Run& run, OutputWork& work, const char* name);
  // Puts its files in the set, complete; false with the reason on standard error.
  bool (*finish)(Run& run, OutputWork& work, const char* name);
  // Frees what it collected, written or not.
  void (*drop)(OutputWork& work);
  int sinks;  // the scene's sinks it adds
};

// The VRML file is the first row and is always written; the others when asked for.
constexpr int OutputRowCount = 3;
// The glTF file's row, which the page and --gltf-compress look up.
constexpr int GltfOutputRow = 1;
// The page's row, whose links lead to the call's other pages.
constexpr int PageOutputRow = 2;
extern const OutputRow OutputRows[OutputRowCount];

// The output a row of the command line's table asks for; -1 when it is none.
int outputOfOption(const OptionRow* row);

// What the run asked of each output.
struct OutputRequest {
  bool wanted, named;
  char name[PathRoom];
};

// The name of the run's output of row r, as named or named like its VRML file.
std::string outputName(const Run& run, int r);
