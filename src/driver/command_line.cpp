// The command line: every argument is a slash option as the host passes it, a
// long or short option as a user types it, "--", or an interchange file of
// the file mode (any other argument, or a name with folders such as
// /home/me/plan.txt; "-" is standard input). The whole line is checked before the run touches a
// file.
#include "driver/command_line.h"

#include <cstdlib>
#include <cstring>

#include "driver/outputs.h"
#include "driver/run.h"
#include "platform/platform.h"

const OptionRow OptionRows[] = {
    {"left-handed", 0, 'L', OptionValue::None, nullptr, OptionAction::Letter,
     "left-handed coordinates: heights point the other way"},
    {"no-shift-jis", 0, 'J', OptionValue::None, nullptr, OptionAction::Letter,
     "no Shift_JIS text in the scene: no statistics\n"
     "comment, no Japanese layer or background names, no\n"
     "spinning layers"},
    {"line-ribbons", 0, 'E', OptionValue::None, nullptr, OptionAction::Letter,
     "lines become narrow ribbons instead of line sets"},
    {"cr-line-ends", 0, 'A', OptionValue::None, nullptr, OptionAction::Letter,
     "end the scene's lines with CR instead of CR LF"},
    {"drawing-units", 0, 'M', OptionValue::None, nullptr, OptionAction::Letter,
     "drawing units are scene units (by default millimetres\n"
     "become metres)"},
    {"colours", 0, 'C', OptionValue::Required, "DIGITS", OptionAction::Letter,
     "up to six digits, one for each colour number 1 to 6\n"
     "of the drawing: the colour it is drawn in. 0 black,\n"
     "1 blue, 2 red, 3 magenta, 4 green, 5 cyan, 6 yellow,\n"
     "7 white, 8 and 9 black. The default is 123456;\n"
     "/C654321 swaps 1 and 6, 2 and 5, 3 and 4. (The long\n"
     "form may be spelt --colors.)"},
    {"colors", 0, 'C', OptionValue::Required, "DIGITS", OptionAction::Letter, nullptr},
    {"config", 0, 0, OptionValue::Required, "FILE", OptionAction::Config,
     "read the materials from FILE instead of zaf_vrml.cfg;\n"
     "a FILE that cannot be read ends the run"},
    {"textures-from", 0, 0, OptionValue::Required, "DIR", OptionAction::TexturesFrom,
     "the glTF file and the page may embed texture images\n"
     "from DIR and below, besides the folders of the\n"
     "drawing and its materials; may be given again"},
    {"console", 0, 0, OptionValue::Required, "STYLE", OptionAction::Console,
     "host: the host's screen, every text placed by\n"
     "cursor positions (what a pipe or a file always\n"
     "gets); lines: a status line rewritten in place, then\n"
     "ordinary lines; plain: lines without colours, the\n"
     "status line once; auto (the default): lines on a\n"
     "terminal; elsewhere host without INPUT, plain with one"},
    {"output-dir", 0, 0, OptionValue::Required, "DIR", OptionAction::OutputDir,
     "with INPUT, write each scene (and its glTF file and\n"
     "page) into DIR instead of beside its INPUT"},
    {"jobs", 'j', 0, OptionValue::Required, "N", OptionAction::Jobs,
     "with several INPUTs, convert N at a time (by default\n"
     "as many as the machine has processors)"},
    {"gltf-compress", 0, 0, OptionValue::None, nullptr, OptionAction::GltfCompress,
     "write the glTF file (as --gltf does) with its meshes\n"
     "compressed (EXT_meshopt_compression), as the page\n"
     "holds them: a fraction of the size, for viewers that\n"
     "know the extension; a .gltf FILE stays as it is"},
    {"quiet", 'q', 0, OptionValue::None, nullptr, OptionAction::Quiet,
     "show nothing but the errors: no status line, no\n"
     "warnings, no completion message"},
    {"allow-drops", 0, 0, OptionValue::None, nullptr, OptionAction::AllowDrops,
     "with INPUT, end with status 0, not 3, when the\n"
     "drawing did not fit whole and something was left out"},
    // Given by a call with several INPUTs to each of its runs, once for each
    // page the call writes: a link to one of them leads to that page.
    {"call-page", 0, 0, OptionValue::Required, "FILE", OptionAction::CallPage, nullptr},
    {"help", 'h', 0, OptionValue::None, nullptr, OptionAction::Help, "show this text and exit"},
    {"version", 0, 0, OptionValue::None, nullptr, OptionAction::Version,
     "show the version and exit"},
};
const int OptionRowCount = static_cast<int>(sizeof OptionRows / sizeof OptionRows[0]);

int allOptionRowCount() { return OptionRowCount + OutputRowCount; }

const OptionRow& optionRowAt(int i) {
  return i < OptionRowCount ? OptionRows[i] : OutputRows[i - OptionRowCount].option;
}

namespace {

enum class ArgumentKind {
  Slash,          // "/" and a letter: the host's option
  Option,         // a row of the table, with its value where it takes one
  Input,          // the interchange file of the file mode
  EndOfOptions,   // "--": every later argument is the input
  Unknown,        // begins with "-" and is no option
  MissingValue,   // an option that needs a value, without one
  UnwantedValue,  // "--name=value" for an option without a value
  BadValue,       // a value the option cannot take
  ExtraInput,     // a further input: the call converts several
};

struct Argument {
  ArgumentKind kind;
  const OptionRow* row;
  const char* value;  // the option's value or the input's name; nullptr for none
};

// The scan's state from one argument to the next.
struct Scan {
  bool optionsEnded;  // after "--"
  bool inputSeen;
};

const OptionRow* rowOfLongName(const char* name, size_t length) {
  for (int r = 0; r < allOptionRowCount(); ++r) {
    const OptionRow& row = optionRowAt(r);
    if (strlen(row.longName) == length && strncmp(row.longName, name, length) == 0) return &row;
  }
  return nullptr;
}

const OptionRow* rowOfShortName(char name) {
  for (int r = 0; r < allOptionRowCount(); ++r)
    if (name != 0 && optionRowAt(r).shortName == name) return &optionRowAt(r);
  return nullptr;
}

bool allDigits(const char* text) {
  for (; *text != 0; ++text)
    if (*text < '0' || *text > '9') return false;
  return true;
}

// Why a value cannot be taken, as the usage error says it; nullptr when it can.
const char* valueFault(const OptionRow& row, const char* value) {
  switch (row.action) {
    case OptionAction::Letter:
      if (row.slashLetter == 'C' && (*value == 0 || strlen(value) > 6 || !allDigits(value)))
        return "one to six digits 0 to 9";
      return nullptr;
    case OptionAction::Output:
    case OptionAction::Config:
    case OptionAction::TexturesFrom:
    case OptionAction::CallPage:
      if (*value == 0) return "a file name";
      if (strlen(value) >= PathRoom) return "a file name the system takes";
      return nullptr;
    case OptionAction::OutputDir:
      if (*value == 0) return "a folder name";
      if (strlen(value) >= PathRoom - 64) return "a folder name the system takes";
      return nullptr;
    case OptionAction::Jobs:
      if (*value == 0 || strlen(value) > 3 || !allDigits(value) || atoi(value) == 0)
        return "1 to 999";
      return nullptr;
    case OptionAction::Console:
      if (strcmp(value, "auto") != 0 && strcmp(value, "host") != 0 && strcmp(value, "lines") != 0 &&
          strcmp(value, "plain") != 0)
        return "auto, host, lines or plain";
      return nullptr;
    default: return nullptr;
  }
}

// A name such as /home/me/plan.txt is a file, not one of the host's options:
// those are a letter and what follows it, and only /F's file name may hold
// a further "/".
bool isPathName(const char* argument) {
  return argument[1] != 'F' && argument[1] != 'f' && argument[1] != 0 &&
         strchr(argument + 2, '/') != nullptr;
}

// An input name leaves room for the output name made from it.
constexpr size_t InputRoom = PathRoom - 8;

// Reads argv[i] (and argv[i + 1] when it is an option's value); returns the
// index of the next argument.
int scanArgument(int argc, const char* const* argv, int i, Scan& scan, Argument& out) {
  const char* a = argv[i];
  out = Argument{ArgumentKind::Input, nullptr, a};
  if (!scan.optionsEnded && a[0] == '/' && !isPathName(a)) {
    out.kind = ArgumentKind::Slash;
    return i + 1;
  }
  // "-" alone is standard input, an INPUT.
  if (!scan.optionsEnded && a[0] == '-' && a[1] != 0) {
    if (strcmp(a, "--") == 0) {
      scan.optionsEnded = true;
      out.kind = ArgumentKind::EndOfOptions;
      return i + 1;
    }
    const OptionRow* row = nullptr;
    const char* attached = nullptr;  // a value in the same argument
    if (a[1] == '-') {
      const char* equals = strchr(a + 2, '=');
      size_t length = equals != nullptr ? static_cast<size_t>(equals - (a + 2)) : strlen(a + 2);
      row = rowOfLongName(a + 2, length);
      if (equals != nullptr) attached = equals + 1;
    } else {
      row = rowOfShortName(a[1]);
      if (row != nullptr && a[2] != 0) {
        if (row->value == OptionValue::None)
          row = nullptr;  // "-hx": no such option
        else
          attached = a + 2;
      }
    }
    out.kind = ArgumentKind::Unknown;
    out.value = nullptr;
    if (row == nullptr) return i + 1;
    out.row = row;
    out.kind = ArgumentKind::Option;
    int next = i + 1;
    if (row->value == OptionValue::None && attached != nullptr) {
      out.kind = ArgumentKind::UnwantedValue;
    } else if (row->value == OptionValue::Required && attached == nullptr) {
      if (next < argc)
        out.value = argv[next++];
      else
        out.kind = ArgumentKind::MissingValue;
    } else {
      out.value = attached;
    }
    if (out.kind == ArgumentKind::Option && out.value != nullptr &&
        valueFault(*row, out.value) != nullptr)
      out.kind = ArgumentKind::BadValue;
    return next;
  }
  if (a[0] == 0 || strlen(a) >= InputRoom)
    out.kind = ArgumentKind::BadValue;
  else if (scan.inputSeen)
    out.kind = ArgumentKind::ExtraInput;
  scan.inputSeen = true;
  return i + 1;
}

// A file name that stands for standard output.
bool namesStandardOutput(const char* name) {
  return strcmp(name, "-") == 0 || strcmp(name, "/dev/stdout") == 0;
}

// An argument as a message shows it: a control byte becomes '?', so that no
// argument can drive the terminal.
void writeShown(FILE* out, const char* text) {
  for (; *text != 0; ++text)
    fputc(static_cast<unsigned char>(*text) < 0x20 || *text == 0x7f ? '?' : *text, out);
}

void writeUsageError(FILE* errors, const char* argument, const Argument& arg) {
  fputs("zaf_vrml: ", errors);
  const char* name = arg.row != nullptr ? arg.row->longName : nullptr;
  switch (arg.kind) {
    case ArgumentKind::Unknown:
      fputs("unrecognized option '", errors);
      writeShown(errors, argument);
      fputs("'\n", errors);
      break;
    case ArgumentKind::MissingValue:
      if (argument[1] == '-')
        fprintf(errors, "option '--%s' requires an argument\n", name);
      else
        fprintf(errors, "option '-%c' requires an argument\n", arg.row->shortName);
      break;
    case ArgumentKind::UnwantedValue:
      fprintf(errors, "option '--%s' doesn't allow an argument\n", name);
      break;
    case ArgumentKind::BadValue:
      if (arg.row == nullptr) {
        fputs("invalid input file name '", errors);
        writeShown(errors, argument);
        fputs("'\n", errors);
        break;
      }
      fputs("invalid argument '", errors);
      writeShown(errors, arg.value);
      fprintf(errors, "' for '--%s' (%s)\n", name, valueFault(*arg.row, arg.value));
      break;
    default: break;
  }
  fputs("Try 'zaf_vrml --help'.\n", errors);
}

}  // namespace

CommandAction readCommandLine(int argc, const char* const* argv, CommandLine& line, FILE* errors) {
  line = CommandLine{
      CommandAction::Convert, ConsoleChoice::Auto, false, false, 0, 0, false, nullptr, false};
  const char* namedFile = nullptr;  // the first argument that names an output file
  // Each output's file as last named (nullptr for its usual name), and whether
  // the drawing comes from standard input: which outputs go to standard output.
  const char* outputFile[OutputRowCount] = {};
  bool drawingFromInput = false;
  Scan scan{false, false};
  for (int i = 1; i < argc;) {
    Argument arg;
    int next = scanArgument(argc, argv, i, scan, arg);
    switch (arg.kind) {
      case ArgumentKind::Option:
        if (arg.row->action == OptionAction::Help) return line.action = CommandAction::Help;
        if (arg.row->action == OptionAction::Version) return line.action = CommandAction::Version;
        // An output this build cannot make (the page without its viewer): nothing is read or
        // written.
        if (arg.row->action == OptionAction::Output) {
          const char* missing = OutputRows[outputOfOption(arg.row)].unavailable();
          if (missing != nullptr) {
            fprintf(errors, "zaf_vrml: --%s: %s\nTry 'zaf_vrml --help'.\n", arg.row->longName,
                    missing);
            return line.action = CommandAction::UsageError;
          }
        }
        if (arg.row->action == OptionAction::Quiet) line.quiet = true;
        if (arg.row->action == OptionAction::Jobs) line.jobs = atoi(arg.value);
        if (arg.row->action == OptionAction::Output && arg.value != nullptr && namedFile == nullptr)
          namedFile = argv[i];
        if (arg.row->action == OptionAction::Output) {
          int r = outputOfOption(arg.row);
          outputFile[r] = arg.value;
          if (r == PageOutputRow) line.page = true;
        }
        if (arg.row->action == OptionAction::OutputDir) line.outputDir = arg.value;
        if (arg.row->action == OptionAction::Console)
          line.console = strcmp(arg.value, "host") == 0    ? ConsoleChoice::Host
                         : strcmp(arg.value, "lines") == 0 ? ConsoleChoice::Lines
                         : strcmp(arg.value, "plain") == 0 ? ConsoleChoice::Plain
                                                           : ConsoleChoice::Auto;
        break;
      case ArgumentKind::Input:
      case ArgumentKind::ExtraInput:
        line.fileMode = true;
        ++line.inputCount;
        if (strcmp(argv[i], "-") == 0) drawingFromInput = true;
        break;
      case ArgumentKind::Slash:
        if ((argv[i][1] == 'F' || argv[i][1] == 'f') && namedFile == nullptr) namedFile = argv[i];
        if (argv[i][1] == 'F' || argv[i][1] == 'f') outputFile[0] = argv[i] + 2;
        break;
      case ArgumentKind::EndOfOptions: break;
      default:
        writeUsageError(errors, argv[i], arg);
        return line.action = CommandAction::UsageError;
    }
    i = next;
  }
  // Several scenes cannot share one file's name.
  if (line.inputCount > 1 && namedFile != nullptr) {
    fputs("zaf_vrml: '", errors);
    writeShown(errors, namedFile);
    fputs(
        "' names one file: with several INPUTs, --output-dir names their folder\n"
        "Try 'zaf_vrml --help'.\n",
        errors);
    return line.action = CommandAction::UsageError;
  }
  // Standard output carries one file alone: two would run into each other.
  const char* firstToOutput = nullptr;
  for (int r = 0; r < OutputRowCount; ++r) {
    bool toOutput = outputFile[r] != nullptr ? namesStandardOutput(outputFile[r])
                                             : r == 0 && drawingFromInput && line.inputCount == 1;
    if (!toOutput) continue;
    line.toStandardOutput = true;
    if (firstToOutput == nullptr) {
      firstToOutput = OutputRows[r].noun;
      continue;
    }
    fprintf(errors,
            "zaf_vrml: %s and %s cannot both go to standard output\nTry 'zaf_vrml --help'.\n",
            firstToOutput, OutputRows[r].noun);
    return line.action = CommandAction::UsageError;
  }
  return line.action;
}

namespace {

// The folder part of a file name, with its last separator; empty for a bare name.
size_t folderLength(const char* name) { return folderPartLength(name); }

}  // namespace

// INPUT's name with its extension replaced by ".wrl" (a leading dot is part
// of the name, not an extension): plans/house.txt gives plans/house.wrl.
void outputNameOf(const char* input, char* out) {
  size_t folder = folderLength(input);
  const char* dot = strrchr(input + folder, '.');
  size_t stem =
      dot != nullptr && dot != input + folder ? static_cast<size_t>(dot - input) : strlen(input);
  memcpy(out, input, stem);
  strcpy(out + stem, ".wrl");
}

namespace {

void configNameBeside(const char* input, char* out) {
  size_t folder = folderLength(input);
  memcpy(out, input, folder);
  strcpy(out + folder, "zaf_vrml.cfg");
}

// The files first, so that an /F name can be checked against the inputs
// whichever way round they stand.
void nameFiles(Run& run, int argc, const char* const* argv) {
  Scan scan{false, false};
  for (int i = 1; i < argc;) {
    Argument arg;
    int next = scanArgument(argc, argv, i, scan, arg);
    if (arg.kind == ArgumentKind::Input) {
      run.fileMode = true;
      strcpy(run.interchangeName, arg.value);
    } else if (arg.kind == ArgumentKind::Option && arg.row->action == OptionAction::Config) {
      strcpy(run.configName, arg.value);
      run.configNamed = true;
    }
    i = next;
  }
  if (run.fileMode && !run.configNamed) configNameBeside(run.interchangeName, run.configName);
}

}  // namespace

bool applyArguments(Run& run, int argc, const char* const* argv) {
  nameFiles(run, argc, argv);
  Scan scan{false, false};
  bool outputNamed = false;
  const char* outputDir = nullptr;
  for (int i = 1; i < argc;) {
    Argument arg;
    int next = scanArgument(argc, argv, i, scan, arg);
    if (arg.kind == ArgumentKind::Slash) {
      if (!applyOption(run, argv[i])) return false;
      if (argv[i][1] == 'F' || argv[i][1] == 'f') outputNamed = true;
    } else if (arg.kind == ArgumentKind::Option && arg.row->action == OptionAction::OutputDir) {
      outputDir = arg.value;
    } else if (arg.kind == ArgumentKind::Option && arg.row->action == OptionAction::AllowDrops) {
      run.allowDrops = true;
    } else if (arg.kind == ArgumentKind::Option && arg.row->action == OptionAction::Letter) {
      if (!applyOptionLetter(run, arg.row->slashLetter, arg.value != nullptr ? arg.value : ""))
        return false;
    } else if (arg.kind == ArgumentKind::Option && arg.row->action == OptionAction::GltfCompress) {
      run.gltfCompressed = true;
      run.outputs[GltfOutputRow].wanted = true;
    } else if (arg.kind == ArgumentKind::Option && arg.row->action == OptionAction::Output) {
      int r = outputOfOption(arg.row);
      if (r == 0) {
        // The VRML file's name is the one /F sets too.
        strcpy(run.drawing.settings.fileName, arg.value);
        outputNamed = true;
      } else {
        OutputRequest& request = run.outputs[r];
        request.wanted = true;
        request.named = arg.value != nullptr;
        if (request.named) strcpy(request.name, arg.value);
      }
    } else if (arg.kind == ArgumentKind::Option && arg.row->action == OptionAction::TexturesFrom) {
      run.texturesFrom.push_back(arg.value);
    } else if (arg.kind == ArgumentKind::Option && arg.row->action == OptionAction::CallPage) {
      run.callPages.push_back(arg.value);
    }
    i = next;
  }
  // Where the name in --output-dir would be too long, the usual name stays
  // beside INPUT: a scene that goes there cannot be written (fatal error 1),
  // one named elsewhere can.
  bool usualFits = !run.fileMode || strcmp(run.interchangeName, "-") == 0 ||
                   sceneNameOf(run.interchangeName, outputDir, run.usualSceneName);
  // A drawing read from standard input goes to standard output unless named.
  if (run.fileMode && !outputNamed && strcmp(run.interchangeName, "-") == 0)
    strcpy(run.drawing.settings.fileName, "-");
  else if (run.fileMode && !outputNamed)
    strcpy(run.drawing.settings.fileName, run.usualSceneName);
  return usualFits || outputNamed;
}

// --output-dir: the scene's own name, in that folder.
bool sceneNameOf(const char* input, const char* outputDir, char* out) {
  outputNameOf(input, out);
  if (outputDir == nullptr) return true;
  char name[PathRoom];
  strcpy(name, out + folderLength(out));
  size_t length = strlen(outputDir);
  // A backslash last is a separator only where the system reads it as one:
  // not on Linux, and not as the second byte of a Shift_JIS character ("表").
  bool separated =
      length > 0 && (outputDir[length - 1] == '/' ||
                     (outputDir[length - 1] == '\\' && folderPartLength(outputDir) == length));
  if (length + 1 + strlen(name) >= PathRoom) return false;
  snprintf(out, PathRoom, "%s%s%s", outputDir, separated ? "" : "/", name);
  return true;
}

void separateInputs(int argc, const char* const* argv, std::vector<std::string>& options,
                    std::vector<std::string>& inputs) {
  Scan scan{false, false};
  for (int i = 1; i < argc;) {
    Argument arg;
    int next = scanArgument(argc, argv, i, scan, arg);
    if (arg.kind == ArgumentKind::Input || arg.kind == ArgumentKind::ExtraInput)
      inputs.push_back(arg.value);
    else if (arg.kind != ArgumentKind::EndOfOptions)
      for (int k = i; k < next; ++k) options.push_back(argv[k]);
    i = next;
  }
}
