// The material configuration file: each record line is taken as far as it
// matches its pattern, with tile sizes in output units.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <string>

#include "fixture.h"

namespace {

std::string writeFile(const std::string& content) {
  // One file per test process: the tests may run in parallel.
  std::string path =
      testing::TempDir() + "zaf_vrml_configuration_test_" + std::to_string(getpid()) + ".cfg";
  FILE* file = fopen(path.c_str(), "wb");
  if (file == nullptr) {
    ADD_FAILURE() << path << ": cannot be written";
    return path;
  }
  fwrite(content.data(), 1, content.size(), file);
  fclose(file);
  return path;
}

// The file is removed again, so that no later process of the same number
// (another user's, perhaps) meets it.
int readConfiguration(Run& run, const std::string& content) {
  const std::string path = writeFile(content);
  int records = readConfigurationFile(run.drawing, path.c_str());
  remove(path.c_str());
  return records;
}

float millimetres(double value) { return f32(value * double(0.001f)); }

struct Expected {
  std::string line;
  const char* name;
  float red, green, blue, intensity, transparency;
  const char* texture;
  float width, height;
};

}  // namespace

TEST(Configuration, RecordsAreTakenAsFarAsTheyMatch) {
  const Expected cases[] = {
      {"/wood,0.6,0.4,0.2,0.3,0.5,wood.bmp,900,600", "wood", 0.6f, 0.4f, 0.2f, 0.3f, 0.5f,
       "wood.bmp", millimetres(900), millimetres(600)},
      {"/glass,0.8,0.9,1", "glass", 0.8f, 0.9f, 1.0f, 0, 0, "", 0, 0},
      // Nine characters: the ninth is no comma, nothing else is read.
      {"/longname9,0.1,0.2,0.3", "longname", 0.5f, 0.5f, 0.5f, 0, 0, "", 0, 0},
      // A blank between a number and its comma ends the scan.
      {"/gap,0.1 ,0.2", "gap", 0.1f, 0.5f, 0.5f, 0, 0, "", 0, 0},
      // White space before a number and around the texture name is allowed.
      {"/sp, 0.1,\t0.2,0.3,0.4,0.5 ,  tex.gif  ,  5,6", "sp", 0.1f, 0.2f, 0.3f, 0.4f, 0.5f,
       "tex.gif", millimetres(5), millimetres(6)},
      // A blank of the pattern matches a tab too; the texture name keeps the tab before its comma.
      {"/tab,0,0,0,0,0\t,\ttex.gif\t,\t5,6", "tab", 0, 0, 0, 0, 0, "tex.gif\t", millimetres(5),
       millimetres(6)},
      {"/tight,0,0,0,0,0,t.gif,5 ,6", "tight", 0, 0, 0, 0, 0, "t.gif", millimetres(5), 0},
      // A one-character texture name keeps no tile size.
      {"/dash,0.1,0.2,0.3,0,0,-,100,200", "dash", 0.1f, 0.2f, 0.3f, 0, 0, "-", 0, 0},
      // The line end belongs to no field.
      {"/abc", "abc", 0.5f, 0.5f, 0.5f, 0, 0, "", 0, 0},
      {"/end,1,1,1,0,0,end.bmp", "end", 1, 1, 1, 0, 0, "end.bmp", 0, 0},
      {"/cut,0,0,0,0,0,abcdefghijklmnopqrstuvwxyz0123456789.bmp,1,2", "cut", 0, 0, 0, 0, 0,
       "abcdefghijklmnopqrstuvwxyz0123", millimetres(1), millimetres(2)},
      {"/,1,1,1", "", 0.5f, 0.5f, 0.5f, 0, 0, "", 0, 0},
      // "1e" reads as 1, and the e is no comma.
      {"/exp,1e,2", "exp", 1, 0.5f, 0.5f, 0, 0, "", 0, 0},
      {"/exp2,2.5e-1,-1E1", "exp2", 0.25f, -10, 0.5f, 0, 0, "", 0, 0},
      // A name holds every byte but comma and space, a lone CR too.
      {"/a\tb\rc,0.7", "a\tb\rc", 0.7f, 0.5f, 0.5f, 0, 0, "", 0, 0},
      {std::string("/nul\0,0.7", 9), "nul", 0.5f, 0.5f, 0.5f, 0, 0, "", 0, 0},
      {"/\x96\xd8\x8d\xde,0.7", "\x96\xd8\x8d\xde", 0.7f, 0.5f, 0.5f, 0, 0, "", 0, 0},
  };
  for (const Expected& c : cases) {
    for (const char* lineEnd : {"\r\n", "\n", ""}) {
      auto run = freshRun();
      ASSERT_EQ(readConfiguration(*run, c.line + lineEnd), 1);
      const Configuration& config = run->drawing.config;
      ASSERT_EQ(config.count, 1) << c.line;
      const ConfigRecord& r = config.record[0];
      SCOPED_TRACE(c.line);
      EXPECT_STREQ(r.name, c.name);
      EXPECT_EQ(r.red, c.red);
      EXPECT_EQ(r.green, c.green);
      EXPECT_EQ(r.blue, c.blue);
      EXPECT_EQ(r.intensity, c.intensity);
      EXPECT_EQ(r.transparency, c.transparency);
      EXPECT_STREQ(r.texture, c.texture);
      EXPECT_EQ(r.tileWidth, c.width);
      EXPECT_EQ(r.tileHeight, c.height);
    }
  }
}

TEST(Configuration, OnlyLinesBeginningWithASlashAreRecords) {
  auto run = freshRun();
  ASSERT_EQ(readConfiguration(*run,
                              "# materials\r\n"
                              "\r\n"
                              " /blank,1,1,1\r\n"
                              "wood,1,1,1\r\n"
                              "/first,0.1\r\n"
                              "\r/cr,1\r\n"
                              "/second,0.2"),
            1);
  const Configuration& config = run->drawing.config;
  ASSERT_EQ(config.count, 2);
  EXPECT_STREQ(config.record[0].name, "first");
  EXPECT_EQ(config.record[0].red, 0.1f);
  EXPECT_STREQ(config.record[1].name, "second");
  EXPECT_EQ(config.record[1].red, 0.2f);
  // Records not read keep the start colour.
  EXPECT_EQ(config.record[2].red, 0.5f);
  EXPECT_EQ(config.record[99].blue, 0.5f);
}

TEST(Configuration, ALongLineIsReadInPiecesOf254Characters) {
  auto run = freshRun();
  // 254 characters, then a piece of its own that begins with a slash.
  std::string first = "/long,0.25";
  first += std::string(254 - first.size(), ' ');
  ASSERT_EQ(readConfiguration(*run, first + "/next,0.75\r\n"), 1);
  const Configuration& config = run->drawing.config;
  ASSERT_EQ(config.count, 2);
  EXPECT_STREQ(config.record[0].name, "long");
  EXPECT_EQ(config.record[0].red, 0.25f);
  EXPECT_STREQ(config.record[1].name, "next");
  EXPECT_EQ(config.record[1].red, 0.75f);

  // A line of 254 characters and its line end leaves an empty piece, ignored.
  auto exact = freshRun();
  ASSERT_EQ(readConfiguration(*exact, first + "\r\n/after,0.5\r\n"), 1);
  EXPECT_EQ(exact->drawing.config.count, 2);
}

TEST(Configuration, TheHundredAndFirstRecordIsIgnored) {
  auto run = freshRun();
  std::string content;
  for (int i = 0; i < 101; ++i) content += "/r" + std::to_string(i) + ",0.1\r\n";
  ASSERT_EQ(readConfiguration(*run, content), 1);
  const Configuration& config = run->drawing.config;
  EXPECT_EQ(config.count, 100);
  EXPECT_STREQ(config.record[99].name, "r99");
}

TEST(Configuration, TileSizesCountInDrawingUnitsWithTheScaleFactorOne) {
  auto run = freshRun();
  applyOption(*run, "/M");
  ASSERT_EQ(readConfiguration(*run, "/wood,0.6,0.4,0.2,0.3,0.5,wood.bmp,900,600\r\n"), 1);
  EXPECT_EQ(run->drawing.config.record[0].tileWidth, 900.0f);
  EXPECT_EQ(run->drawing.config.record[0].tileHeight, 600.0f);
}

TEST(Configuration, AMissingFileGivesNoRecordsAndNoReason) {
  auto run = freshRun();
  run->drawing.config.count = 3;
  const char* cause = "unset";
  EXPECT_EQ(readConfigurationFile(run->drawing, "/nonexistent/zaf_vrml.cfg", &cause), 0);
  EXPECT_EQ(run->drawing.config.count, 0);
  EXPECT_EQ(cause, nullptr);
}

TEST(Configuration, AFolderIsNoConfigurationFile) {
  auto run = freshRun();
  const char* cause = nullptr;
  EXPECT_EQ(readConfigurationFile(run->drawing, testing::TempDir().c_str(), &cause), 0);
  EXPECT_STREQ(cause, "Is a directory");
}

// Nothing past the first MiB is read: 4095 comment lines of 256 bytes
// (1048320), a record of 6 bytes, and a comment of 250 bytes fill it exactly,
// so the record after them is not read.
TEST(Configuration, NothingPastTheFirstMebibyteIsRead) {
  std::string file;
  for (int k = 0; k < 4095; ++k) file += std::string(255, '#') + "\n";
  file += "/in,1\n" + std::string(249, '#') + "\n" + "/out,0,0,0\n";
  auto run = freshRun();
  ASSERT_EQ(readConfiguration(*run, file), 1);
  ASSERT_EQ(run->drawing.config.count, 1);
  EXPECT_STREQ(run->drawing.config.record[0].name, "in");
}
