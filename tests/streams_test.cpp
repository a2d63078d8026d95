// The file mode's streams: standard output carries nothing but a scene sent
// there; the console goes to standard error, as a status line on a terminal
// and plain UTF-8 lines elsewhere, in English or, where the environment names
// Japanese, in Japanese; file names stay the bytes the user gave.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "column_and_lamp.h"
#include "e2e_run.h"

namespace {

using namespace e2e;

// The drawing of these tests: a column and a lamp.
const char* const Drawing = ColumnAndLamp;

void writeFile(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

using Environment = std::vector<std::pair<const char*, const char*>>;

struct Streams {
  int status;
  std::string out, errors;
};

// Runs the converter in dir with only the given locale variables set;
// standard output goes to a file, standard error to a file or, when asked, to
// a pseudo-terminal of 80 columns (its bytes as written).
Streams runWithStreams(const fs::path& dir, const std::vector<std::string>& args,
                       const Environment& locale, bool errorsOnTerminal = false,
                       const std::string& input = "") {
  const fs::path outFile = dir.parent_path() / "stdout", errorsFile = dir.parent_path() / "stderr";
  int master = -1, terminal = -1;
  if (errorsOnTerminal) {
    master = posix_openpt(O_RDWR | O_NOCTTY);
    EXPECT_GE(master, 0);
    EXPECT_EQ(grantpt(master), 0);
    EXPECT_EQ(unlockpt(master), 0);
    terminal = open(ptsname(master), O_RDWR | O_NOCTTY);
    termios modes;
    tcgetattr(terminal, &modes);
    modes.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    tcsetattr(terminal, TCSANOW, &modes);
    winsize size{};
    size.ws_row = 24;
    size.ws_col = 80;
    ioctl(terminal, TIOCSWINSZ, &size);
  }
  if (!input.empty()) writeFile(dir.parent_path() / "stdin", input);
  pid_t child = fork();
  if (child == 0) {
    if (chdir(dir.c_str()) != 0 || !freopen(outFile.c_str(), "wb", stdout)) _exit(127);
    if (errorsOnTerminal ? dup2(terminal, STDERR_FILENO) < 0
                         : !freopen(errorsFile.c_str(), "wb", stderr))
      _exit(127);
    if (!input.empty() && !freopen((dir.parent_path() / "stdin").c_str(), "rb", stdin)) _exit(127);
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG", "LANGUAGE"}) unsetenv(name);
    for (const auto& [name, value] : locale) setenv(name, value, 1);
    std::vector<char*> argv{const_cast<char*>(ZAF_BINARY)};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    alarm(30);
    execv(ZAF_BINARY, argv.data());
    _exit(127);
  }
  Streams got{-1, "", ""};
  if (errorsOnTerminal) {
    close(terminal);
    char buffer[4096];
    for (;;) {
      pollfd p{master, POLLIN, 0};
      if (poll(&p, 1, 30000) <= 0) break;
      ssize_t n = read(master, buffer, sizeof buffer);
      if (n <= 0) break;
      got.errors.append(buffer, static_cast<size_t>(n));
    }
    close(master);
  }
  int status = 0;
  waitpid(child, &status, 0);
  got.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  got.out = readFile(outFile);
  if (!errorsOnTerminal) got.errors = readFile(errorsFile);
  return got;
}

struct Scratch {
  fs::path work;
  explicit Scratch(const std::string& name) {
    const fs::path top =
        fs::temp_directory_path() / ("zaf_streams_" + name + "_" + std::to_string(getpid()));
    fs::remove_all(top);
    work = top / "work";
    fs::create_directories(work);
  }
  ~Scratch() {
    if (!testing::Test::HasFailure()) fs::remove_all(work.parent_path());
  }
};

const char EnglishStatus[] =
    "zaf_vrml 1.34 texts:   2/3000 circles:  2/500 lines:   0/6000 G:0 L:0 100.0%";
const char JapaneseStatus[] =
    "【ZAF_VRML ver1.34】 文字:   2/3000 円:  2/500 直線:   0/6000 G:0 L:0 100.0%";

// Off a terminal: plain lines, the language by LC_ALL, then LC_MESSAGES, then
// LANG; Japanese as UTF-8 whatever the character set, and the UTF-8 name as given.
TEST(Streams, FileModeConsoleIsPlainLinesOnStandardErrorInTheLocalesLanguage) {
  const struct {
    const char* what;
    Environment locale;
    const char* input;
    std::string errors;
  } cases[] = {
      {"no locale",
       {},
       "plan.txt",
       std::string(EnglishStatus) + "\nzaf_vrml: created the VRML file plan.wrl\n"},
      {"LANG Japanese",
       {{"LANG", "ja_JP.UTF-8"}},
       "plan.txt",
       std::string(JapaneseStatus) + "\nVRMLfile【plan.wrl】を作成しました\n"},
      {"LC_ALL before LANG",
       {{"LC_ALL", "C"}, {"LANG", "ja_JP.UTF-8"}},
       "plan.txt",
       std::string(EnglishStatus) + "\nzaf_vrml: created the VRML file plan.wrl\n"},
      {"LC_MESSAGES before LANG",
       {{"LC_MESSAGES", "ja_JP.eucJP"}, {"LANG", "en_GB.UTF-8"}},
       "plan.txt",
       std::string(JapaneseStatus) + "\nVRMLfile【plan.wrl】を作成しました\n"},
      {"a UTF-8 name in Japanese",
       {{"LANG", "ja_JP.UTF-8"}},
       "平面図.txt",
       std::string(JapaneseStatus) + "\nVRMLfile【平面図.wrl】を作成しました\n"},
      {"a UTF-8 name in English",
       {},
       "平面図.txt",
       std::string(EnglishStatus) + "\nzaf_vrml: created the VRML file 平面図.wrl\n"},
  };
  for (const auto& c : cases) {
    Scratch scratch("plain");
    writeFile(scratch.work / c.input, Drawing);
    Streams got = runWithStreams(scratch.work, {c.input}, c.locale);
    EXPECT_EQ(got.status, 0) << c.what;
    EXPECT_EQ(got.out, "") << c.what << ": standard output carries nothing";
    EXPECT_EQ(got.errors, c.errors) << c.what;
  }
}

// On a terminal the file mode's status line is redrawn in place on standard
// error, and standard output still carries nothing.
TEST(Streams, FileModeStatusLineOnATerminalStandardError) {
  Scratch scratch("terminal");
  writeFile(scratch.work / "plan.txt", Drawing);
  Streams got = runWithStreams(scratch.work, {"plan.txt"}, {{"LANG", "C.UTF-8"}}, true);
  EXPECT_EQ(got.status, 0);
  EXPECT_EQ(got.out, "");
  const std::string counts = "zaf_vrml 1.34 texts:   2/3000 circles:  2/500 lines:   0/6000 ";
  EXPECT_EQ(got.errors, "\r\x1b[33m" + counts + "G:  L:    0.0%" + "\r\x1b[33m" + counts +
                            "G:0 L:    0.0%" + "\r\x1b[33m" + counts + "G:0 L:0   0.0%" +
                            "\r\x1b[33m" + counts + "G:0 L:0 100.0%\x1b[0m\n" +
                            "zaf_vrml: created the VRML file plan.wrl\n");
}

// Drawings that overflow a table, and what the run says of them in English.
struct Overflow {
  const char* what;
  std::string drawing;
  const char* warning;  // after "zaf_vrml: NAME: "
};

std::vector<Overflow> overflows() {
  std::string texts = "hq\n", circles = "hq\n", points = "hq\n", lines = "hq\n";
  for (int k = 0; k < 3100; ++k) texts += "ch " + std::to_string(10 * k) + " 1000 1 0 \"t\n";
  for (int k = 0; k < 501; ++k) circles += "ci " + std::to_string(1000 + 3000 * k) + " 1000 1000\n";
  for (int k = 0; k < 101; ++k) points += "pt " + std::to_string(100 * k) + " 0\n";
  points += "ci 5000 5000 1000\n";
  for (int k = 0; k < 6001; ++k)
    lines += " 1000 " + std::to_string(100 * k) + " 1050 " + std::to_string(100 * k) + "\n";
  // The tables keep 2999 texts, 499 circles, 99 points and 5999 lines.
  return {
      {"texts", texts, "101 texts over the capacity of 3000 were left out"},
      {"circles", circles, "2 circles over the capacity of 500 were left out"},
      {"points", points, "2 points over the capacity of 100 were left out"},
      {"lines", lines, "2 lines over the capacity of 6000 were left out"},
  };
}

// The file mode ends a run that left something out with status 3 (0 with
// --allow-drops, nothing but errors with --quiet); the host mode keeps 0.
// Each warning is one English line on standard error.
TEST(Streams, DropsAreWarnedInEnglishAndEndTheFileModeWithStatus3) {
  for (const Overflow& o : overflows()) {
    const struct {
      const char* how;
      std::vector<std::string> args;
      int status;
      bool warned;
    } runs[] = {
        {"file mode", {"plan.txt"}, 3, true},
        {"--allow-drops", {"--allow-drops", "plan.txt"}, 0, true},
        {"--quiet", {"-q", "plan.txt"}, 3, false},
        {"host mode", {}, 0, true},
    };
    for (const auto& r : runs) {
      Scratch scratch("drops");
      writeFile(scratch.work / (r.args.empty() ? "jwc_temp.txt" : "plan.txt"), o.drawing);
      Streams got = runWithStreams(scratch.work, r.args, {});
      EXPECT_EQ(got.status, r.status) << o.what << ", " << r.how;
      const std::string line = std::string("zaf_vrml: ") +
                               (r.args.empty() ? "jwc_temp.txt" : "plan.txt") + ": " + o.warning +
                               "\n";
      if (r.args.empty()) {
        EXPECT_EQ(got.errors, line) << o.what << ": the host's console stays on standard output";
      } else if (r.warned) {
        EXPECT_NE(got.errors.find("\n" + line), std::string::npos)
            << o.what << ", " << r.how << ": " << got.errors;
        EXPECT_EQ(got.out, "") << o.what;
      } else {
        EXPECT_EQ(got.errors, "") << o.what << ", " << r.how;
        EXPECT_EQ(got.out, "") << o.what;
      }
    }
  }
}

// --quiet in a run that fits: nothing on either stream, a complete scene.
TEST(Streams, QuietLeavesBothStreamsEmpty) {
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--quiet", "plan.txt"}, std::vector<std::string>{"-q"}}) {
    Scratch scratch("quiet");
    writeFile(scratch.work / (args.size() == 1 ? "jwc_temp.txt" : "plan.txt"), Drawing);
    Streams got = runWithStreams(scratch.work, args, {});
    EXPECT_EQ(got.status, 0);
    EXPECT_EQ(got.out, "");
    EXPECT_EQ(got.errors, "");
    EXPECT_TRUE(fs::exists(scratch.work / (args.size() == 1 ? "zaf_vrml.wrl" : "plan.wrl")));
  }
}

// The scene, and only the scene, on standard output: byte-equal to the file a
// run writes, whether named "-" or /dev/stdout, and read from standard input.
TEST(Streams, TheSceneAloneGoesToStandardOutput) {
  Scratch reference("reference");
  writeFile(reference.work / "plan.txt", Drawing);
  ASSERT_EQ(runWithStreams(reference.work, {"plan.txt"}, {}).status, 0);
  const std::string scene = readFile(reference.work / "plan.wrl");
  ASSERT_NE(scene.find("#VRML V1.0 ascii"), std::string::npos);
  const struct {
    const char* what;
    std::vector<std::string> args;
    bool fromStandardInput;
  } cases[] = {
      {"-o -", {"-o", "-", "plan.txt"}, false},
      {"-o /dev/stdout", {"-o", "/dev/stdout", "plan.txt"}, false},
      {"INPUT -", {"-"}, true},
      {"INPUT - with -o -", {"--output=-", "-"}, true},
  };
  for (const auto& c : cases) {
    Scratch scratch("stdout");
    if (!c.fromStandardInput) writeFile(scratch.work / "plan.txt", Drawing);
    Streams got =
        runWithStreams(scratch.work, c.args, {}, false, c.fromStandardInput ? Drawing : "");
    EXPECT_EQ(got.status, 0) << c.what << ": " << got.errors;
    EXPECT_TRUE(got.out == scene) << c.what << ": standard output is not the scene alone";
    EXPECT_NE(got.errors.find("zaf_vrml: created the VRML file"), std::string::npos) << c.what;
    EXPECT_FALSE(fs::exists(scratch.work / "-")) << c.what << ": no file named -";
    EXPECT_FALSE(fs::exists(scratch.work / "plan.wrl")) << c.what;
  }
#if ZAF_HAS_GLTF
  // The glTF file the same way, with the scene in its file.
  writeFile(reference.work / "plan.txt", Drawing);
  ASSERT_EQ(runWithStreams(reference.work, {"--gltf", "plan.txt"}, {}).status, 0);
  Scratch scratch("glb");
  writeFile(scratch.work / "plan.txt", Drawing);
  Streams got = runWithStreams(scratch.work, {"--gltf=-", "plan.txt"}, {});
  EXPECT_EQ(got.status, 0) << got.errors;
  EXPECT_TRUE(got.out == readFile(reference.work / "plan.glb"))
      << "standard output is not the .glb alone";
  EXPECT_EQ(readFile(scratch.work / "plan.wrl"), scene);
  // Beside a scene on standard output, the .glb takes the name it has beside
  // the scene in its usual place: in --output-dir, when one is named.
  Scratch folder("glb_folder");
  writeFile(folder.work / "plan.txt", Drawing);
  fs::create_directory(folder.work / "out");
  got = runWithStreams(folder.work, {"-o", "-", "--gltf", "--output-dir=out", "plan.txt"}, {});
  EXPECT_EQ(got.status, 0) << got.errors;
  EXPECT_TRUE(got.out == scene) << "standard output is not the scene alone";
  EXPECT_EQ(readFile(folder.work / "out" / "plan.glb"), readFile(reference.work / "plan.glb"));
  EXPECT_FALSE(fs::exists(folder.work / "plan.glb")) << "the .glb beside INPUT";
#endif
}

// The host mode too: an output sent to standard output takes it alone, and
// the host's console goes to standard error, however long it grows (here
// past the stream's buffer, with a layer shown for each of 256 layers).
TEST(Streams, TheHostsConsoleMakesWayForAnOutputOnStandardOutput) {
  std::string drawing = "hq\n";
  const char digits[] = "0123456789abcdef";
  for (int g = 0; g < 16; ++g) {
    drawing += std::string("lg") + digits[g] + "\n";
    for (int l = 0; l < 16; ++l)
      drawing += std::string("ly") + digits[l] + "\nlt1\nlc1\n 0 0 1000 0\n";
  }
  Scratch reference("host_reference");
  writeFile(reference.work / "jwc_temp.txt", drawing);
#if ZAF_HAS_GLTF
  ASSERT_EQ(runWithStreams(reference.work, {"--gltf"}, {}).status, 0);
#else
  ASSERT_EQ(runWithStreams(reference.work, {}, {}).status, 0);
#endif
  const std::string scene = readFile(reference.work / "zaf_vrml.wrl");
  const struct {
    const char* what;
    std::vector<std::string> args;
    const char* sent;   // the file whose bytes standard output carries
    const char* shown;  // the name in the completion message
  } cases[] = {
    {"-o -", {"-o", "-"}, "zaf_vrml.wrl", "-"},
    {"/F-", {"/F-"}, "zaf_vrml.wrl", "-"},
#if ZAF_HAS_GLTF
    {"--gltf=-", {"--gltf=-"}, "zaf_vrml.glb", "zaf_vrml.wrl"},
#endif
  };
  for (const auto& c : cases) {
    Scratch scratch("host_stdout");
    writeFile(scratch.work / "jwc_temp.txt", drawing);
    Streams got = runWithStreams(scratch.work, c.args, {});
    EXPECT_EQ(got.status, 0) << c.what << ": " << got.errors;
    EXPECT_TRUE(got.out == readFile(reference.work / c.sent))
        << c.what << ": standard output is not " << c.sent << " alone";
    // The completion message: "VRMLfile【name】を作成しました" in Shift_JIS.
    const std::string completion = std::string("VRMLfile\x81y") + c.shown +
                                   "\x81z\x82\xf0\x8d\xec\x90\xac\x82\xb5\x82\xdc\x82\xb5\x82\xbd";
    EXPECT_NE(got.errors.find(completion), std::string::npos)
        << c.what << ": the host's console is on standard error";
    EXPECT_GT(got.errors.size(), 4096u) << c.what << ": the whole console";
    EXPECT_EQ(readFile(scratch.work / "jwc_temp.txt"), "dummy") << c.what;
    if (std::string(c.sent) != "zaf_vrml.wrl") {
      EXPECT_EQ(readFile(scratch.work / "zaf_vrml.wrl"), scene) << c.what;
    }
  }
}

// --output-dir names a folder by its bytes: a Shift_JIS name whose last byte
// is that of a backslash ("表", 0x95 0x5C) is that folder, not a name and a
// separator.
TEST(Streams, AnOutputFolderNamedInShiftJisEndingInTheByteOfABackslash) {
  Scratch scratch("sjis_folder");
  writeFile(scratch.work / "plan.txt", Drawing);
  const std::string folder = "\x95\x5c";
  fs::create_directory(scratch.work / folder);
  Streams got = runWithStreams(scratch.work, {"--output-dir=" + folder, "plan.txt"}, {});
  EXPECT_EQ(got.status, 0) << got.errors;
  EXPECT_TRUE(fs::exists(scratch.work / folder / "plan.wrl"));
  EXPECT_FALSE(fs::exists(scratch.work / (folder + "plan.wrl")));
}

// Several INPUTs, three at a time: each scene holds the bytes of a run on its
// INPUT alone, a broken INPUT is named and stops none of the others, and the
// exit status says that one failed. --output-dir gathers the scenes.
// The facts of a page with its links table: the page's text with the table
// put last among the facts.
std::string withLinks(const std::string& page, const std::string& table) {
  const size_t facts = page.find("id=\"scene-facts\">");
  const size_t end = page.find("</script>", facts);
  if (facts == std::string::npos || end == std::string::npos || page[end - 1] != '}')
    return "no facts";
  return page.substr(0, end - 1) + ",\"links\":" + table + "}" + page.substr(end);
}

// Each INPUT's files are those of its run alone; a page's link to another
// drawing of the call leads to that drawing's page, written yet or not.
TEST(Streams, SeveralInputsAreEachConvertedAsAlone) {
  const std::string linking = std::string(Drawing) + "ch 0 0 1 0 \"link:b.wrl\n";
  std::vector<std::string> outputs, written{"a.wrl", "b.wrl"};
  if (ZAF_HAS_GLTF) {
    outputs.push_back("--gltf");
    written.insert(written.end(), {"a.glb", "b.glb"});
  }
  if (ZAF_HAS_HTML) outputs.push_back("--html");
  Scratch alone("alone");
  writeFile(alone.work / "a.txt", linking);
  writeFile(alone.work / "b.txt", Drawing);
  // a first: its page alone finds no b.html beside it and keeps the link as given.
  for (const char* input : {"a.txt", "b.txt"}) {
    std::vector<std::string> args = outputs;
    args.push_back(input);
    ASSERT_EQ(runWithStreams(alone.work, args, {}).status, 0) << input;
  }
  const std::string pageAlone = ZAF_HAS_HTML ? readFile(alone.work / "a.html") : "";
  if (ZAF_HAS_HTML) {
    EXPECT_EQ(pageAlone.find("\"links\""), std::string::npos);
    written.push_back("b.html");
  }
  for (bool intoFolder : {false, true}) {
    Scratch batch(intoFolder ? "batch_folder" : "batch");
    writeFile(batch.work / "a.txt", linking);
    writeFile(batch.work / "b.txt", Drawing);
    writeFile(batch.work / "broken.txt", "not a drawing\n");
    std::vector<std::string> args = outputs;
    if (intoFolder) {
      fs::create_directories(batch.work / "out");
      args.insert(args.end(), {"--output-dir", "out"});
    }
    args.insert(args.end(), {"-j", "3", "a.txt", "broken.txt", "b.txt"});
    Streams got = runWithStreams(batch.work, args, {});
    EXPECT_EQ(got.status, 1) << "one of three failed";
    EXPECT_EQ(got.out, "");
    EXPECT_NE(got.errors.find("zaf_vrml: broken.txt: does not begin with an 'hq' record\n"),
              std::string::npos)
        << got.errors;
    EXPECT_NE(got.errors.find("zaf_vrml: 1 of 3 drawings failed: broken.txt\n"), std::string::npos)
        << got.errors;
    const fs::path folder = intoFolder ? batch.work / "out" : batch.work;
    for (const std::string& name : written)
      EXPECT_TRUE(readFile(folder / name) == readFile(alone.work / name))
          << name << " differs from its run alone";
    // The scene and the glTF file keep b.wrl; the page leads to b.html.
    if (ZAF_HAS_HTML) {
      EXPECT_TRUE(readFile(folder / "a.html") == withLinks(pageAlone, "{\"b.wrl\":\"b.html\"}"));
    }
    EXPECT_FALSE(fs::exists(folder / "broken.wrl"));
    EXPECT_FALSE(fs::exists(folder / "broken.html"));
  }
  // Alone again, now that b.html stands beside it, a's page leads there too.
  if (ZAF_HAS_HTML) {
    std::vector<std::string> args = outputs;
    args.push_back("a.txt");
    ASSERT_EQ(runWithStreams(alone.work, args, {}).status, 0);
    EXPECT_TRUE(readFile(alone.work / "a.html") == withLinks(pageAlone, "{\"b.wrl\":\"b.html\"}"));
  }
}

}  // namespace
