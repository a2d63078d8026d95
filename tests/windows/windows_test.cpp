// The Windows side of the platform layer on its own: file names of the ANSI
// code page (932 here) and their folders, the "same file" test through the
// names Windows gives one file, devices refused as inputs, and the console
// through a stand-in for its calls: the mode set and put back, UTF-16 texts
// where the output code page is not 932.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/console_calls.h"
#include "platform/platform.h"

namespace fs = std::filesystem;

namespace {

TEST(WindowsNames, TheFolderPartEndsAtTheLastSeparatorOfTheName) {
  ASSERT_EQ(GetACP(), 932u) << "these rows are Shift_JIS names";
  struct Row {
    const char* path;
    size_t folder;      // with its last separator
    size_t folderName;  // as the folder's own name
    bool absolute;
  };
  const Row rows[] = {
      {"plan.txt", 0, 0, false},
      {"plans\\house.txt", 6, 5, false},
      {"plans/house.txt", 6, 5, false},
      {"a/b\\c.txt", 4, 3, false},
      {"\\house.txt", 1, 1, true},
      {"C:house.txt", 2, 2, true},
      {"C:\\house.txt", 3, 3, true},
      {"C:\\plans\\house.txt", 9, 8, true},
      {"\\\\server\\share\\house.txt", 15, 14, true},
      {"\x95\x5C.txt", 0, 0, false},  // a character whose second byte is a backslash's
      {"\x95\x5C\\\x95\x5C.txt", 3, 2, false},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(folderPartLength(row.path), row.folder) << row.path;
    EXPECT_EQ(folderNameLength(row.path), row.folderName) << row.path;
    EXPECT_EQ(isAbsolutePath(row.path), row.absolute) << row.path;
  }
}

class WindowsFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    folder = fs::temp_directory_path() / "zaf_windows_files";
    fs::remove_all(folder);
    fs::create_directories(folder);
    previous = fs::current_path();
    fs::current_path(folder);
  }
  void TearDown() override {
    fs::current_path(previous);
    fs::remove_all(folder);
  }
  fs::path folder, previous;
};

TEST_F(WindowsFiles, EveryNameOfOneFileIsTheSameFile) {
  std::ofstream("jwc_temp.txt") << "drawing";
  char full[MAX_PATH];
  ASSERT_NE(GetFullPathNameA("jwc_temp.txt", MAX_PATH, full, nullptr), 0u);
  const std::string longForm = std::string("\\\\?\\") + full;
  FileIdentity file{}, other{};
  ASSERT_TRUE(identifyFile("jwc_temp.txt", file));
  for (const std::string& name :
       {std::string(".\\JWC_TEMP.TXT"), std::string("Jwc_Temp.txt"), longForm, std::string(full)}) {
    ASSERT_TRUE(identifyFile(name.c_str(), other)) << name;
    EXPECT_TRUE(sameFile(file, other)) << name;
  }
}

TEST_F(WindowsFiles, AJapaneseNameIsThatVeryFile) {
  // "図面.wrl" in code page 932, as the host passes it.
  const char* name = "\x90\x7D\x96\xCA.wrl";
  int fd = -1;
  ASSERT_EQ(openFile(name, OpenFor::AppendingOrCreating, fd), 0);
  closeFile(fd);
  EXPECT_TRUE(fs::exists(fs::path(L"\u56F3\u9762.wrl")));
}

TEST_F(WindowsFiles, DevicesAndFoldersAreNoRegularFiles) {
  fs::create_directories("plans");
  for (const char* name : {"NUL", "plans", "CON"}) {
    int fd = -1;
    if (openFile(name, OpenFor::Reading, fd) != 0) continue;  // Wine has no CON behind a pipe
    FileFacts facts{};
    EXPECT_EQ(describeFile(fd, facts), 0) << name;
    EXPECT_FALSE(facts.regular) << name;
    closeFile(fd);
  }
  int fd = -1;
  EXPECT_EQ(openFile("plans", OpenFor::Appending, fd), EISDIR);
  FileIdentity device{};
  EXPECT_FALSE(identifyFile("NUL", device));
}

TEST_F(WindowsFiles, AReadOnlyFileCannotBeOpenedForWriting) {
  std::ofstream("kept.wrl") << "scene";
  ASSERT_NE(SetFileAttributesA("kept.wrl", FILE_ATTRIBUTE_READONLY), 0);
  int fd = -1;
  int error = openFile("kept.wrl", OpenFor::Appending, fd);
  SetFileAttributesA("kept.wrl", FILE_ATTRIBUTE_NORMAL);
  if (error == 0) {
    closeFile(fd);
    // Wine's server opens files with its own rights, and as root those pass any file's.
    if (GetProcAddress(GetModuleHandleA("ntdll.dll"), "wine_get_version") != nullptr)
      GTEST_SKIP() << "Wine run as root writes a read-only file";
  }
  EXPECT_EQ(error, EACCES);
}

// A console that records what is done to it.
struct FakeConsole {
  DWORD mode = ENABLE_PROCESSED_OUTPUT | ENABLE_WRAP_AT_EOL_OUTPUT;
  UINT codePage = 437;
  std::wstring written;
  int modeSets = 0;
};
FakeConsole fake;

BOOL WINAPI fakeGetMode(HANDLE, LPDWORD mode) {
  *mode = fake.mode;
  return TRUE;
}
BOOL WINAPI fakeSetMode(HANDLE, DWORD mode) {
  fake.mode = mode;
  ++fake.modeSets;
  return TRUE;
}
UINT WINAPI fakeCodePage() { return fake.codePage; }
BOOL WINAPI fakeWriteWide(HANDLE, const void* text, DWORD length, LPDWORD written, LPVOID) {
  fake.written.append(static_cast<const wchar_t*>(text), length);
  *written = length;
  return TRUE;
}

class WindowsConsole : public ::testing::Test {
 protected:
  void SetUp() override {
    saved = consoleCalls;
    consoleCalls = ConsoleCalls{fakeGetMode, fakeSetMode, fakeCodePage, fakeWriteWide};
    fake = FakeConsole{};
    stand = tmpfile();
  }
  void TearDown() override {
    restoreTerminal();
    consoleCalls = saved;
    fclose(stand);
  }
  ConsoleCalls saved;
  FILE* stand = nullptr;  // any descriptor: the stand-in answers for every handle
};

TEST_F(WindowsConsole, EscapeSequencesAreTurnedOnAndTheModePutBack) {
  const DWORD before = fake.mode;
  EXPECT_EQ(startTerminal(fileOfStream(stand)), TerminalText::Utf8);
  EXPECT_EQ(fake.mode, before | ENABLE_VIRTUAL_TERMINAL_PROCESSING);
  restoreTerminal();
  EXPECT_EQ(fake.mode, before);
  EXPECT_EQ(fake.modeSets, 2);
  restoreTerminal();  // once only
  EXPECT_EQ(fake.modeSets, 2);
}

TEST_F(WindowsConsole, ACodePageOtherThan932GetsUtf16AndA932OneTheBytes) {
  EXPECT_EQ(startTerminal(fileOfStream(stand)), TerminalText::Utf8);
  // "あA\x1b[0m" as the console stream hands it on.
  const char text[] =
      "\xE3\x81\x82"
      "A\x1b[0m";
  EXPECT_EQ(writeTerminal(fileOfStream(stand), text, sizeof text - 1), 0);
  EXPECT_EQ(fake.written, std::wstring(L"\u3042A\x1b[0m"));
  fake.codePage = 932;
  EXPECT_EQ(startTerminal(fileOfStream(stand)), TerminalText::AsTheyAre);
}

}  // namespace
