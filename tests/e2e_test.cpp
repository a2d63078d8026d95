// End-to-end runs of the converter binary: every folder under tests/cases is
// one run in a fresh temporary directory, checked for exit status, console
// bytes and output files. The folder format is described in tests/cases/README.md.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "e2e_run.h"

namespace {

using namespace e2e;

std::vector<std::string> caseNames() {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(ZAF_CASES))
    if (entry.is_directory()) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

class Case : public testing::TestWithParam<std::string> {};

// Runs the case with its arguments and the extra ones, and checks what it expects.
void runCase(const std::string& caseName, const std::vector<std::string>& extra,
             const char* label) {
  const fs::path folder = fs::path(ZAF_CASES) / caseName;
  const fs::path scratch =
      fs::temp_directory_path() / ("zaf_case_" + caseName + label + "_" + std::to_string(getpid()));
  const fs::path work = scratch / "work";
  fs::remove_all(scratch);
  fs::create_directories(work);
  if (fs::exists(folder / "input")) fs::copy(folder / "input", work, fs::copy_options::recursive);

  std::vector<std::string> args;
  if (fs::exists(folder / "args")) args = linesOf(readFile(folder / "args"));
  // First, so that it stays an option before a "--" of the case's own.
  args.insert(args.begin(), extra.begin(), extra.end());
  std::string lineEnd = "\r\n";
  for (const std::string& a : args)
    if ((a.size() >= 2 && a[0] == '/' && (a[1] == 'A' || a[1] == 'a')) || a == "--cr-line-ends")
      lineEnd = "\r";

  int status = runConverterIn(work, args, scratch / "console", nullptr, 30, scratch / "stderr");
  EXPECT_EQ(std::to_string(status), linesOf(readFile(folder / "status")).at(0)) << "exit status";
  // With --gltf the glTF writer may add its own messages (a texture it cannot read).
  fs::path errorsExpected = folder / "stderr";
  if (!extra.empty() && fs::exists(folder / "stderr-gltf")) errorsExpected = folder / "stderr-gltf";
  const std::string errors = fs::exists(errorsExpected) ? readFile(errorsExpected) : "";
  expectSame("standard error", errors, readFile(scratch / "stderr"));

  if (fs::exists(folder / "console"))
    expectSame("console", expand(readFile(folder / "console"), lineEnd),
               readFile(scratch / "console"));
  for (const char* kind : {"expect", "expect-bytes"}) {
    if (!fs::exists(folder / kind)) continue;
    for (const std::string& name : filesUnder(folder / kind)) {
      const fs::path entry = folder / kind / name;
      if (!fs::exists(work / name)) {
        ADD_FAILURE() << name << " was not written";
        continue;
      }
      std::string expected = readFile(entry);
      if (std::string(kind) == "expect") expected = expand(expected, lineEnd);
      expectSame(name, expected, readFile(work / name));
    }
  }
  if (fs::exists(folder / "absent")) {
    for (const std::string& name : linesOf(readFile(folder / "absent")))
      EXPECT_FALSE(fs::exists(work / name)) << name << " must not exist";
  }
  if (fs::exists(folder / "unchanged")) {
    for (const std::string& name : linesOf(readFile(folder / "unchanged")))
      expectSame(name, readFile(folder / "input" / name), readFile(work / name));
  }

  // The listing is of the run without --gltf, which writes no glTF file.
  if (fs::exists(folder / "listing") && extra.empty()) {
    EXPECT_EQ(filesUnder(work), linesOf(readFile(folder / "listing"))) << "the files after the run";
  }

  const bool real = std::string(converterBinary) == ZAF_BINARY;
  if (real && status == 0 && extra.empty()) keepForViewer(work, caseName);
  if (real && status == 0 && !extra.empty()) keepGltf(work, caseName);

  if (!testing::Test::HasFailure()) fs::remove_all(scratch);
}

TEST_P(Case, RunsAsExpected) { runCase(GetParam(), {}, ""); }

// The glTF file comes beside the VRML file and changes nothing the case
// expects: the same VRML bytes, console bytes and interchange file.
TEST_P(Case, RunsAsExpectedWithGltf) {
  if (!ZAF_HAS_GLTF) GTEST_SKIP() << "built without the glTF output";
  const fs::path args = fs::path(ZAF_CASES) / GetParam() / "args";
  if (fs::exists(args) && readFile(args).find("--gltf") != std::string::npos)
    GTEST_SKIP() << "the case asks for its own glTF file";
  // A case whose scene goes to a device names its glTF file beside it, in
  // /dev, where only root may create a file.
  if (fs::exists(args) && readFile(args).find("/dev/") != std::string::npos &&
      access("/dev", W_OK) != 0)
    GTEST_SKIP() << "the glTF file would go into /dev, which takes no new file from this user";
  runCase(GetParam(), {"--gltf"}, "_gltf");
}

// The loop finder's plain twin finds the same faces: every byte the case
// expects stays as it is.
TEST_P(Case, RunsAsExpectedWithThePlainLoopFinder) {
  converterBinary = ZAF_PLAIN_BINARY;
  recordingRuns = false;
  runCase(GetParam(), {}, "_plain");
  converterBinary = ZAF_BINARY;
  recordingRuns = true;
}

INSTANTIATE_TEST_SUITE_P(Cases, Case, testing::ValuesIn(caseNames()),
                         [](const testing::TestParamInfo<std::string>& param) {
                           return param.param;
                         });

}  // namespace
