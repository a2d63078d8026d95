// The command line: the host's slash options, the long options a user types
// by hand, and the one interchange file of the file mode. Two tables hold
// every option: this one, and the outputs table for the options that ask for
// an output; --help is written from both.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

struct Run;

enum class OptionValue { None, Required, Optional };

// What an option row does beyond the slash letter it may stand for.
// Output: a row of the outputs table, which says which output.
enum class OptionAction {
  Letter,
  Output,
  Config,
  TexturesFrom,
  Console,
  Quiet,
  AllowDrops,
  OutputDir,
  Jobs,
  Help,
  Version,
  GltfCompress,
  CallPage
};

struct OptionRow {
  const char* longName;  // after "--"
  char shortName;        // after "-", 0 for none
  char slashLetter;      // the host's option that does the same, 0 for none
  OptionValue value;
  const char* valueName;  // as --help shows it: FILE, DIGITS, STYLE
  OptionAction action;
  const char* help;  // lines of --help, '\n' between them; nullptr hides the row
};

extern const OptionRow OptionRows[];
extern const int OptionRowCount;
// Every option row: those of OptionRows, then the outputs', as --help lists them.
int allOptionRowCount();
const OptionRow& optionRowAt(int i);

enum class CommandAction { Convert, Help, Version, UsageError };

// Which console the run asked for; Auto is Lines on a terminal, Host elsewhere.
enum class ConsoleChoice { Auto, Host, Lines, Plain };

struct CommandLine {
  CommandAction action;
  ConsoleChoice console;
  bool fileMode;          // an interchange file is named
  bool quiet;             // --quiet: nothing on the console, only the errors
  int inputCount;         // how many interchange files are named
  int jobs;               // -j: conversions at a time, 0 for as many as processors
  bool page;              // --html is asked for
  const char* outputDir;  // --output-dir's folder, nullptr for none
  bool toStandardOutput;  // an output goes to standard output
};

// Checks the whole command line before anything is read or written: the
// first of --help, --version and a usage error, left to right, decides. A
// usage error is written to errors with the hint to --help.
CommandAction readCommandLine(int argc, const char* const* argv, CommandLine& line, FILE* errors);

// Names the run's files (the interchange file, the configuration file, the
// output file), then applies the options in order to its settings. Arguments
// that readCommandLine refuses are passed over. False, with the reason on
// standard error, when an /F name cannot be used: fatal error 1.
bool applyArguments(Run& run, int argc, const char* const* argv);

// INPUT's name with its extension replaced by ".wrl", in a PathRoom room.
void outputNameOf(const char* input, char* out);
// The scene's name of INPUT when no option names it: beside INPUT, or in
// outputDir when that is not nullptr; false when it takes more than PathRoom.
bool sceneNameOf(const char* input, const char* outputDir, char* out);

// The arguments of a command line with several INPUTs: every option with
// its value, and the INPUTs ("--" left out).
void separateInputs(int argc, const char* const* argv, std::vector<std::string>& options,
                    std::vector<std::string>& inputs);

// The text of --help.
void writeHelp(FILE* out);
