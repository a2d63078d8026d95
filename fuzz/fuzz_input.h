// One fuzz input: the drawings, the configuration file and the arguments cut
// from the fuzzer's bytes; the folder the run works in, always laid out with
// the same fixed set of files; and what the command line asks of the outputs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The drawings an input may carry: the first is the host's jwc_temp.txt as
// well, the third stands in a folder of its own.
constexpr int DrawingCount = 3;
extern const char* const DrawingNames[DrawingCount];

struct FuzzInput {
  std::string drawing[DrawingCount];
  bool hasDrawing[DrawingCount];  // the first always
  std::string configuration;      // zaf_vrml.cfg beside the first drawing
  bool hasConfiguration;
  std::vector<std::string> arguments;
};

// An input is the first drawing's bytes, then optionally a line
// "@@second.txt@@" and the second's, "@@third.txt@@" and the third's,
// "@@zaf_vrml.cfg@@" and the configuration file's, and "@@args@@" and the
// arguments, one a line. Arguments that could reach outside the folder are
// dropped (see keptArgument).
FuzzInput carveInput(const uint8_t* data, size_t size);

// Writes the folder's files into the current directory, which is empty.
void prepareFolder(const FuzzInput& in);

// What the command line asks for, as its grammar reads it: the INPUTs and
// the name of each output. Meaningful only for a line that is no usage error.
struct CommandModel {
  std::vector<std::string> inputs;
  std::vector<std::string> options;  // every other argument but "--", values and all
  bool wanted[3];                    // the VRML file, the glTF file, the page
  bool named[3];
  std::string name[3];
  std::string outputDir;  // empty for none
  bool crLineEnds;
  bool help;                        // --help or --version: nothing is converted
  std::vector<std::string> probed;  // /F names, which /F creates at once
  std::vector<std::string> config;  // --config names
};

CommandModel readModel(const std::vector<std::string>& arguments);
// The file each output of a run on the model's one INPUT (or none) goes to;
// "-" for standard output.
std::string expectedName(const CommandModel& model, int output);
// The material file the run reads.
std::string configurationOf(const CommandModel& model);
// The interchange file the run reads.
std::string interchangeOf(const CommandModel& model);
