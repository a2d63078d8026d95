// The command line: long options set what their slash options set, the file
// mode names its files from INPUT, and every usage error ends the binary with
// status 2 and its message before a file is read or written.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "driver/command_line.h"
#include "e2e_run.h"
#include "fixture.h"

namespace {

using namespace e2e;

// Applies the arguments (after the program name) to a fresh run.
RunPtr runWith(std::vector<const char*> args) {
  // The arguments are taken by value, so putting the program name in front leaves the caller's row
  // as it was. applyArguments gets the count and array that main would get, with the first real
  // argument at index 1. The pointer array is gone when this function returns, but the literals it
  // points to remain, so a Run may hold on to an argument's text but not to its place in the
  // array.
  args.insert(args.begin(), "zaf_vrml");
  RunPtr run = freshRun();
  applyArguments(*run, static_cast<int>(args.size()), args.data());
  return run;
}

TEST(CommandLine, LongOptionsSetWhatTheirSlashOptionsSet) {
  // The first entry of a row is the slash option and the rest, however many, is the named form.
  // The last row thus compares /C99 with two arguments, "--colors" and "99", which covers the
  // other spelling and a value standing apart from its option.
  const std::vector<const char*> pairs[] = {
      {"/L", "--left-handed"},    {"/J", "--no-shift-jis"},  {"/E", "--line-ribbons"},
      {"/A", "--cr-line-ends"},   {"/M", "--drawing-units"}, {"/C654321", "--colours=654321"},
      {"/C99", "--colors", "99"},
  };
  for (const auto& pair : pairs) {
    RunPtr slash = runWith({pair[0]});
    RunPtr named = runWith(std::vector<const char*>(pair.begin() + 1, pair.end()));
    const RunSettings &a = slash->drawing.settings, &b = named->drawing.settings;
    EXPECT_EQ(a.handedness, b.handedness) << pair[1];
    EXPECT_EQ(a.noSjis, b.noSjis) << pair[1];
    EXPECT_EQ(a.lineRibbons, b.lineRibbons) << pair[1];
    EXPECT_STREQ(a.lineEnd, b.lineEnd) << pair[1];
    EXPECT_EQ(a.scaleFactor, b.scaleFactor) << pair[1];
    // The whole map is compared, not just the digits given, so for /C99 the entries that two
    // digits leave alone must agree as well.
    EXPECT_EQ(memcmp(a.colourMap, b.colourMap, sizeof a.colourMap), 0) << pair[1];
    // The slash option does change something, so the comparison can tell.
    RunPtr plain = runWith({});
    const RunSettings& p = plain->drawing.settings;
    // One differing field is enough. A new pair whose option sets something outside these six
    // fields fails here until that field is added both to this condition and to the comparisons
    // above.
    EXPECT_TRUE(p.handedness != a.handedness || p.noSjis != a.noSjis ||
                p.lineRibbons != a.lineRibbons || strcmp(p.lineEnd, a.lineEnd) != 0 ||
                p.scaleFactor != a.scaleFactor ||
                memcmp(p.colourMap, a.colourMap, sizeof a.colourMap) != 0)
        << pair[0];
  }
}

TEST(CommandLine, FilesOfTheHostRunAndOfTheFileMode) {
  // The names expected follow from INPUT. Its folder goes before zaf_vrml.cfg, and .wrl replaces
  // the last extension only: x.tar.txt gives x.tar.wrl. A dot in a folder's name or at the start
  // of the file's name begins no extension, so a.b/house gives a.b/house.wrl and plans/.drawing
  // gives plans/.drawing.wrl.
  const struct {
    std::vector<const char*> args;
    // True just for the rows that name an input; -o or --config alone keeps the host run and its
    // jwc_temp.txt.
    bool fileMode;
    // The configuration is looked for beside the input, not beside the output: with -o out.wrl and
    // plans/house.txt it is still plans/zaf_vrml.cfg.
    const char *interchange, *config, *output;
  } rows[] = {
      {{}, false, "jwc_temp.txt", "zaf_vrml.cfg", "zaf_vrml.wrl"},
      {{"/L", "-o", "x.wrl"}, false, "jwc_temp.txt", "zaf_vrml.cfg", "x.wrl"},
      {{"--config=m.cfg"}, false, "jwc_temp.txt", "m.cfg", "zaf_vrml.wrl"},
      {{"plans/house.txt"}, true, "plans/house.txt", "plans/zaf_vrml.cfg", "plans/house.wrl"},
      {{"house"}, true, "house", "zaf_vrml.cfg", "house.wrl"},
      {{"a.b/house"}, true, "a.b/house", "a.b/zaf_vrml.cfg", "a.b/house.wrl"},
      {{"plans/.drawing"}, true, "plans/.drawing", "plans/zaf_vrml.cfg", "plans/.drawing.wrl"},
      {{"x.tar.txt"}, true, "x.tar.txt", "zaf_vrml.cfg", "x.tar.wrl"},
      // -o and --config win wherever they stand; the last output name wins.
      {{"-o", "out.wrl", "plans/house.txt"},
       true,
       "plans/house.txt",
       "plans/zaf_vrml.cfg",
       "out.wrl"},
      {{"plans/house.txt", "--output=a.wrl", "-ob.wrl"},
       true,
       "plans/house.txt",
       "plans/zaf_vrml.cfg",
       "b.wrl"},
      {{"--config", "m.cfg", "plans/house.txt"},
       true,
       "plans/house.txt",
       "m.cfg",
       "plans/house.wrl"},
      // After "--" every argument is the input, whatever it begins with.
      {{"--", "-x.txt"}, true, "-x.txt", "zaf_vrml.cfg", "-x.wrl"},
      {{"/M", "--", "/fs/plans/h.txt"},
       true,
       "/fs/plans/h.txt",
       "/fs/plans/zaf_vrml.cfg",
       "/fs/plans/h.wrl"},
      // A name with folders is a file, not a slash option, unless /F names it.
      {{"/home/me/plan.txt"},
       true,
       "/home/me/plan.txt",
       "/home/me/zaf_vrml.cfg",
       "/home/me/plan.wrl"},
      {{"/mnt/c/plan.txt", "/m"},
       true,
       "/mnt/c/plan.txt",
       "/mnt/c/zaf_vrml.cfg",
       "/mnt/c/plan.wrl"},
      {{"/X", "/Lxyz", "/", "/C12"}, false, "jwc_temp.txt", "zaf_vrml.cfg", "zaf_vrml.wrl"},
  };
  for (const auto& row : rows) {
    RunPtr run = runWith(row.args);
    // The first row has no arguments, and back() on an empty vector is undefined, hence the
    // substitute label.
    std::string what = row.args.empty() ? "(none)" : row.args.back();
    EXPECT_EQ(run->fileMode, row.fileMode) << what;
    EXPECT_STREQ(run->interchangeName, row.interchange) << what;
    EXPECT_STREQ(run->configName, row.config) << what;
    EXPECT_STREQ(run->drawing.settings.fileName, row.output) << what;
  }
}

// Arguments count from left to right: -h before --foo is a call for help, while --foo before
// --help is an error. After "--" the word --help is an input and asks nothing. For --console, the
// later value replaces the earlier one.
TEST(CommandLine, FirstQuestionOrErrorDecides) {
  const struct {
    std::vector<const char*> args;
    CommandAction action;
    ConsoleChoice console;
  } rows[] = {
      {{}, CommandAction::Convert, ConsoleChoice::Auto},
      {{"--console=host"}, CommandAction::Convert, ConsoleChoice::Host},
      {{"--console", "lines", "--console=auto"}, CommandAction::Convert, ConsoleChoice::Auto},
      {{"-h", "--foo"}, CommandAction::Help, ConsoleChoice::Auto},
      {{"--foo", "--help"}, CommandAction::UsageError, ConsoleChoice::Auto},
      {{"--version", "a", "b"}, CommandAction::Version, ConsoleChoice::Auto},
      {{"--", "--help"}, CommandAction::Convert, ConsoleChoice::Auto},
  };
  for (const auto& row : rows) {
    // With the program name in front the vector has at least one element, so argv.back() below is
    // valid for the empty row too.
    std::vector<const char*> argv{"zaf_vrml"};
    argv.insert(argv.end(), row.args.begin(), row.args.end());
    CommandLine line;
    // Takes the message of the row that fails, keeping it out of the test's own output; the file
    // disappears when closed. The wording is checked in UsageErrorsTouchNoFile.
    FILE* errors = tmpfile();
    EXPECT_EQ(readCommandLine(static_cast<int>(argv.size()), argv.data(), line, errors), row.action)
        << argv.back();
    EXPECT_EQ(line.console, row.console) << argv.back();
    fclose(errors);
  }
}

// A drawing that converts, so that a refused command line is told from a run.
const char Drawing[] = "hq\nlg0\nly0\nlt1\nlc1\n 1000 1000 5000 1000\n";

// The errors member holds the message line alone; the hint that follows each message is added at
// the comparison.
struct Refused {
  std::vector<std::string> args;
  std::string errors;
};

// The binary itself: status 2, the message on standard error, nothing on the
// console, and the folder exactly as it was (no /F file made, no dummy).
TEST(CommandLine, UsageErrorsTouchNoFile) {
  const std::string Hint = "Try 'zaf_vrml --help'.\n";
  // Long options must be written out in full and in lower case, so --left and --HELP are unknown.
  // The escape byte 0x1b is expected back as "?", so an argument cannot send control sequences to
  // the terminal through its own error message. A bad value given to -j is reported under the long
  // name --jobs.
  const Refused rows[] = {
      {{"--foo"}, "zaf_vrml: unrecognized option '--foo'\n"},
      {{"-help"}, "zaf_vrml: unrecognized option '-help'\n"},
      {{"--HELP"}, "zaf_vrml: unrecognized option '--HELP'\n"},
      {{"--usage"}, "zaf_vrml: unrecognized option '--usage'\n"},
      {{"-M"}, "zaf_vrml: unrecognized option '-M'\n"},
      {{"--foo=bar"}, "zaf_vrml: unrecognized option '--foo=bar'\n"},
      {{"--left"}, "zaf_vrml: unrecognized option '--left'\n"},
      {{"--\x1b[2J"}, "zaf_vrml: unrecognized option '--?[2J'\n"},
      {{"/Fmade.wrl", "--foo", "/L"}, "zaf_vrml: unrecognized option '--foo'\n"},
      {{"--output"}, "zaf_vrml: option '--output' requires an argument\n"},
      {{"-o"}, "zaf_vrml: option '-o' requires an argument\n"},
      {{"--left-handed=yes"}, "zaf_vrml: option '--left-handed' doesn't allow an argument\n"},
      {{"--output="}, "zaf_vrml: invalid argument '' for '--output' (a file name)\n"},
      {{"--console=tty"},
       "zaf_vrml: invalid argument 'tty' for '--console' (auto, host, lines or plain)\n"},
      {{"--colours=12x"},
       "zaf_vrml: invalid argument '12x' for '--colours' (one to six digits 0 to 9)\n"},
      {{"--colours=1234567"},
       "zaf_vrml: invalid argument '1234567' for '--colours' (one to six digits 0 to 9)\n"},
      // Several scenes cannot share the name of one file.
      {{"-o", "x.wrl", "a.txt", "b.txt"},
       "zaf_vrml: '-o' names one file: with several INPUTs, --output-dir names their folder\n"},
      {{"/Fx.wrl", "a.txt", "--", "-b"},
       "zaf_vrml: '/Fx.wrl' names one file: with several INPUTs, --output-dir names their "
       "folder\n"},
      {{"--gltf=x.glb", "/tmp/a.txt", "b.txt"},
       "zaf_vrml: '--gltf=x.glb' names one file: with several INPUTs, --output-dir names their "
       "folder\n"},
      {{"-j", "0", "a.txt", "b.txt"}, "zaf_vrml: invalid argument '0' for '--jobs' (1 to 999)\n"},
      // Standard output carries one file: the scene goes there by -o -, /dev/stdout or INPUT -.
      {{"-o", "-", "--gltf=-", "a.txt"},
       "zaf_vrml: the VRML file and the glTF file cannot both go to standard output\n"},
      {{"--gltf=-", "-"},
       "zaf_vrml: the VRML file and the glTF file cannot both go to standard output\n"},
      {{"/F/dev/stdout", "--gltf", "--gltf=/dev/stdout"},
       "zaf_vrml: the VRML file and the glTF file cannot both go to standard output\n"},
  };
  for (const Refused& row : rows) {
    // The process number keeps parallel test processes apart; clearing the folder first removes
    // what an interrupted process of the same number may have left.
    const fs::path scratch = fs::temp_directory_path() / ("zaf_usage_" + std::to_string(getpid()));
    fs::remove_all(scratch);
    // Only the drawing goes into work. It bears the host run's default input name, so a command
    // line wrongly accepted without an INPUT would find something to convert and leave a scene
    // behind.
    fs::create_directories(scratch / "work");
    { std::ofstream(scratch / "work" / "jwc_temp.txt", std::ios::binary) << Drawing; }
    // Both captured streams go beside work, not into it, or they would show up in the listing
    // checked below.
    int status = runConverterIn(scratch / "work", row.args, scratch / "console", nullptr, 30,
                                scratch / "errors");
    const std::string what = row.args.front();
    // These checks are EXPECT, not ASSERT, so a failing row still reaches the removal at the end
    // and the later rows still run.
    EXPECT_EQ(status, 2) << what;
    EXPECT_EQ(readFile(scratch / "errors"), row.errors + Hint) << what;
    EXPECT_EQ(readFile(scratch / "console"), "") << what;
    // Comparing the complete listing catches a file added as well as the drawing lost; the next
    // check catches a drawing overwritten under its own name.
    EXPECT_EQ(filesUnder(scratch / "work"), std::vector<std::string>{"jwc_temp.txt"}) << what;
    EXPECT_EQ(readFile(scratch / "work" / "jwc_temp.txt"), Drawing) << what;
    fs::remove_all(scratch);
  }
}

}  // namespace
