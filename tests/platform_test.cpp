// The platform layer's promises, in standard C++ alone, so that the same
// tests run against the POSIX side here and against the Windows side in the
// cross-built test program: file identity, the temporary file beside its
// target and the rename over it, what an open file is, the error words and
// the Shift_JIS conversion.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/platform.h"

namespace fs = std::filesystem;

namespace {

// A fresh folder for one test, the working folder while it runs.
class Platform : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    folder = fs::temp_directory_path() / (std::string("zaf_platform_") + info->name());
    fs::remove_all(folder);
    fs::create_directories(folder / "sub");
    previous = fs::current_path();
    fs::current_path(folder);
  }
  void TearDown() override {
    fs::current_path(previous);
    fs::remove_all(folder);
  }
  fs::path folder, previous;
};

void writeText(const fs::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

std::string readText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST_F(Platform, OneFileHasOneIdentityWhateverTheName) {
  writeText("a.txt", "a");
  writeText("b.txt", "b");
  fs::create_hard_link("a.txt", "sub/link.txt");
  FileIdentity a{}, b{}, other{};
  ASSERT_TRUE(identifyFile("a.txt", a));
  ASSERT_TRUE(identifyFile("b.txt", b));
  EXPECT_FALSE(sameFile(a, b));
  for (const char* name : {"./a.txt", "sub/../a.txt", "sub/link.txt"}) {
    ASSERT_TRUE(identifyFile(name, other)) << name;
    EXPECT_TRUE(sameFile(a, other)) << name;
  }
  EXPECT_FALSE(identifyFile("missing.txt", other));
}

TEST_F(Platform, WhatAnOpenFileIs) {
  writeText("plain.txt", "text");
  int fd = -1;
  FileFacts facts{};
  ASSERT_EQ(openFile("plain.txt", OpenFor::Reading, fd), 0);
  ASSERT_EQ(describeFile(fd, facts), 0);
  EXPECT_TRUE(facts.regular);
  EXPECT_FALSE(facts.folder);
  FileIdentity named{};
  ASSERT_TRUE(identifyFile("plain.txt", named));
  EXPECT_TRUE(sameFile(facts.identity, named));
  EXPECT_EQ(closeFile(fd), 0);

  ASSERT_EQ(openFile("sub", OpenFor::Reading, fd), 0);
  ASSERT_EQ(describeFile(fd, facts), 0);
  EXPECT_FALSE(facts.regular);
  EXPECT_TRUE(facts.folder);
  closeFile(fd);

  EXPECT_EQ(openFile("missing.txt", OpenFor::Appending, fd), ENOENT);
  EXPECT_EQ(openFile("missing.txt", OpenFor::Emptying, fd), ENOENT);
  EXPECT_FALSE(fs::exists("missing.txt"));
}

TEST_F(Platform, AppendingOrEmptyingWritesWhereItShould) {
  writeText("kept.txt", "old");
  writeText("emptied.txt", "old");
  int fd = -1;
  ASSERT_EQ(openFile("kept.txt", OpenFor::Appending, fd), 0);
  makeBlocking(fd);
  EXPECT_EQ(writeAllBytes(fd, "+new", 4), 0);
  EXPECT_EQ(closeFile(fd), 0);
  ASSERT_EQ(openFile("emptied.txt", OpenFor::Emptying, fd), 0);
  EXPECT_EQ(writeAllBytes(fd, "new", 3), 0);
  closeFile(fd);
  ASSERT_EQ(openFile("created.txt", OpenFor::AppendingOrCreating, fd), 0);
  closeFile(fd);
  EXPECT_EQ(readText("kept.txt"), "old+new");
  EXPECT_EQ(readText("emptied.txt"), "new");
  EXPECT_TRUE(fs::exists("created.txt"));
  EXPECT_EQ(fs::file_size("created.txt"), 0u);
}

TEST_F(Platform, TheTemporaryFileIsMadeBesideItsTargetAndRenamedOverIt) {
  writeText("sub/scene.wrl", "old scene");
  struct Row {
    const char* target;
    fs::path folder;
  };
  for (const Row& row : {Row{"sub/scene.wrl", "sub"}, Row{"scene.wrl", "."}}) {
    char temporary[TemporaryNameRoom];
    int fd = -1;
    ASSERT_EQ(createFileBeside(row.target, ".zaf_vrml-", temporary, fd), 0) << row.target;
    fs::path made(temporary);
    EXPECT_TRUE(fs::equivalent(made.has_parent_path() ? made.parent_path() : ".", row.folder))
        << temporary;
    EXPECT_EQ(made.filename().string().rfind(".zaf_vrml-", 0), 0u) << temporary;
    // A second one never takes the first one's name.
    char second[TemporaryNameRoom];
    int fd2 = -1;
    ASSERT_EQ(createFileBeside(row.target, ".zaf_vrml-", second, fd2), 0);
    EXPECT_NE(std::string(temporary), std::string(second));
    closeFile(fd2);
    EXPECT_EQ(removeFile(second), 0);

    EXPECT_EQ(writeAllBytes(fd, "new scene", 9), 0);
    EXPECT_EQ(syncFile(fd), 0);
    EXPECT_EQ(closeFile(fd), 0);
    EXPECT_EQ(renameFile(temporary, row.target), 0);
    EXPECT_EQ(readText(row.target), "new scene");
    EXPECT_FALSE(fs::exists(made));
  }
  EXPECT_EQ(removeFile("scene.wrl"), 0);
  EXPECT_EQ(removeFile("scene.wrl"), ENOENT);
  EXPECT_EQ(renameFile("missing.txt", "other.txt"), ENOENT);
  char temporary[TemporaryNameRoom];
  int fd = -1;
  EXPECT_EQ(createFileBeside("nofolder/scene.wrl", ".zaf_vrml-", temporary, fd), ENOENT);
}

TEST(PlatformText, ErrorWordsAreTheSameOnEverySystem) {
  EXPECT_STREQ(errorText(ENOENT), "No such file or directory");
  EXPECT_STREQ(errorText(EACCES), "Permission denied");
  EXPECT_STREQ(errorText(EISDIR), "Is a directory");
  EXPECT_STREQ(errorText(ENAMETOOLONG), "File name too long");
  EXPECT_STREQ(errorText(ENOSPC), "No space left on device");
}

TEST(PlatformText, ShiftJisConvertsWholeCharactersOnly) {
  ASSERT_TRUE(shiftJisConversionAvailable());
  struct Row {
    const char* in;
    size_t used;
    const char* utf8;
  };
  const Row rows[] = {
      {"A\\~", 3, "A\\~"},                    // ASCII, the backslash and tilde kept
      {"\x82\xA0", 2, "\xE3\x81\x82"},        // hiragana a, U+3042
      {"\xB1", 1, "\xEF\xBD\xB1"},            // half-width katakana a, U+FF71
      {"\x87\x40", 2, "\xE2\x91\xA0"},        // circled one, U+2460 (the code page's own row 13)
      {"\x81\x60", 2, "\xEF\xBD\x9E"},        // wave dash of the code page: full-width tilde U+FF5E
      {"\xF0\x40", 2, "\xEE\x80\x80"},        // the first user-defined character, U+E000
      {"A\x82\xA0\x82", 3, "A\xE3\x81\x82"},  // a lead byte cut off at the end stays
      {"\x82", 0, ""},                        // a lone lead byte
      {"\x82\x20", 0, ""},                    // a lead byte without its trail byte
      {"\x80", 0, ""},                        // bytes the code page leaves unassigned
      {"\xA0", 0, ""},
      {"\xFD", 0, ""},
      {"\xFF", 0, ""},
  };
  for (const Row& row : rows) {
    char out[32];
    size_t used = 99;
    size_t written =
        convertShiftJis(row.in, std::char_traits<char>::length(row.in), used, out, sizeof out);
    EXPECT_EQ(used, row.used) << row.in;
    EXPECT_EQ(std::string(out, written), row.utf8) << row.in;
  }
}

}  // namespace
