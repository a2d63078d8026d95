// With /L the heights of the scene are mirrored; the glTF file turns them
// back, so that the file is the same with and without /L: byte for byte, over
// every end-to-end case that completes and every example drawing.
#include <gtest/gtest.h>

#include <algorithm>

#include "e2e_run.h"

namespace {

using namespace e2e;

// The glTF files of a run, by their paths in the working folder.
std::vector<std::pair<std::string, std::string>> gltfFilesOf(const fs::path& work) {
  std::vector<std::pair<std::string, std::string>> files;
  for (const std::string& name : filesUnder(work))
    if (fs::path(name).extension() == ".glb") files.emplace_back(name, readFile(work / name));
  return files;
}

bool isLeftHanded(const std::string& argument) {
  return (argument.size() >= 2 && argument[0] == '/' &&
          (argument[1] == 'L' || argument[1] == 'l')) ||
         argument == "--left-handed";
}

// Runs the drawing folder's files with the arguments (less any /L) and --gltf,
// once right-handed and once with /L, and compares the glTF files they write.
void expectSameWithAndWithoutL(const std::string& label, const fs::path& input,
                               std::vector<std::string> args) {
  SCOPED_TRACE(label);
  args.erase(std::remove_if(args.begin(), args.end(), isLeftHanded), args.end());
  const fs::path scratch = fs::temp_directory_path() / ("zaf_left_" + std::to_string(getpid()));
  std::vector<std::pair<std::string, std::string>> files[2];
  for (int hand = 0; hand < 2; ++hand) {
    const fs::path work = scratch / (hand == 0 ? "right" : "left");
    fs::remove_all(work);
    fs::create_directories(work);
    fs::copy(input, work, fs::copy_options::recursive);
    std::vector<std::string> run = args;
    run.insert(run.begin(), "--gltf");
    if (hand == 1) run.insert(run.begin(), "/L");
    ASSERT_EQ(runConverterIn(work, run, scratch / "console"), 0);
    files[hand] = gltfFilesOf(work);
  }
  ASSERT_FALSE(files[0].empty()) << "no glTF file written";
  ASSERT_EQ(files[0].size(), files[1].size());
  for (size_t i = 0; i < files[0].size(); ++i) {
    EXPECT_EQ(files[0][i].first, files[1][i].first);
    EXPECT_TRUE(files[0][i].second == files[1][i].second)
        << files[0][i].first << " differs with /L";
  }
  if (!testing::Test::HasFailure()) fs::remove_all(scratch);
}

std::vector<std::string> argsOf(const fs::path& folder) {
  return fs::exists(folder / "args") ? linesOf(readFile(folder / "args"))
                                     : std::vector<std::string>{};
}

TEST(GltfLeftHanded, EveryCaseThatCompletesGivesTheSameFile) {
  int checked = 0;
  for (const auto& entry : fs::directory_iterator(ZAF_CASES)) {
    const fs::path folder = entry.path();
    if (!entry.is_directory() || linesOf(readFile(folder / "status")).at(0) != "0") continue;
    std::vector<std::string> args = argsOf(folder);
    // A case of its own glTF file is run with its name as it stands.
    if (std::any_of(args.begin(), args.end(),
                    [](const std::string& a) { return a.rfind("--gltf", 0) == 0; }))
      continue;
    expectSameWithAndWithoutL(folder.filename().string(), folder / "input", args);
    ++checked;
  }
  EXPECT_GT(checked, 10);
}

TEST(GltfLeftHanded, EveryExampleDrawingGivesTheSameFile) {
  int checked = 0;
  for (const auto& entry : fs::directory_iterator(ZAF_EXAMPLES)) {
    const fs::path folder = entry.path();
    if (!fs::exists(folder / "jwc_temp.txt")) continue;
    // The host's drawing, then every other drawing of the folder in the file mode.
    expectSameWithAndWithoutL(folder.filename().string(), folder, argsOf(folder));
    for (const auto& drawing : fs::directory_iterator(folder)) {
      const fs::path file = drawing.path();
      if (file.extension() != ".txt" || file.filename() == "jwc_temp.txt") continue;
      std::vector<std::string> args = argsOf(folder);
      args.push_back("--");
      args.push_back(file.filename().string());
      expectSameWithAndWithoutL((folder.filename() / file.filename()).string(), folder, args);
    }
    ++checked;
  }
  EXPECT_EQ(checked, 4);  // room, house, japanese, storeys
}

}  // namespace
