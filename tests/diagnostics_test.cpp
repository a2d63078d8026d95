// Fatal errors told in English: every run of the binary that cannot complete
// writes one line to standard error naming the file and the cause, ends with
// status 1 and leaves every file as it was. The host's console keeps its
// message; the file mode's standard output stays empty, its standard error
// (English outside a Japanese locale) holding nothing but that line.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "e2e_run.h"

namespace {

using namespace e2e;

const char Drawing[] = "hq\nlg0\nly0\nlt1\nlc1\n 1000 1000 5000 1000\n";

// The host's console message, as it reaches a file.
const char Fatal3[] = "\\e[05;22H  JWC_TEMP.TXTを読めません";

struct FatalRun {
  const char* name;
  std::map<std::string, std::string> files;  // a name ending in "/" is a folder
  std::vector<std::string> args;
  std::string errors;
  const char* console;       // standard output: the host's console message, in text form
  bool needsNoRoot = false;  // root reads any file, so a permission cannot refuse it
};

std::map<std::string, std::string> contentsUnder(const fs::path& dir) {
  std::map<std::string, std::string> contents;
  for (const std::string& name : filesUnder(dir)) contents[name] = readFile(dir / name);
  return contents;
}

TEST(Diagnostics, FatalErrorsSayWhichFileAndWhy) {
  const FatalRun rows[] = {
      {"missing",
       {},
       {"plans/none.txt"},
       "zaf_vrml: plans/none.txt: No such file or directory\n",
       ""},
      {"missing_host_file", {}, {}, "zaf_vrml: jwc_temp.txt: No such file or directory\n", Fatal3},
      {"folder",
       {{"drawing.txt/", ""}},
       {"drawing.txt"},
       "zaf_vrml: drawing.txt: Is a directory\n",
       ""},
      {"unreadable",
       {{"secret.txt", Drawing}},
       {"secret.txt"},
       "zaf_vrml: secret.txt: Permission denied\n",
       "",
       true},
      {"empty", {{"empty.txt", ""}}, {"empty.txt"}, "zaf_vrml: empty.txt: is empty\n", ""},
      {"converted_already",
       {{"jwc_temp.txt", "dummy"}},
       {},
       "zaf_vrml: jwc_temp.txt: holds only 'dummy': it was converted already\n",
       Fatal3},
      {"binary",
       {{"a.out", std::string("\x7f"
                              "ELF\x02\x01\x01\0\0\0",
                              10)}},
       {"a.out"},
       "zaf_vrml: a.out: does not begin with an 'hq' record\n",
       ""},
      {"a_scene",
       {{"house.txt", "#VRML V1.0 ascii\r\n"}},
       {"house.txt"},
       "zaf_vrml: house.txt: does not begin with an 'hq' record\n",
       ""},
      {"points_only",
       {{"points.txt", "hq\npt 1000 1000\n"}},
       {"points.txt"},
       "zaf_vrml: points.txt: holds no line, circle or text\n",
       ""},
      {"full_device",
       {{"d.txt", Drawing}},
       {"-o", "/dev/full", "d.txt"},
       "zaf_vrml: /dev/full: No space left on device\n",
       ""},
      {"missing_materials",
       {{"d.txt", Drawing}},
       {"--config=none.cfg", "d.txt"},
       "zaf_vrml: none.cfg: No such file or directory\n",
       ""},
      // No output replaces an input of the file mode, whichever way it is named.
      {"output_is_input",
       {{"d.txt", Drawing}},
       {"-o", "./d.txt", "d.txt"},
       "zaf_vrml: ./d.txt: the output names the interchange file\n",
       ""},
      {"scene_given_as_input",
       {{"house.wrl", Drawing}},
       {"house.wrl"},
       "zaf_vrml: house.wrl: the output names the interchange file\n",
       ""},
      {"output_is_materials",
       {{"plans/d.txt", Drawing}, {"plans/zaf_vrml.cfg", "/wood,1,0,0\n"}},
       {"--output=plans/zaf_vrml.cfg", "plans/d.txt"},
       "zaf_vrml: plans/zaf_vrml.cfg: the output names the configuration file\n",
       ""},
      {"slash_output_is_input",
       {{"plans/d.txt", Drawing}},
       {"/Fplans/d.txt", "plans/d.txt"},
       "zaf_vrml: plans/d.txt: the output names the interchange file\n",
       ""},
  };
  for (const FatalRun& row : rows) {
    if (row.needsNoRoot && geteuid() == 0) continue;
    const fs::path scratch =
        fs::temp_directory_path() / ("zaf_diagnostics_" + std::to_string(getpid()));
    const fs::path work = scratch / "work";
    fs::remove_all(scratch);
    fs::create_directories(work);
    for (const auto& [name, bytes] : row.files) {
      fs::create_directories((work / name).parent_path());
      if (name.back() != '/') std::ofstream(work / name, std::ios::binary) << bytes;
    }
    // Read before the file is made unreadable, so that it is compared whole.
    const auto before = contentsUnder(work);
    if (row.needsNoRoot) chmod((work / row.args.back()).c_str(), 0);

    int status =
        runConverterIn(work, row.args, scratch / "console", nullptr, 30, scratch / "errors");
    EXPECT_EQ(status, 1) << row.name;
    EXPECT_EQ(readFile(scratch / "errors"), row.errors) << row.name;
    const std::string console = readFile(scratch / "console"), message = expand(row.console, "");
    EXPECT_EQ(shown(console), shown(message)) << row.name;
    if (row.needsNoRoot) chmod((work / row.args.back()).c_str(), 0644);
    EXPECT_EQ(contentsUnder(work), before) << row.name << ": a file was touched";
    fs::remove_all(scratch);
  }
}

}  // namespace
