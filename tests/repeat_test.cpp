// Two runs over one drawing write the same bytes: the converter keeps no state
// between runs and its weights and arithmetic are fixed.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

namespace {

std::string bytesOf(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Converts the example in a fresh directory and returns the scene and the console.
std::string convert(const fs::path& example, const char* tag) {
  fs::path dir = fs::temp_directory_path() /
                 ("zaf_repeat_" + example.filename().string() + tag + std::to_string(getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  for (const char* name : {"jwc_temp.txt", "zaf_vrml.cfg"})
    if (fs::exists(example / name)) fs::copy_file(example / name, dir / name);
  std::string command = "cd '" + dir.string() + "' && '" ZAF_BINARY "' > console.out";
  EXPECT_EQ(std::system(command.c_str()), 0);
  std::string result = bytesOf(dir / "zaf_vrml.wrl") + bytesOf(dir / "console.out");
  fs::remove_all(dir);
  return result;
}

}  // namespace

TEST(Repeat, TwoRunsOverOneDrawingWriteTheSameBytes) {
  fs::path examples = fs::path(ZAF_CASES) / ".." / ".." / "examples";
  for (const char* name : {"house", "japanese"}) {
    std::string first = convert(examples / name, "a");
    std::string second = convert(examples / name, "b");
    EXPECT_GT(first.size(), 1000u) << name;
    EXPECT_TRUE(first == second) << name;
  }
}
