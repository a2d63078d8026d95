// End-to-end runs with --html: the page comes beside the VRML file, named like
// it or as asked, changes nothing else, embeds the very glTF file that --gltf
// writes, tells the counts that the VRML statistics give, and a page that
// cannot be written ends the run as a failed VRML write.
#include <gtest/gtest.h>

#include <cctype>
#include <cstring>

#include "e2e_run.h"
#include "gltf/gltf.h"

namespace {

using namespace e2e;

struct Work {
  fs::path scratch, dir;
  explicit Work(const std::string& name) {
    scratch = fs::temp_directory_path() / ("zaf_html_" + name + "_" + std::to_string(getpid()));
    fs::remove_all(scratch);
    dir = scratch / "work";
    fs::create_directories(dir);
    fs::copy(fs::path(ZAF_EXAMPLES) / "house", dir, fs::copy_options::recursive);
  }
  ~Work() {
    if (!testing::Test::HasFailure()) fs::remove_all(scratch);
  }
  int run(const std::vector<std::string>& args, const std::string& console) {
    return runConverterIn(dir, args, scratch / console);
  }
};

// The text between the element's start tag and its end.
std::string elementText(const std::string& page, const std::string& id) {
  const std::string start = "id=\"" + id + "\">";
  size_t from = page.find(start);
  if (from == std::string::npos) return "";
  from += start.size();
  return page.substr(from, page.find("</script>", from) - from);
}

std::string fromBase64(const std::string& text) {
  std::string out;
  unsigned value = 0;
  int bits = 0;
  for (char c : text) {
    const char* digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    const char* p = c != 0 ? strchr(digits, c) : nullptr;
    if (p == nullptr) continue;
    value = value << 6 | unsigned(p - digits);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out += char((value >> bits) & 0xff);
    }
  }
  return out;
}

// A count of the VRML file's statistics comment: the number after the tab
// that follows the line's label.
std::string statistic(const std::string& vrml, const std::string& label) {
  size_t at = vrml.find("# " + label);
  if (at == std::string::npos) return "?";
  at = vrml.find('\t', at);
  while (at < vrml.size() && (vrml[at] == '\t' || vrml[at] == ' ')) ++at;
  size_t end = at;
  while (end < vrml.size() && isdigit(static_cast<unsigned char>(vrml[end]))) ++end;
  return end > at ? vrml.substr(at, end - at) : "?";
}

// The version text of the VRML file's second line.
std::string versionOf(const std::string& vrml) {
  const std::string start = "#written by zaf_vrml ver ";
  size_t at = vrml.find(start);
  if (at == std::string::npos) return "?";
  at += start.size();
  return vrml.substr(at, vrml.find(' ', at) - at);
}

// How often the VRML file holds the text.
int linesWith(const std::string& vrml, const std::string& text) {
  int count = 0;
  for (size_t at = vrml.find(text); at != std::string::npos; at = vrml.find(text, at + 1)) ++count;
  return count;
}

// Digits from at, and where they end; at itself when there are none.
size_t afterDigits(const std::string& line, size_t at) {
  while (at < line.size() && line[at] >= '0' && line[at] <= '9') ++at;
  return at;
}

// Whether the line is an index line of a line set: two points and the end
// mark, "\t\t\t%d, %d, -1,", with the CR of a CR LF line end.
bool isLineSetIndexLine(std::string line) {
  if (!line.empty() && line.back() == '\r') line.pop_back();
  if (line.compare(0, 3, "\t\t\t") != 0) return false;
  size_t at = 3;
  for (int point = 0; point < 2; ++point) {
    size_t end = afterDigits(line, at);
    if (end == at || line.compare(end, 2, ", ") != 0) return false;
    at = end + 2;
  }
  return line.compare(at, std::string::npos, "-1,") == 0;
}

// How many index lines of line sets the VRML file holds.
int lineSetLines(const std::string& vrml) {
  int count = 0;
  size_t start = 0;
  while (start < vrml.size()) {
    size_t end = vrml.find('\n', start);
    if (end == std::string::npos) end = vrml.size();
    if (isLineSetIndexLine(vrml.substr(start, end - start))) ++count;
    start = end + 1;
  }
  return count;
}

TEST(HtmlEndToEnd, ThePageComesBesideAndChangesNothingElse) {
  Work plain("plain"), page("page");
  ASSERT_EQ(plain.run({}, "console"), 0);
  ASSERT_EQ(page.run({"--html", "--gltf"}, "console"), 0);
  expectSame("console", readFile(plain.scratch / "console"), readFile(page.scratch / "console"));
  expectSame("zaf_vrml.wrl", readFile(plain.dir / "zaf_vrml.wrl"),
             readFile(page.dir / "zaf_vrml.wrl"));
  EXPECT_EQ(readFile(page.dir / "jwc_temp.txt"), "dummy");

  const std::string html = readFile(page.dir / "zaf_vrml.html");
  // The house's page stays light.
  EXPECT_LT(html.size(), 2u * 1000 * 1000);
  EXPECT_EQ(fromBase64(elementText(html, "scene-glb")),
            compressedGlb(readFile(page.dir / "zaf_vrml.glb")))
      << "the page embeds the compressed form of the glTF file's bytes";

  // The counts and the version that the VRML file states.
  const std::string vrml = readFile(page.dir / "zaf_vrml.wrl");
  const std::string facts = "{\"title\":\"zaf_vrml\",\"version\":\"" + versionOf(vrml) +
                            "\",\"counts\":{\"lines\":" + statistic(vrml, toShiftJis("直線")) +
                            ",\"faces\":" + statistic(vrml, toShiftJis("登録面")) +
                            ",\"texts\":" + statistic(vrml, toShiftJis("文字 /MAX")) +
                            ",\"lights\":" + statistic(vrml, toShiftJis("   光源")) + "}";
  // What the scene shows, as the VRML file's nodes count it: a face set for
  // every wall or face, a node for every round solid, light and text, and an
  // index line for every line.
  const std::string shown =
      ",\"shown\":{\"faces\":" + std::to_string(linesWith(vrml, "\tIndexedFaceSet {")) +
      ",\"solids\":" +
      std::to_string(linesWith(vrml, "\tSphere {") + linesWith(vrml, "\tCylinder {") +
                     linesWith(vrml, "\tCone {")) +
      ",\"lines\":" + std::to_string(lineSetLines(vrml)) +
      ",\"labels\":" + std::to_string(linesWith(vrml, "\tAsciiText {")) + ",\"lights\":" +
      std::to_string(linesWith(vrml, "\tPointLight {") + linesWith(vrml, "\tSpotLight {") +
                     linesWith(vrml, "\tDirectionalLight {")) +
      "}}";
  EXPECT_EQ(elementText(html, "scene-facts"), facts + shown);
}

TEST(HtmlEndToEnd, AMissingTextureIsToldOnceForTheGltfFileAndThePage) {
  Work page("texture");
  fs::remove(page.dir / "brick.png");
  ASSERT_EQ(runConverterIn(page.dir, {"--html", "--gltf"}, page.scratch / "console", nullptr, 30,
                           page.scratch / "stderr"),
            0);
  EXPECT_EQ(readFile(page.scratch / "stderr"),
            "zaf_vrml: brick.png: No such file or directory; its surfaces are shown untextured\n");
}

TEST(HtmlEndToEnd, PageNames) {
  struct Row {
    std::vector<std::string> args;
    const char* page;
    const char* absent;
  };
  const Row rows[] = {
      {{"/Fhouse.wrl", "--html"}, "house.html", "zaf_vrml.html"},
      {{"--html=walk.htm"}, "walk.htm", "zaf_vrml.html"},
      {{"--html=walk.htm", "/Fhouse.wrl"}, "walk.htm", "house.html"},
  };
  int n = 0;
  for (const Row& row : rows) {
    Work work("name" + std::to_string(n++));
    ASSERT_EQ(work.run(row.args, "console"), 0);
    const std::string html = readFile(work.dir / row.page);
    EXPECT_EQ(html.rfind("<!DOCTYPE html>", 0), 0u) << row.page;
    EXPECT_FALSE(fs::exists(work.dir / row.absent)) << row.absent;
  }
}

TEST(HtmlEndToEnd, APageThatCannotBeWrittenIsAFailedWrite) {
  Work plain("failed_plain"), failed("failed");
  ASSERT_EQ(plain.run({}, "console"), 0);
  const std::string original = readFile(failed.dir / "jwc_temp.txt");
  EXPECT_EQ(failed.run({"--html=/dev/full"}, "console"), 1);
  EXPECT_EQ(readFile(failed.dir / "jwc_temp.txt"), original) << "the host's file is kept";
  const std::string console = readFile(failed.scratch / "console");
  const std::string message =
      "\x1b[05;22H  " + toShiftJis("データを書き込めません ファイル名を確かめてください");
  EXPECT_NE(console.find(message), std::string::npos) << shown(console);
  // The completion message is the last thing a complete run shows; this run has none.
  const std::string complete = readFile(plain.scratch / "console");
  EXPECT_EQ(console.find(complete.substr(complete.rfind("\x1b["))), std::string::npos);
}

}  // namespace

namespace {

TEST(HtmlEndToEnd, ThePageNeverTakesTheNameOfAnInputOrTheScene) {
  struct Row {
    const char* option;
    int status;  // 2: a usage error, refused before anything is read
  };
  const Row rows[] = {{"--html=jwc_temp.txt", 1},
                      {"--html=zaf_vrml.cfg", 1},
                      {"--html=zaf_vrml.wrl", 1},
                      {"--html=", 2}};
  for (const auto& [option, status] : rows) {
    Work work(std::string("refused") + std::to_string(strlen(option)));
    const std::string interchange = readFile(work.dir / "jwc_temp.txt");
    const std::string configuration = readFile(work.dir / "zaf_vrml.cfg");
    EXPECT_EQ(work.run({option}, "console"), status) << option;
    EXPECT_EQ(readFile(work.dir / "jwc_temp.txt"), interchange) << option;
    EXPECT_EQ(readFile(work.dir / "zaf_vrml.cfg"), configuration) << option;
  }
}

}  // namespace
