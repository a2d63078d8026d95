// Hostile input, end to end: interchange files, configuration files and
// arguments that a host program, a hand edit or a damaged copy could hand over,
// each run by the built converter in a fresh temporary directory, with the
// outcome the user must see. Cases kept as folders under tests/cases are not
// repeated here: interchange_empty, interchange_missing,
// interchange_upper_case_signature, interchange_points_only, option_f_empty and
// write_fails (the output going to /dev/full).
#include <gtest/gtest.h>
#include <sys/prctl.h>
#include <sys/stat.h>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "e2e_run.h"
#include "scene_check.h"

namespace {

using namespace e2e;
using namespace std::string_literals;

// Console texts, in the text form of tests/cases/README.md (\e is ESC; the
// console writes no line ends).
const std::string Fatal1 = "\\e[05;22H  データを書き込めません ファイル名を確かめてください";
const std::string Fatal3 = "\\e[05;22H  JWC_TEMP.TXTを読めません";
const std::string LineWarning = "\\e[3;22H［警告］ 線の数が 6000 以上あります";
const std::string FaceWarning = "\\e[4;22H［警告］ 面の数が 4000 以上あります";
const std::string EdgeWarning = "\\e[5;22H［警告］ 辺の数が 100 以上の面があります";
const std::string TextWarning = "\\e[6;22H［警告］ 文字(高さ)の数が 3000 以上あります";
const std::string SearchWarning = "\\e[7;22H［警告］ 面の探索を途中で打ち切りました";
const std::string AnyWarning = "［警告］";

// The status line as it stands after reading, ending with the line count.
std::string statusLine(int texts, int circles, int lines) {
  return "\\e[33m\\e[1;1H【ZAF_VRML ver1.34】   \\e[33m\\e[1;20H文字:" + std::to_string(texts) +
         "/3000       \\e[33m\\e[1;36H円:" + std::to_string(circles) +
         "/500         \\e[33m\\e[1;48H直線:    /6000       \\e[33m\\e[1;64HG:   L:        %" +
         "\\e[1;53H" + std::to_string(lines);
}

// Clearing the screen and naming the file that was created.
std::string completion(const std::string& name) {
  return "\\e[2J\\e[37m\\e[02;17HVRMLfile【" + name + "】を作成しました";
}

// Blanking the top row, the warnings in red, and the completion message.
std::string endOfRun(const std::string& warnings, const std::string& name = "zaf_vrml.wrl") {
  return "\\e[33m\\e[1;58H" + std::string(21, ' ') + "\\e[31m" + warnings + completion(name);
}

// The whole console of a complete run over group 0, layer 0 alone, when no
// loop finder progress is shown (fewer than 3 lines) and no line is appended.
std::string plainRun(int texts, int circles, int lines, const std::string& warnings = "") {
  return statusLine(texts, circles, lines) + "\\e[1;66H0\\e[1;71H0" + endOfRun(warnings);
}

// A line of a written AsciiText node: the string as it must stand in the file.
std::string stringLine(const std::string& quoted) {
  return "\t\t\tstring \"" + toShiftJis(quoted) + "\" \r\n";
}

// A line of the statistics comment: label (UTF-8), then the values after the tab.
std::string statistic(const std::string& label, const std::string& values) {
  return toShiftJis("# " + label) + ":\t" + values + "\r\n";
}

std::string number(double value) { return std::to_string(static_cast<long>(std::lround(value))); }

// Pseudo-random records, the same in every run: record letters followed by
// random bytes (NUL, CR and bytes above 0x7F included) without any digit, so
// that no number, and so no element, can come of them; but names, groups and
// layers (hexadecimal letters) can.
std::string junkRecords(int count) {
  static const char* starts[] = {"lgn", "lyn", "lg", "ly", "lc", "c", "ci", "h", " ", "p", "#", ""};
  uint32_t state = 12345;
  auto next = [&state] {
    state = state * 1103515245u + 12345u;
    return static_cast<int>(state >> 16);
  };
  std::string out;
  for (int k = 0; k < count; ++k) {
    out += starts[next() % 12];
    for (int n = next() % 300; n > 0; --n) {
      char c = static_cast<char>(next());
      out += (c >= '0' && c <= '9') || c == '\n' ? 'x' : c;
    }
    out += '\n';
  }
  return out;
}

// A closed outline of n solid lines around a circle of 100 m, corners rounded
// to whole millimetres.
std::string outline(int n) {
  std::string out = "hq\nlg0\nly0\nlt1\nlc1\n";
  auto corner = [n](int k, int axis) {
    double angle = 2.0 * 3.141592653589793 * k / n;
    return number(200000.0 + 100000.0 * (axis == 0 ? std::cos(angle) : std::sin(angle)));
  };
  for (int k = 0; k < n; ++k) {
    for (const std::string& value :
         {corner(k, 0), corner(k, 1), corner(k + 1, 0), corner(k + 1, 1)})
      out.append(" ").append(value);
    out += '\n';
  }
  return out;
}

// 6000 separate short lines; the first one has a height text at both ends, so
// its wall asks for a top edge when the LineTable is already full.
std::string sixThousandLines() {
  std::string out = "hq\nlt1\nlc1\n";
  for (int k = 0; k < 6000; ++k) {
    std::string y = std::to_string(1000 + 100 * k);
    out += " 1000 " + y + " 1050 " + y + "\n";
  }
  return out + "c2 1000 1000 1 0 \"0,3\nc2 1050 1000 1 0 \"0,3\n";
}

// 36 arcs of radius 0 from 0 to 357 degrees with step 3, each in a layer of
// its own: 119 side faces each, every one a new face for the registry, and only
// one appended line (the bottom edge) per face, so the registry fills up long
// before the LineTable.
std::string registryFiller() {
  std::string out = "hq\nlt1\nlc1\n";
  static const char* hex = "0123456789abcdef";
  for (int c = 0; c < 36; ++c) {
    std::string x = std::to_string(1000 + 1000 * c);
    out += std::string("lg") + hex[c / 16] + "\nly" + hex[c % 16] + "\n";
    out += "ci " + x + " 1000 0 0 357\nc2 " + x + " 1000 1 0 \"0,3,3\n";
  }
  return out;
}

// 124 texts of 240 characters, then one that fills a whole piece of the line,
// then one that comes after the buffer's limit.
std::string fullCharacterBuffer() {
  std::string out = "hq\n";
  for (int k = 0; k < 124; ++k) out += "ch 0 0 1 0 \"" + std::string(240, 'a') + "\n";
  out += "ch 0 0 1 0 \"" + std::string(300, 'b') + "\n";
  return out + "cn3\nch 0 0 1 0 \"c\n";
}

std::string configurationRecords() {
  std::string out;
  for (int k = 0; k < 99; ++k) out += "/n" + std::to_string(k) + ",0,0,0\n";
  return out + "/last,0,1,0\n/late,1,0,0\n";
}

struct Row {
  const char* name;
  std::string input;  // bytes of jwc_temp.txt
  std::vector<std::string> args = {};
  std::string config = {};  // bytes of zaf_vrml.cfg, none when empty
  int status = 0;
  std::string errors = {};                 // standard error, exactly
  std::string console = {};                // the whole console (text form), when set
  std::vector<std::string> shows = {};     // console parts that must appear (text form)
  std::vector<std::string> hides = {};     // console parts that must not appear
  std::vector<std::string> wrlHas = {};    // bytes the output file must hold
  std::vector<std::string> wrlLacks = {};  // bytes it must not hold
  std::vector<std::pair<std::string, int>> wrlCounts = {};  // bytes and how often they stand
  std::string output = "zaf_vrml.wrl";                      // the file a complete run writes
  bool readOnlyInterchange = false;  // jwc_temp.txt made read-only before the run
  bool viewer = true;                // the VRML file goes to the viewer check
  unsigned seconds = 30;             // the run counts as a hang after this
  // The loop finder's plain twin gives the same bytes: not where the budget
  // runs out (it has none), nor where its plain scans take minutes.
  bool plainTwin = true;
};

// A failing row is named by its name, not by its bytes.
void PrintTo(const Row& row, std::ostream* out) { *out << row.name; }

std::vector<Row> rows() {
  const std::string oneCircle = "hq\nci 0 0 1000\n";
  const std::string fileNameOf119 = std::string(115, 'a') + ".wrl";
  std::vector<Row> r;

  // The signature: the file must begin with the two bytes "hq".
  r.push_back({.name = "no_signature_line",
               .input = "ci 0 0 1000\nhq\nci 0 0 1000\n",
               .status = 1,
               .errors = "zaf_vrml: jwc_temp.txt: does not begin with an 'hq' record\n",
               .console = Fatal3});
  r.push_back({.name = "blank_before_signature",
               .input = " hq\nci 0 0 1000\n",
               .status = 1,
               .errors = "zaf_vrml: jwc_temp.txt: does not begin with an 'hq' record\n",
               .console = Fatal3});
  r.push_back({.name = "signature_cut_by_a_line_end",
               .input = "h\nq\nci 0 0 1000\n",
               .status = 1,
               .errors = "zaf_vrml: jwc_temp.txt: does not begin with an 'hq' record\n",
               .console = Fatal3});
  r.push_back({.name = "signature_alone",
               .input = "hq",
               .status = 1,
               .errors = "zaf_vrml: jwc_temp.txt: holds no line, circle or text\n",
               .console = Fatal3});
  r.push_back({.name = "record_on_the_signature_line",
               .input = "hqci 0 0 1000\n",
               .console = plainRun(0, 1, 0)});

  // Binary bytes.
  r.push_back({.name = "binary_without_signature",
               .input = "\x7f"
                        "ELF\x02\x01\x01\0\0\0\0hq\nci 0 0 1000\n"s,
               .status = 1,
               .errors = "zaf_vrml: jwc_temp.txt: does not begin with an 'hq' record\n",
               .console = Fatal3});
  r.push_back({.name = "nul_before_signature",
               .input = "\0hq\nci 0 0 1000\n"s,
               .status = 1,
               .errors = "zaf_vrml: jwc_temp.txt: does not begin with an 'hq' record\n",
               .console = Fatal3});
  // A NUL byte ends what its line holds; control bytes, Ctrl-Z and bytes above
  // 0x7F begin no record; attribute records without a number change nothing.
  r.push_back({.name = "nul_and_control_bytes_after_signature",
               .input = "hq\r\n"
                        "\0ci 0 0 5000\r\n"
                        "ci 0 0 1000\0ci 5000 0 1000\r\n"
                        "c\0 1 2 3 4 \"x\r\n"
                        "\x1a\r\n"
                        "\x01\x02\xff\xfe\x80junk\r\n"
                        " \xff\xfe\r\n"
                        "lg\xff\r\nly\x80\r\nlc\xfe\r\nlt\x01\r\n"
                        "lyn\0abc\r\n"
                        "\x1a"s,
               .console = plainRun(0, 1, 0)});
  // 2000 records of junk make no number, so only the circle at the end is an
  // element, in whatever group and layer the junk selected.
  r.push_back({.name = "junk_records_after_signature",
               .input = "hq\n" + junkRecords(2000) + "ci 0 0 1000\n",
               .shows = {statusLine(0, 1, 0), endOfRun("")},
               .hides = {AnyWarning},
               .wrlHas = {statistic("円柱,球(光) /MAX  ", "    1 /  500 (0.00)")}});

  // Line ends: only CR LF and LF end a line; a lone CR is an ordinary byte
  // (and a blank between numbers).
  r.push_back({.name = "cr_only_line_ends",
               .input = "hq\rci 0 0 1000\rci 2000 0 1000\r",
               .status = 1,
               .errors = "zaf_vrml: jwc_temp.txt: holds no line, circle or text\n",
               .console = Fatal3});
  r.push_back({.name = "lone_cr_inside_records",
               .input = "hq\r\nci 0 0 1000\rci 2000 0 1000\r\nch 0 0 1 0 \"ab\rcd\r\n",
               .console = plainRun(1, 1, 0),
               .wrlHas = {"\t\t\tstring \"ab\rcd\" \r\n",
                          statistic("円柱,球(光) /MAX  ", "    1 /  500 (0.00)"),
                          statistic("文字buffer /MAX   ", "    6 /30000 (0.00)")}});

  // Lines longer than the 254 characters read at a time: every piece is a
  // line of its own, so a record can hide at the start of a later piece.
  r.push_back({.name = "lines_longer_than_a_piece",
               .input = "hq\n#" + std::string(253, 'x') + "ci 0 0 1000\n" + std::string(254, ' ') +
                        " 0 0 1000 1000\nch 0 0 1 0 \"" + std::string(1000, 'a') + "\n" +
                        std::string(1 << 20, 'x') + "\n",
               .console = plainRun(1, 1, 1),
               .wrlHas = {stringLine(std::string(241, 'a')),
                          statistic("文字buffer /MAX   ", "  242 /30000 (0.01)"),
                          statistic("円柱,球(光) /MAX  ", "    1 /  500 (0.00)"),
                          statistic("直線 /MAX         ", "    1 / 6000 (0.00)")}});

  // inf, nan, hexadecimal reals and reals beyond single precision are no
  // numbers: a record left with too few numbers is dropped whole.
  r.push_back({.name = "numbers_that_are_no_numbers",
               .input = "hq\nhs inf 100\nlcnan\n"
                        " inf 0 1000 0\n 0 0 nan 0\n 0x1p3 0 1000 0\n 1e999 0 1000 0\n"
                        " 0 0 1000 1e39\n"
                        "ci 0 0 inf\nci 0 0 1e999\nci 0x1p3 0 1000\nci nan 0 1000\n"
                        "ci 0 0 1000 nan\n"
                        "ch inf 0 1 0 \"a\nch 0 0 1 0x1p3 \"b\nch 0 0 1 1e999 \"c\n"
                        "ch 0 0 nan 0 \"d\n"
                        "pt inf 0\npt 0 1e999\npt 0x1p3 0\n",
               .console = plainRun(0, 1, 0),
               .wrlHas = {statistic("点 /MAX           ", "    0 /  100 (0.00)")}});

  // Magnitudes far beyond any drawing are no numbers, as an overflow is, and
  // tiny ones read as 0: the line from 0 to 2e9 and the 1e30 line are left
  // out, the line ending at y 1e-12 is kept, and the circle keeps the values
  // before its 3e38 flattening. Nothing in the file becomes infinite.
  r.push_back({.name = "magnitudes_beyond_the_drawing_range",
               .input = "hq\n 0 0 2e9 0\n 1e30 0 0 0\n 0 0 1000 1e-12\n"
                        "ci 0 0 1000 0 360 3e38\npt 3e38 0\n",
               .console = plainRun(0, 1, 1),
               .wrlHas = {statistic("直線 /MAX         ", "    1 / 6000 (0.00)"),
                          statistic("円柱,球(光) /MAX  ", "    1 /  500 (0.00)"),
                          statistic("点 /MAX           ", "    0 /  100 (0.00)")}});

  // A negative radius or flattening draws the same circle, so a primitive's
  // own radius is its magnitude (a reader takes no negative one), while its
  // scale factors keep the signed radii. Each circle stands alone at
  // (12 m, 0), which the centring moves to the origin. Without a height text
  // it is a disc from 0 to (r + r2) / 1000, turned over when that is below 0;
  // with one, from 0 to 3.000025, centred at 1.500013.
  {
    const std::string tilt = "\t\t\tRotation { rotation 1 0 0 1.570796 }\r\n";
    const std::string flip = "\t\t\tRotation { rotation 1 0 0 3.141592 }\r\n";
    const std::string cylinder = "\tSwitch { DEF CYL0 Separator {\r\n" + tilt;
    const std::string sphere = "\t\tSphere {\r\n\t\t\tradius 0.500000\r\n\t\t} } }\r\n";
    const std::string cone = cylinder +
                             "\t\tCone {\r\n\t\t\tparts ALL \r\n"
                             "\t\t\tbottomRadius 0.500000 \r\n\t\t\theight 3.000025 \r\n";
    auto tube = [](const std::string& height) {
      return "\t\tCylinder {\r\n\t\t\tparts ALL \r\n\t\t\tradius 0.500000 \r\n\t\t\theight " +
             height + " \r\n";
    };
    auto placed = [](const std::string& z, const std::string& scale) {
      return "\t\t\ttranslation\t0.000000 0.000000 " + z + "\r\n\t\t\tscaleFactor " + scale +
             "\r\n";
    };
    struct Signed {
      const char* name;
      const char* circle;   // x y radius start end flattening, in drawing units
      const char* heights;  // the height text on its centre, none when empty
      std::string definition, placement;
    } circles[] = {
        // r -0.5, r2 -0.5: the disc reaches down to -0.001.
        {"negative_radius_on_a_cylinder", "12000 0 -500", "", cylinder + flip + tube("0.001000"),
         placed("-0.000500", "1.000000 1.000000 1.000000")},
        // r 0.5, r2 -0.25: up to 0.00025.
        {"negative_flattening_on_a_cylinder", "12000 0 500 0 0 -0.5", "",
         cylinder + tube("0.000250"), placed("0.000125", "1.000000 -0.500000 1.000000")},
        // r -0.5, r2 1: up to 0.0005.
        {"negative_radius_and_flattening_on_a_cylinder", "12000 0 -500 0 0 -2", "",
         cylinder + tube("0.000500"), placed("0.000250", "1.000000 -2.000000 1.000000")},
        {"negative_radius_on_a_cone", "12000 0 -500", "0,3,30,0,0,0,0", cone,
         placed("1.500013", "1.000000 1.000000 1.000000")},
        {"negative_flattening_on_a_cone", "12000 0 500 0 0 -0.5", "0,3,30,0,0,0,0", cone,
         placed("1.500013", "1.000000 -0.500000 1.000000")},
        {"negative_radius_and_flattening_on_a_cone", "12000 0 -500 0 0 -2", "0,3,30,0,0,0,0", cone,
         placed("1.500013", "1.000000 -2.000000 1.000000")},
        // The height along z is half the height over the signed radius.
        {"negative_radius_on_a_sphere", "12000 0 -500", "0,3,360", sphere,
         placed("1.500013", "1.000000 1.000000 -3.000025")},
        {"negative_flattening_on_a_sphere", "12000 0 500 0 0 -0.5", "0,3,360", sphere,
         placed("1.500013", "1.000000 -0.500000 3.000025")},
        {"negative_radius_and_flattening_on_a_sphere", "12000 0 -500 0 0 -2", "0,3,360", sphere,
         placed("1.500013", "1.000000 -2.000000 -3.000025")},
    };
    for (const Signed& c : circles) {
      const bool text = c.heights[0] != 0;
      r.push_back({.name = c.name,
                   .input = "hq\nlt1\nci " + std::string(c.circle) + "\n" +
                            (text ? "c2 12000 0 1 0 \"" + std::string(c.heights) + "\n" : ""),
                   .console = plainRun(text ? 1 : 0, 1, 0),
                   .wrlHas = {c.definition, c.placement},
                   .wrlCounts = {{"USE CYL0", c.definition == sphere ? 0 : 1},
                                 {"USE SPH0", c.definition == sphere ? 1 : 0}}});
    }
  }

  // A drawing that fuzzing found: with drawing units and extents of 1e9 the
  // tolerance is 1000, so the endpoints of all the circles' segments meet and
  // the face search would take hours. It stops at its budget, says so, and the
  // run ends with a complete file. (About ten seconds here, three times as
  // long in a build with address checking.)
  r.push_back({.name = "layer_crowded_beyond_the_search_budget",
               .input = readFile(fs::path(ZAF_CASES) / ".." / "hostile" / "crowded_layer.txt"),
               .args = {"/M"},
               .errors = "zaf_vrml: jwc_temp.txt: the face search was cut short: closed outlines "
                         "gave no further faces\n",
               .shows = {SearchWarning},
               .seconds = 240,
               .plainTwin = false});

  // The slowest drawing the long fuzz runs found (also the benchmark's
  // "crowded" drawing): 898 solid lines in one layer, in clusters of up to 120
  // at one point. It ends complete and without the face search's warning.
  r.push_back({.name = "crowded_layer_within_the_search_budget",
               .input = readFile(fs::path(ZAF_CASES) / ".." / ".." / "bench" / "crowded.txt"),
               .errors = "zaf_vrml: jwc_temp.txt: the face registry was full at 4000 faces: "
                         "further faces of closed "
                         "outlines were left out\n",
               .hides = {SearchWarning},
               .seconds = 240,
               .plainTwin = false});

  // Group, layer, colour, line type, font and point numbers out of range:
  // groups and layers outside 0-15 select nothing, the others keep their low byte.
  r.push_back(
      {.name = "attribute_numbers_out_of_range",
       .input = "hq\nlg10\nlg-1\nly1f\nlgfffff\nly-2\nlc300\nlt265\n 0 0 1000 0\n"
                "lt1\nlc-5\n 0 1000 1000 1000\ncn99\nch 0 0 1 0 \"big\n"
                "cn-1\nch 0 500 1 0 \"neg\npn300\npt 0 0\nhcc 99999 3\n",
       .console = plainRun(2, 0, 2),
       .wrlHas = {"Separator {\t\t\t\t \t#Group 0 start\r\n", stringLine("big"), stringLine("neg"),
                  statistic("点 /MAX           ", "    1 /  100 (0.01)")},
       .wrlCounts = {{"#Group", 2}, {"\tFontStyle {", 1}}});

  // Texts that hold double quotes, backslashes and Shift_JIS characters whose
  // second byte is a backslash (表, 十) or a "|" (ポ): every string stays closed.
  r.push_back({.name = "texts_with_quotes_and_backslashes",
               .input = toShiftJis("hq\nch 0 0 1 0 \"say \"hi\"\nch 0 100 1 0 \"ab\\\n"
                                   "ch 0 200 1 0 \"表\nch 0 300 1 0 \"表示\nch 0 400 1 0 \"表\"\n"
                                   "ch 0 500 1 0 \"\\\"\nch 0 600 1 0 \"ポーチ\nch 0 700 1 0 \"\"\n"
                                   "ch 0 800 1 0 \"十\\\nch 0 900 1 0 \"ab|cd\n"),
               .console = plainRun(10, 0, 0),
               .wrlHas = {stringLine(R"(say \"hi\")"), stringLine(R"(ab\\)"), stringLine(R"(表\)"),
                          stringLine("表示"), stringLine(R"(表\\")"), stringLine(R"(\\\")"),
                          stringLine("ポーチ"), stringLine(R"(\")"), stringLine(R"(十\\\)"),
                          stringLine("a")}});

  // A backslash before an ordinary character is written as it stands, the one
  // form of string that the independent reader warns about, so this file is
  // not handed to it.
  r.push_back({.name = "text_with_a_backslash_before_a_letter",
               .input = "hq\nch 0 0 1 0 \"C:\\dir\\\n",
               .console = plainRun(1, 0, 0),
               .wrlHas = {stringLine(R"(C:\dir\\)")},
               .viewer = false});

  // Names longer than their fields keep what fits, whole characters only; a
  // later name record appends to the name as already cut.
  r.push_back({.name = "names_longer_than_their_fields",
               .input = toShiftJis("hq\nlgn" + std::string(40, 'g') +
                                   "\nlynabcdefghij表\nlynXY\n"
                                   " 0 0 1000 0\nly1\nlyn" +
                                   std::string(300, 'n') + "\n 0 1000 1000 1000\n"),
               .console = statusLine(0, 0, 2) + "\\e[1;66H0\\e[1;71H0\\e[1;71H1" + endOfRun(""),
               .wrlHas = {"#layer:0 abcdefghijX\r\n", "#layer:1 nnnnnnnnnnn\r\n"}});

  // Every capacity exceeded.
  r.push_back(
      {.name = "more_lines_than_the_table_holds",
       .input = sixThousandLines(),
       .errors = "zaf_vrml: jwc_temp.txt: 2 lines over the capacity of 6000 were left out\n",
       .shows = {statusLine(2, 0, 5999), endOfRun(LineWarning)},
       .hides = {FaceWarning, EdgeWarning, TextWarning},
       .wrlHas = {statistic("直線 /MAX         ", " 5999 / 6000 (1.00)")}});
  {
    std::string circles = "hq\n";
    for (int k = 0; k < 501; ++k)
      circles += "ci " + std::to_string(1000 + 3000 * k) + " 1000 1000\n";
    r.push_back(
        {.name = "more_circles_than_the_table_holds",
         .input = circles,
         .errors = "zaf_vrml: jwc_temp.txt: 2 circles over the capacity of 500 were left out\n",
         .console = plainRun(0, 499, 0),
         .wrlHas = {statistic("円柱,球(光) /MAX  ", "  499 /  500 (1.00)")}});
  }
  {
    std::string texts = "hq\n";
    for (int k = 0; k < 3001; ++k) texts += "ch " + std::to_string(10 * k) + " 1000 1 0 \"t\n";
    r.push_back(
        {.name = "more_texts_than_the_table_holds",
         .input = texts,
         .errors = "zaf_vrml: jwc_temp.txt: 2 texts over the capacity of 3000 were left out\n",
         .console = plainRun(2999, 0, 0, TextWarning),
         .wrlHas = {statistic("文字 /MAX         ", " 2999 / 3000 (1.00)"),
                    statistic("文字buffer /MAX   ", " 6002 /30000 (0.20)")}});
  }
  {
    std::string points = "hq\npn1\n";
    for (int k = 0; k < 101; ++k) points += "pt " + std::to_string(100 * k) + " 0\n";
    r.push_back(
        {.name = "more_points_than_the_table_holds",
         .input = points + "ci 5000 5000 1000\n",
         .errors = "zaf_vrml: jwc_temp.txt: 2 points over the capacity of 100 were left out\n",
         .console = plainRun(0, 1, 0),
         .wrlHas = {statistic("点 /MAX           ", "   99 /  100 (0.99)")}});
  }
  r.push_back(
      {.name = "character_buffer_filled",
       .input = fullCharacterBuffer(),
       .errors =
           "zaf_vrml: jwc_temp.txt: 1 text over the 30000 bytes of the text buffer was left out\n",
       .console = plainRun(125, 0, 0),
       .wrlHas = {statistic("文字 /MAX         ", "  125 / 3000 (0.04)"),
                  statistic("文字buffer /MAX   ", "30126 /30000 (1.00)"),
                  stringLine(std::string(241, 'b'))},
       .wrlLacks = {stringLine("c")}});
  r.push_back({.name = "more_faces_than_the_registry_holds",
               .input = registryFiller(),
               .errors = "zaf_vrml: jwc_temp.txt: the face registry was full at 4000 faces: "
                         "further faces of closed "
                         "outlines were left out\n",
               .shows = {statusLine(36, 36, 0), FaceWarning + "\\e[2J"},
               .hides = {LineWarning, EdgeWarning, TextWarning},
               .wrlHas = {statistic("登録面 /MAX       ", " 3999 / 4000 (1.00)"),
                          statistic("直線 /MAX         ", " 4284 / 6000 (0.71)")}});
  r.push_back({.name = "outline_of_more_than_99_edges",
               .input = outline(120),
               .errors = "zaf_vrml: jwc_temp.txt: a face of 100 or more edges was traced\n",
               .shows = {statusLine(0, 0, 120), endOfRun(EdgeWarning)},
               .hides = {LineWarning, FaceWarning, TextWarning},
               .wrlHas = {statistic("登録面 /MAX       ", "    1 / 4000 (0.00)")}});
  // Only 149 lines of a seed plane take part; of a closed outline of 200 lines
  // that leaves an open chain, which loses all its lines as loose ends.
  r.push_back({.name = "more_than_149_lines_in_a_seed_plane",
               .input = outline(200),
               .shows = {statusLine(0, 0, 200), endOfRun("")},
               .hides = {AnyWarning},
               .wrlHas = {statistic("登録面 /MAX       ", "    0 / 4000 (0.00)"), "IndexedLineSet"},
               .wrlLacks = {"IndexedFaceSet"}});

  // The configuration file: a record is taken as far as it matches, and only
  // the first 100 records count.
  r.push_back({.name = "configuration_with_malformed_records",
               .input = "hq\nlynwood\n 0 0 1000 0\nly1\nlyntex\n 0 1000 1000 1000\n",
               .config = "# materials\n/wood,0.6 ,0.4,0.2\n/\n/,,,,\n/abc,x,y\n"
                         "/\xff\xfe\0junk\n/"s +
                         std::string(600, 'z') + "\n/tex,1,0,0,0,0," + std::string(100, 't') +
                         ",900,600\nwood,1,1,1\n",
               .console = statusLine(0, 0, 2) + "\\e[1;66H0\\e[1;71H0\\e[1;71H1" + endOfRun(""),
               .wrlHas = {"\t\tdiffuseColor 0.600000 0.500000 0.500000\r\n",
                          "\t\tdiffuseColor 1.000000 0.000000 0.000000\r\n",
                          "\tTexture2 { filename \"" + std::string(30, 't') + "\" }\r\n"}});
  r.push_back({.name = "configuration_with_more_than_100_records",
               .input = "hq\nlynlast\n 0 0 1000 0\nly1\nlynlate\n 0 1000 1000 1000\n",
               .config = configurationRecords(),
               .console = statusLine(0, 0, 2) + "\\e[1;66H0\\e[1;71H0\\e[1;71H1" + endOfRun(""),
               .wrlHas = {"\t\tdiffuseColor 0.000000 1.000000 0.000000\r\n",
                          "\t\tdiffuseColor 0.000000 0.000000 1.000000\r\n"},
               .wrlLacks = {"\t\tdiffuseColor 1.000000 0.000000 0.000000\r\n"}});

  // /F names: too long for the file-name buffer, the longest that fits, a
  // directory, a file in a directory that does not exist.
  r.push_back({.name = "option_f_too_long",
               .input = oneCircle,
               .args = {"/F" + std::string(116, 'a') + ".wrl"},
               .status = 1,
               .errors = "zaf_vrml: " + std::string(116, 'a') + ".wrl: File name too long\n",
               .console = Fatal1});
  r.push_back(
      {.name = "option_f_longest_name",
       .input = oneCircle,
       .args = {"/F" + fileNameOf119},
       .console = statusLine(0, 1, 0) + "\\e[1;66H0\\e[1;71H0" + endOfRun("", fileNameOf119),
       .output = fileNameOf119});
  r.push_back({.name = "option_f_names_a_directory",
               .input = oneCircle,
               .args = {"/F."},
               .status = 1,
               .errors = "zaf_vrml: .: Is a directory\n",
               .console = Fatal1});
  r.push_back({.name = "option_f_in_a_missing_directory",
               .input = oneCircle,
               .args = {"/Fno_such_folder/out.wrl"},
               .status = 1,
               .errors = "zaf_vrml: no_such_folder/out.wrl: No such file or directory\n",
               .console = Fatal1});

  // The final overwrite of the interchange file fails: the VRML file is
  // complete, but nothing is reported as created.
  r.push_back({.name = "interchange_file_read_only",
               .input = oneCircle,
               .status = 1,
               .errors = "zaf_vrml: jwc_temp.txt: Permission denied\n",
               .console = statusLine(0, 1, 0) + "\\e[1;66H0\\e[1;71H0\\e[33m\\e[1;58H" +
                          std::string(21, ' ') + "\\e[31m" + Fatal1,
               .readOnlyInterchange = true});
  return r;
}

// The child's side of a run: standard error into its own file (a sanitizer
// report must not pass unseen), and, for a read-only interchange file, no
// privilege that writes through file permissions.
std::string childErrors;
bool withoutPrivileges = false;

bool prepareChild() {
  if (!freopen(childErrors.c_str(), "wb", stderr)) return false;
  if (withoutPrivileges && geteuid() == 0) {
    // Root writes through every file permission; a root without capabilities
    // (none kept over the exec) does not.
    for (int cap = 0; cap < 64; ++cap) prctl(PR_CAPBSET_DROP, cap, 0, 0, 0);
    if (prctl(PR_CAPBSET_READ, 1 /* CAP_DAC_OVERRIDE */, 0, 0, 0) != 0) return false;
  }
  return true;
}

// Whether a run without privileges really cannot write the file: a child that
// drops them as the converter's run does tries to open it for writing.
bool cannotWrite(const fs::path& file) {
  pid_t child = fork();
  if (child == 0) {
    withoutPrivileges = true;
    childErrors = "/dev/null";
    if (!prepareChild()) _exit(2);
    if (geteuid() == 0) {
      const char* argv[] = {"/bin/sh", "-c",
                            "if (true 3>>\"$0\") 2>/dev/null; then exit 0; fi; exit 1",
                            file.c_str(), nullptr};
      execv("/bin/sh", const_cast<char**>(argv));
      _exit(2);
    }
    FILE* f = fopen(file.c_str(), "ab");
    _exit(f == nullptr ? 1 : 0);
  }
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) != 0 && WEXITSTATUS(status) != 2;
}

// Every VRML file: the header line, strings closed, braces and brackets
// balanced, and no "nan" or "inf" where a number stands, as the fuzz target
// checks it.
void expectSoundVrml(const std::string& name, const std::string& bytes) {
  const char* fault = sceneFault(bytes.data(), bytes.size(), "\r\n");
  EXPECT_EQ(fault, nullptr) << name << ": " << (fault != nullptr ? fault : "");
}

size_t occurrences(const std::string& text, const std::string& part) {
  size_t count = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

class Hostile : public testing::TestWithParam<Row> {};

TEST_P(Hostile, EndsAsTheUserMustSeeIt) {
  const Row& row = GetParam();
  const fs::path scratch = fs::temp_directory_path() / ("zaf_hostile_" + std::string(row.name) +
                                                        "_" + std::to_string(getpid()));
  const fs::path work = scratch / "work";
  fs::remove_all(scratch);
  fs::create_directories(work);
  const fs::path interchange = work / "jwc_temp.txt";
  std::ofstream(interchange, std::ios::binary) << row.input;
  if (!row.config.empty()) std::ofstream(work / "zaf_vrml.cfg", std::ios::binary) << row.config;
  if (row.readOnlyInterchange) {
    chmod(interchange.c_str(), 0444);
    if (!cannotWrite(interchange)) {
      fs::remove_all(scratch);
      GTEST_SKIP() << "a read-only file stays writable here (root whose capabilities cannot be "
                      "dropped), so an overwrite that fails cannot be made";
    }
  }

  childErrors = (scratch / "stderr").string();
  withoutPrivileges = row.readOnlyInterchange;
  int status = runConverterIn(work, row.args, scratch / "console", prepareChild, row.seconds);
  EXPECT_EQ(status, row.status) << "exit status (-1: a crash or a hang)";
  EXPECT_EQ(readFile(scratch / "stderr"), row.errors) << "standard error";

  const std::string console = readFile(scratch / "console");
  if (!row.console.empty()) expectSame("console", expand(row.console, ""), console);
  for (const std::string& part : row.shows)
    EXPECT_NE(console.find(expand(part, "")), std::string::npos)
        << "console lacks " << shown(expand(part, ""));
  for (const std::string& part : row.hides)
    EXPECT_EQ(console.find(expand(part, "")), std::string::npos)
        << "console shows " << shown(expand(part, ""));

  // The interchange file: "dummy" after a complete run, untouched after a fatal error.
  if (row.status == 0) {
    EXPECT_EQ(readFile(interchange), "dummy");
    const std::string last = expand(completion(row.output), "");
    EXPECT_TRUE(console.size() >= last.size() &&
                console.compare(console.size() - last.size(), last.size(), last) == 0)
        << "the console does not end with the completion message";
  } else {
    expectSame("jwc_temp.txt", row.input, readFile(interchange));
  }

  // The output file: written whole by a complete run and by a run that failed
  // only at the final overwrite, never begun by a run stopped before it.
  const bool written = row.status == 0 || row.readOnlyInterchange;
  EXPECT_EQ(fs::exists(work / row.output), written) << row.output;
  if (row.output != "zaf_vrml.wrl") {
    EXPECT_FALSE(fs::exists(work / "zaf_vrml.wrl"));
  }
  std::string wrl = written && fs::exists(work / row.output) ? readFile(work / row.output) : "";
  for (const std::string& part : row.wrlHas)
    EXPECT_NE(wrl.find(part), std::string::npos) << row.output << " lacks " << shown(part);
  for (const std::string& part : row.wrlLacks)
    EXPECT_EQ(wrl.find(part), std::string::npos) << row.output << " holds " << shown(part);
  for (const auto& [part, count] : row.wrlCounts)
    EXPECT_EQ(occurrences(wrl, part), static_cast<size_t>(count)) << shown(part);
  for (const auto& entry : fs::directory_iterator(work))
    if (entry.path().extension() == ".wrl" && entry.is_regular_file())
      expectSoundVrml(entry.path().filename().string(), readFile(entry.path()));
  if (written) {
    EXPECT_NE(wrl.find("# ===================================\r\n"), std::string::npos)
        << "the statistics comment is missing: the file is not complete";
  }

  if (written && row.viewer) keepForViewer(work, std::string("hostile_") + row.name);
  if (!HasFailure()) fs::remove_all(scratch);
}

// What one converter leaves after a run on the row's input.
struct Outcome {
  int status;
  std::string console, errors, wrl, interchange;
};

Outcome runRow(const Row& row, const char* binary, const std::string& label) {
  const fs::path scratch = fs::temp_directory_path() / ("zaf_hostile_" + std::string(row.name) +
                                                        label + "_" + std::to_string(getpid()));
  const fs::path work = scratch / "work";
  fs::remove_all(scratch);
  fs::create_directories(work);
  std::ofstream(work / "jwc_temp.txt", std::ios::binary) << row.input;
  if (!row.config.empty()) std::ofstream(work / "zaf_vrml.cfg", std::ios::binary) << row.config;
  childErrors = (scratch / "stderr").string();
  withoutPrivileges = false;
  converterBinary = binary;
  recordingRuns = false;
  Outcome o;
  o.status = runConverterIn(work, row.args, scratch / "console", prepareChild, row.seconds);
  converterBinary = ZAF_BINARY;
  recordingRuns = true;
  o.console = readFile(scratch / "console");
  o.errors = readFile(scratch / "stderr");
  o.wrl = fs::exists(work / row.output) ? readFile(work / row.output) : "";
  o.interchange = readFile(work / "jwc_temp.txt");
  fs::remove_all(scratch);
  return o;
}

// The loop finder's plain twin leaves every byte as the real one does.
TEST_P(Hostile, PlainLoopFinderLeavesTheSameBytes) {
  const Row& row = GetParam();
  if (row.readOnlyInterchange) GTEST_SKIP() << "a question of file permissions, not of faces";
  if (!row.plainTwin) GTEST_SKIP() << "the plain loop finder has no budget, and takes minutes here";
  const Outcome real = runRow(row, ZAF_BINARY, "_real");
  const Outcome plain = runRow(row, ZAF_PLAIN_BINARY, "_plain");
  EXPECT_EQ(plain.status, real.status);
  EXPECT_EQ(plain.errors, real.errors);
  expectSame("console", real.console, plain.console);
  expectSame(row.output, real.wrl, plain.wrl);
  expectSame("jwc_temp.txt", real.interchange, plain.interchange);
}

INSTANTIATE_TEST_SUITE_P(Inputs, Hostile, testing::ValuesIn(rows()),
                         [](const testing::TestParamInfo<Row>& param) {
                           return std::string(param.param.name);
                         });

}  // namespace
