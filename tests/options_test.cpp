// Command-line options: each argument on its own, left to right, the option
// letter in either case; colour digits and the output file name.
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>

#include "fixture.h"

namespace {

// Each row lists all the settings, so it also shows that one option leaves the others at their
// defaults. Characters after the letter are ignored, as in "/lxyz", and an argument without the
// slash or with an unknown letter changes nothing.
TEST(Options, SetTheirRunSettings) {
  struct Row {
    const char* argument;
    int handedness;
    bool noSjis, ribbons, bareCr;
    float scale;
  } rows[] = {
      {"/L", -1, false, false, false, 0.001f}, {"/lxyz", -1, false, false, false, 0.001f},
      {"/J", 1, true, false, false, 0.001f},   {"/e", 1, false, true, false, 0.001f},
      {"/A", 1, false, false, true, 0.001f},   {"/m", 1, false, false, false, 1.0f},
      {"-M", 1, false, false, false, 0.001f},  {"M", 1, false, false, false, 0.001f},
      {"/X", 1, false, false, false, 0.001f},  {"/", 1, false, false, false, 0.001f},
      {"", 1, false, false, false, 0.001f},
  };
  for (const Row& row : rows) {
    auto run = freshRun();
    applyOption(*run, row.argument);
    const RunSettings& s = run->drawing.settings;
    EXPECT_EQ(s.handedness, row.handedness) << row.argument;
    EXPECT_EQ(s.noSjis, row.noSjis) << row.argument;
    EXPECT_EQ(s.lineRibbons, row.ribbons) << row.argument;
    EXPECT_STREQ(s.lineEnd, row.bareCr ? "\r" : "\r\n") << row.argument;
    EXPECT_EQ(s.scaleFactor, row.scale) << row.argument;
    EXPECT_STREQ(s.fileName, "zaf_vrml.wrl") << row.argument;
  }
}

// The first digit sets entry 1, the second entry 2, and so on up to entry 6; entry 0 is never set.
// "/C7x3456" stops at the x with only entry 1 changed, and the seventh digit of "/C0000009" has no
// entry to go to.
TEST(Options, ColourDigitsSetEntriesUntilTheFirstOtherCharacter) {
  struct Row {
    const char* argument;
    uint8_t map[7];
  } rows[] = {
      {"/C123456", {0, 1, 2, 3, 4, 5, 6}},  {"/C654321", {0, 6, 5, 4, 3, 2, 1}},
      {"/c12", {0, 1, 2, 3, 4, 5, 6}},      {"/C99", {0, 9, 9, 3, 4, 5, 6}},
      {"/C1x3456", {0, 1, 2, 3, 4, 5, 6}},  {"/C7x3456", {0, 7, 2, 3, 4, 5, 6}},
      {"/C0000009", {0, 0, 0, 0, 0, 0, 0}}, {"/C", {0, 1, 2, 3, 4, 5, 6}},
  };
  for (const Row& row : rows) {
    auto run = freshRun();
    applyOption(*run, row.argument);
    for (int c = 0; c < 7; ++c)
      EXPECT_EQ(run->drawing.settings.colourMap[c], row.map[c]) << row.argument << " " << c;
  }
}

// The process number keeps test programs running at the same time from sharing files.
std::string scratchName(const char* leaf) {
  return "/tmp/zaf_options_" + std::to_string(getpid()) + "_" + leaf;
}

// A file that cannot be opened also reads as "", so a caller that expects an empty file must check
// separately that it exists.
std::string contents(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(Options, EachOutputFileIsProbedAndTheLastNameWins) {
  const std::string a = scratchName("a.wrl"), b = scratchName("b.wrl");
  // The temporary stream closes at the end of the statement, so the text is in the file before the
  // option probes it.
  std::ofstream(b, std::ios::binary) << "kept";
  auto run = freshRun();
  applyOption(*run, ("/F" + a).c_str());
  applyOption(*run, ("/f" + b).c_str());
  EXPECT_EQ(std::string(run->drawing.settings.fileName), b);
  // The first name loses to the second, but its probe has already created the file, and it stays
  // behind empty.
  EXPECT_TRUE(std::ifstream(a).good());
  EXPECT_EQ(contents(a), "");
  EXPECT_EQ(contents(b), "kept");  // the probe appends nothing
  unlink(a.c_str());
  unlink(b.c_str());
}

TEST(Options, ANameOf119BytesFits) {
  std::string name = scratchName("");
  // Pads to exactly 119 bytes however many digits the process number has.
  name += std::string(119 - name.size(), 'n');
  auto run = freshRun();
  applyOption(*run, ("/F" + name).c_str());
  EXPECT_EQ(std::string(run->drawing.settings.fileName), name);
  unlink(name.c_str());
}

// Each argument gets its own run, and false is the sign that the run must end. A name of 120 bytes
// is one more than the longest accepted above.
TEST(Options, AnEmptyMissingOrTooLongFileNameEndsTheRun) {
  std::string tooLong = scratchName("");
  tooLong += std::string(120 - tooLong.size(), 'n');
  const std::string arguments[] = {"/F", "/F/nonexistent/dir/x.wrl", "/F" + tooLong};
  for (const std::string& argument : arguments) {
    auto run = freshRun();
    EXPECT_FALSE(applyOption(*run, argument.c_str())) << argument;
  }
  // The length is checked before the probe, so a refused name leaves no file behind.
  EXPECT_FALSE(std::ifstream(tooLong).good());
}

}  // namespace
