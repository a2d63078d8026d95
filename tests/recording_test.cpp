// Every example and every end-to-end case that completes, converted in this
// process with a recording sink beside the VRML writer: what the recording
// heard agrees with the VRML file it was written beside and with the
// statistics that file reports.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "fixture.h"

namespace {

namespace fs = std::filesystem;

std::string readAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

size_t occurrences(const std::string& text, const std::string& part) {
  size_t count = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

// A folder to convert: its input files and its arguments.
struct Conversion {
  std::string name;
  fs::path inputs;
  fs::path args;  // one argument a line; may be absent
};

std::vector<Conversion> conversions() {
  std::vector<Conversion> all;
  for (const auto& entry : fs::directory_iterator(ZAF_CASES)) {
    const fs::path folder = entry.path();
    // A fatal error ends the process, so only the runs that complete are taken.
    if (!entry.is_directory() || readAll(folder / "status").rfind("0", 0) != 0) continue;
    all.push_back({"case_" + folder.filename().string(), folder / "input", folder / "args"});
  }
  for (const auto& entry : fs::directory_iterator(ZAF_EXAMPLES))
    if (entry.is_directory())
      all.push_back(
          {"example_" + entry.path().filename().string(), entry.path(), entry.path() / "args"});
  std::sort(all.begin(), all.end(),
            [](const Conversion& a, const Conversion& b) { return a.name < b.name; });
  return all;
}

// The numbers of the statistics comment, in its order: texts, height texts,
// links, keyword uses, characters, circles, lights, lines, points, faces;
// empty when the file has none.
std::vector<long> reportedStatistics(const std::string& wrl) {
  std::vector<long> numbers;
  size_t at = wrl.find(" /MAX ===== ");
  if (at == std::string::npos) return numbers;
  for (int k = 0; k < 10; ++k) {
    at = wrl.find(":\t", at);
    if (at == std::string::npos) break;
    at += 2;
    numbers.push_back(std::stol(wrl.substr(at, 16)));
  }
  return numbers;
}

// The index lines of line sets: two points of the point list and the end mark.
size_t lineIndexLines(const std::string& wrl) {
  size_t count = 0;
  std::istringstream in(wrl);
  // A CR ends every line, whether the line end is CR LF or CR alone.
  for (std::string line; std::getline(in, line, '\r');) {
    if (!line.empty() && line[0] == '\n') line.erase(0, 1);
    int first = 0, second = 0, end = 0;
    if (line.rfind("\t\t\t", 0) == 0 &&
        sscanf(line.c_str(), "\t\t\t%d, %d, -1,%n", &first, &second, &end) == 2 &&
        end == static_cast<int>(line.size()))
      ++count;
  }
  return count;
}

// A failing conversion is named by its name, not by its bytes.
void PrintTo(const Conversion& c, std::ostream* out) { *out << c.name; }

class Recorded : public testing::TestWithParam<Conversion> {};

TEST_P(Recorded, AgreesWithTheFileAndItsStatistics) {
  const Conversion& c = GetParam();
  const fs::path work =
      fs::temp_directory_path() / ("zaf_recorded_" + c.name + "_" + std::to_string(getpid()));
  fs::remove_all(work);
  fs::create_directories(work);
  fs::copy(c.inputs, work, fs::copy_options::recursive);
  // An example's folder also holds its arguments and the scene it gave.
  for (const auto& entry : fs::directory_iterator(work))
    if (entry.path().extension() == ".wrl" || entry.path().filename() == "args")
      fs::remove(entry.path());
  std::vector<std::string> args{"zaf_vrml"};
  if (fs::exists(c.args)) {
    std::istringstream lines(readAll(c.args));
    for (std::string a; std::getline(lines, a);) {
      if (!a.empty() && a.back() == '\r') a.pop_back();
      if (!a.empty()) args.push_back(a);
    }
  }
  std::vector<const char*> argv;
  for (const std::string& a : args) argv.push_back(a.c_str());

  auto run = freshRun();
  Recording recording;
  listen(*run, recording);
  fclose(run->writer.out);
  run->writer.out = nullptr;
  const fs::path before = fs::current_path();
  fs::current_path(work);
  int status = runConverter(*run, static_cast<int>(argv.size()), argv.data());
  fs::current_path(before);
  ASSERT_EQ(status, 0);

  // The scene file: with /F given twice, the first name is left empty.
  std::string wrl;
  for (const auto& entry : fs::recursive_directory_iterator(work))
    if (entry.path().extension() == ".wrl" && fs::file_size(entry.path()) > wrl.size())
      wrl = readAll(entry.path());
  ASSERT_FALSE(wrl.empty());
  const DrawingStore& d = run->drawing;
  const SceneStatistics& s = recording.statistics;
  ASSERT_TRUE(recording.started && recording.finished);

  // Each record became its node.
  EXPECT_EQ(occurrences(wrl, "\tIndexedFaceSet {"), recording.faces.size());
  EXPECT_EQ(occurrences(wrl, "\t\tSphere {") + occurrences(wrl, "\t\tCylinder {") +
                occurrences(wrl, "\t\tCone {"),
            recording.primitives.size());
  EXPECT_EQ(occurrences(wrl, "Light {"), recording.lights.size());
  EXPECT_EQ(occurrences(wrl, "\t\tAsciiText {"), recording.texts.size());
  EXPECT_EQ(lineIndexLines(wrl), size_t(recording.lines));
  EXPECT_EQ(occurrences(wrl, "\tMaterial {"), recording.materials.size());

  // What was heard agrees with the counts: every light and every linked shape
  // is counted; every text is shown, a height text or a keyword; every line
  // that no face shows is in a line set or a ribbon.
  EXPECT_EQ(int(recording.lights.size()), s.lights);
  EXPECT_EQ(recording.linkedShapes, s.anchors);
  int heights = 0, keywords = 0, shownLines = 0;
  for (int i = 0; i < d.texts.count; ++i) {
    heights += d.texts.record[i].kind == '2';
    keywords += d.texts.record[i].kind == 'w';
  }
  EXPECT_EQ(s.heightTexts, heights);
  EXPECT_EQ(int(recording.texts.size()) + heights + keywords, s.texts);
  for (int i = 0; i < d.lines.count; ++i)
    shownLines += d.lines.lineType[i] != 9 && d.lines.edgeUse[i] == 0;
  EXPECT_EQ(recording.lines + recording.ribbonFaces, shownLines);
  EXPECT_EQ(s.lines, d.lines.count);
  EXPECT_LE(s.faces, int(recording.faces.size()));

  // The statistics the file reports are the ones the sinks were handed.
  std::vector<long> reported = reportedStatistics(wrl);
  if (d.settings.noSjis) {
    EXPECT_TRUE(reported.empty());
  } else {
    const std::vector<long> handed{s.texts,   s.heightTexts, s.anchors, s.keywordUses, s.characters,
                                   s.circles, s.lights,      s.lines,   s.points,      s.faces};
    EXPECT_EQ(reported, handed);
  }
  if (!HasFailure()) fs::remove_all(work);
}

INSTANTIATE_TEST_SUITE_P(Conversions, Recorded, testing::ValuesIn(conversions()),
                         [](const testing::TestParamInfo<Conversion>& param) {
                           return param.param.name;
                         });

}  // namespace

namespace {

TEST(Sinks, EverySinkHearsEveryRecordUntilThereIsNoRoom) {
  auto run = freshRun();  // the VRML writer is the first sink
  Recording first, second;
  EXPECT_TRUE(addSink(run->scene.sinks, recordingSink(first)));
  EXPECT_TRUE(addSink(run->scene.sinks, recordingSink(second)));
  Recording spare;
  EXPECT_TRUE(addSink(run->scene.sinks, recordingSink(spare)));
  EXPECT_FALSE(addSink(run->scene.sinks, recordingSink(spare)));
  EXPECT_EQ(run->scene.sinks.count, SinkRoom);

  // A wall from (1, 1) to (5, 1), 0 to 2.5 high, and a text beside it.
  addLine(*run, 1, 1, 5, 1);
  addText(*run, '2', 1, 1, "0,2.5");
  addText(*run, '2', 5, 1, "0,2.5");
  addText(*run, 'h', 3, 3, "wall");
  run->drawing.header.fontColour[0] = 1;  // the wall's colour
  run->drawing.extents.tolerance = 0.00001f;
  buildWalls(*run);
  buildTexts(*run);
  for (const Recording* r : {&first, &second}) {
    ASSERT_EQ(r->faces.size(), 1u);
    EXPECT_EQ(r->faces[0].count, 4);
    EXPECT_EQ(r->faces[0].vertex[2].z, 2.500025f);  // a top is kept apart from its bottom
    EXPECT_EQ(r->materials.size(), 1u);             // the text takes the wall's material
    ASSERT_EQ(r->texts.size(), 1u);
    EXPECT_EQ(r->texts[0].bytes, "wall");
  }
  EXPECT_EQ(run->drawing.stats.heightTexts, 2);
}

}  // namespace
