// The console on a terminal: the Lines console and the screen it leaves, the
// Shift_JIS texts shown as UTF-8 on a UTF-8 terminal (a pseudo-terminal opened
// here), the host's console unchanged through a pipe; --help and --version.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <iconv.h>
#include <locale.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "column_and_lamp.h"
#include "driver/console.h"
#include "fixture.h"

namespace fs = std::filesystem;

namespace {

std::string readAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void writeAll(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
}

// UTF-8 text as Shift_JIS bytes, the way the console writes it.
std::string toShiftJis(const std::string& utf8) {
  iconv_t cd = iconv_open("CP932", "UTF-8");
  std::string in = utf8;
  std::string out(in.size() * 2 + 16, '\0');
  char* from = in.data();
  size_t fromLeft = in.size();
  char* to = out.data();
  size_t toLeft = out.size();
  size_t done = iconv(cd, &from, &fromLeft, &to, &toLeft);
  iconv_close(cd);
  EXPECT_NE(done, static_cast<size_t>(-1)) << "not Shift_JIS: " << utf8;
  out.resize(out.size() - toLeft);
  return out;
}

// ---- The converting stream itself ----

// Everything the stream passes to its file, with the stream closed at the end.
std::string throughUtf8Console(const std::function<void(FILE*)>& write) {
  FILE* file = tmpfile();
  Utf8Console state;
  FILE* stream = openUtf8Console(state, fileno(file));
  EXPECT_NE(stream, nullptr);
  write(stream);
  fclose(stream);
  std::string bytes = contentsOf(file);
  fclose(file);
  return bytes;
}

struct Piece {
  const char* what;
  std::vector<std::string> writes;  // each written and flushed on its own
  std::string expected;
};

TEST(Utf8Console, ConvertsCharactersAndPassesTheRestOn) {
  const Piece pieces[] = {
      {"ASCII and escape sequences",
       {"\x1b[33m\x1b[1;1Habc \\ ~ %"},
       "\x1b[33m\x1b[1;1Habc \\ ~ %"},
      {"a double-byte character", {"\x81y"}, "【"},
      {"a trail byte that is a backslash", {"\x83\x5c"}, "ソ"},
      {"a single-byte katakana", {"\xb1"}, "ｱ"},
      {"a lead byte at the end of one write", {"x\x81", "yz"}, "x【z"},
      {"one byte per write", {"\x95", "\xb6", "\x8e", "\x9a", ":"}, "文字:"},
      {"a lead byte without its trail byte", {"\x81 a"}, "\x81 a"},
      {"a lead byte left at the close", {"a\x81"}, "a\x81"},
  };
  for (const Piece& p : pieces) {
    std::string got = throughUtf8Console([&](FILE* stream) {
      for (const std::string& w : p.writes) {
        fwrite(w.data(), 1, w.size(), stream);
        fflush(stream);
      }
    });
    EXPECT_EQ(got, p.expected) << p.what;
  }
}

TEST(Utf8Console, LongWritesConvertWhole) {
  std::string sjis, utf8;
  for (int i = 0; i < 3000; ++i) sjis += "\x89~:", utf8 += "円:";
  EXPECT_EQ(throughUtf8Console([&](FILE* s) { fputs(sjis.c_str(), s); }), utf8);
}

// Every console text, written through the converting stream, reads as the
// Japanese it stands for.
struct ConsoleText {
  const char* what;
  std::function<void(::Run&)> show;
  std::string expected;
};

TEST(Utf8Console, EveryConsoleTextShowsAsUtf8) {
  const ConsoleText texts[] = {
      {"status line",
       [](::Run& r) {
         r.drawing.texts.count = 12;
         r.drawing.circles.count = 3;
         r.drawing.lines.count = 45;
         showStatusLine(r);
       },
       "\x1b[33m\x1b[1;1H【ZAF_VRML ver1.34】   \x1b[33m\x1b[1;20H文字:12/3000       "
       "\x1b[33m\x1b[1;36H円:3/500         \x1b[33m\x1b[1;48H直線:    /6000       "
       "\x1b[33m\x1b[1;64HG:   L:        %\x1b[1;53H45"},
      {"line-count warning", [](::Run& r) { r.drawing.warnings.lineCount = 1, showWarnings(r); },
       "\x1b[31m\x1b[3;22H［警告］ 線の数が 6000 以上あります"},
      {"face-count warning", [](::Run& r) { r.drawing.warnings.faceCount = 1, showWarnings(r); },
       "\x1b[31m\x1b[4;22H［警告］ 面の数が 4000 以上あります"},
      {"edge-count warning", [](::Run& r) { r.drawing.warnings.edgeCount = 1, showWarnings(r); },
       "\x1b[31m\x1b[5;22H［警告］ 辺の数が 100 以上の面があります"},
      {"text-count warning", [](::Run& r) { r.drawing.warnings.textCount = 1, showWarnings(r); },
       "\x1b[31m\x1b[6;22H［警告］ 文字(高さ)の数が 3000 以上あります"},
      {"face-search warning", [](::Run& r) { r.drawing.warnings.faceSearch = 1, showWarnings(r); },
       "\x1b[31m\x1b[7;22H［警告］ 面の探索を途中で打ち切りました"},
      {"completion", [](::Run& r) { showCompletion(r, "zaf_vrml.wrl"); },
       "\x1b[2J\x1b[37m\x1b[02;17HVRMLfile【zaf_vrml.wrl】を作成しました"},
  };
  for (const ConsoleText& t : texts) {
    std::string got = throughUtf8Console([&](FILE* stream) {
      RunPtr run = freshRun();
      fclose(run->console);
      run->console = stream;
      t.show(*run);
      run->console = nullptr;
    });
    EXPECT_EQ(got, t.expected) << t.what;
  }
}

TEST(Utf8Console, EveryFatalMessageShowsAsUtf8) {
  const std::pair<int, std::string> messages[] = {
      {1, "\x1b[05;22H  データを書き込めません ファイル名を確かめてください"},
      {2, "\x1b[05;22H  大きすぎます(>50K)【中断】"},
      {3, "\x1b[05;22H  JWC_TEMP.TXTを読めません"},
      {4, "\x1b[05;22H  計算上有効なデータが有りません"},
      {5, "\x1b[05;22H  メモリーが足りません"},
  };
  for (const auto& [code, expected] : messages) {
    std::string got = throughUtf8Console([code = code](FILE* stream) {
      EXPECT_EQ(fatalError(stream, code), 1) << "fatal error " << code;
    });
    EXPECT_EQ(got, expected) << "fatal error " << code;
  }
}

// ---- The converter binary on a terminal, through a pipe, and its questions ----

enum class Console { Terminal, Pipe };

struct Outcome {
  int status;
  std::string console;
};

// Runs the converter in dir with stdout on a pseudo-terminal (no output
// processing, so the bytes arrive as written) or a pipe, in the given locale.
Outcome runIn(const fs::path& dir, Console kind, const char* locale,
              const std::vector<std::string>& args,
              const std::vector<std::pair<const char*, std::string>>& environment = {},
              int columns = 0) {
  int reader = -1, writer = -1;
  if (kind == Console::Terminal) {
    reader = posix_openpt(O_RDWR | O_NOCTTY);
    EXPECT_GE(reader, 0);
    EXPECT_EQ(grantpt(reader), 0);
    EXPECT_EQ(unlockpt(reader), 0);
    writer = open(ptsname(reader), O_RDWR | O_NOCTTY);
    EXPECT_GE(writer, 0);
    termios modes;
    tcgetattr(writer, &modes);
    modes.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    tcsetattr(writer, TCSANOW, &modes);
    // A terminal of that width; without one the terminal says no width.
    if (columns > 0) {
      winsize size{};
      size.ws_row = 24;
      size.ws_col = static_cast<unsigned short>(columns);
      EXPECT_EQ(ioctl(writer, TIOCSWINSZ, &size), 0);
    }
  } else {
    int ends[2];
    EXPECT_EQ(pipe(ends), 0);
    reader = ends[0];
    writer = ends[1];
  }
  pid_t child = fork();
  if (child == 0) {
    if (chdir(dir.c_str()) != 0 || dup2(writer, STDOUT_FILENO) < 0) _exit(127);
    // On a terminal, standard error shows on the same screen.
    if (kind == Console::Terminal && dup2(writer, STDERR_FILENO) < 0) _exit(127);
    close(reader);
    close(writer);
    setenv("LC_ALL", locale, 1);
    for (const auto& [name, value] : environment) setenv(name, value.c_str(), 1);
    std::vector<char*> argv{const_cast<char*>(ZAF_BINARY)};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    alarm(30);
    execv(ZAF_BINARY, argv.data());
    _exit(127);
  }
  close(writer);
  Outcome outcome{-1, ""};
  char buffer[4096];
  for (;;) {
    pollfd p{reader, POLLIN, 0};
    if (poll(&p, 1, 30000) <= 0) break;
    ssize_t n = read(reader, buffer, sizeof buffer);
    if (n <= 0) break;  // a terminal whose other side closed reports an error
    outcome.console.append(buffer, static_cast<size_t>(n));
  }
  close(reader);
  int status = 0;
  waitpid(child, &status, 0);
  outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return outcome;
}

// A pseudo-terminal and the C.UTF-8 locale, which the terminal runs need.
bool terminalAtHand() {
  int master = posix_openpt(O_RDWR | O_NOCTTY);
  if (master < 0) return false;
  close(master);
  locale_t utf8 = newlocale(LC_ALL_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
  if (utf8 == static_cast<locale_t>(nullptr)) return false;
  freelocale(utf8);
  return true;
}

#define SKIP_WITHOUT_TERMINAL() \
  if (!terminalAtHand()) GTEST_SKIP() << "no pseudo-terminal or no C.UTF-8 locale here"

// The drawing of these tests: a column and a lamp.
const char* const Drawing = ColumnAndLamp;

// Its console, as the Japanese reads.
const char DrawingConsole[] =
    "\x1b[33m\x1b[1;1H【ZAF_VRML ver1.34】   "
    "\x1b[33m\x1b[1;20H文字:2/3000       "
    "\x1b[33m\x1b[1;36H円:2/500         "
    "\x1b[33m\x1b[1;48H直線:    /6000       "
    "\x1b[33m\x1b[1;64HG:   L:        %"
    "\x1b[1;53H0"
    "\x1b[1;66H0"
    "\x1b[1;71H0"
    "\x1b[33m\x1b[1;58H                     "
    "\x1b[31m"
    "\x1b[2J\x1b[37m\x1b[02;17HVRMLfile【zaf_vrml.wrl】を作成しました";

// A fresh working directory, removed with the test unless it failed.
struct WorkDir {
  fs::path path;
  explicit WorkDir(const std::string& name)
      : path(fs::temp_directory_path() /
             ("zaf_terminal_" + name + "_" + std::to_string(getpid()))) {
    fs::remove_all(path);
    fs::create_directories(path);
  }
  ~WorkDir() {
    if (!testing::Test::HasFailure()) fs::remove_all(path);
  }
};

struct ConsoleCase {
  const char* name;
  Console kind;
  const char* locale;
  bool utf8;  // the console bytes arrive as UTF-8
};

// The host's console, asked for on a terminal: its bytes as through a pipe,
// converted to UTF-8 on a UTF-8 terminal only.
TEST(Terminal, ConvertsTheHostConsoleOnlyOnAUtf8Terminal) {
  SKIP_WITHOUT_TERMINAL();
  const ConsoleCase cases[] = {
      {"utf8_terminal", Console::Terminal, "C.UTF-8", true},
      {"pipe", Console::Pipe, "C.UTF-8", false},
      {"c_terminal", Console::Terminal, "C", false},
  };
  std::string firstScene;
  for (const ConsoleCase& c : cases) {
    WorkDir dir(c.name);
    writeAll(dir.path / "jwc_temp.txt", Drawing);
    std::vector<std::string> args;
    if (c.kind == Console::Terminal) args = {"--console=host"};
    Outcome got = runIn(dir.path, c.kind, c.locale, args);
    EXPECT_EQ(got.status, 0) << c.name;
    std::string expected = c.utf8 ? std::string(DrawingConsole) : toShiftJis(DrawingConsole);
    EXPECT_EQ(got.console, expected) << c.name;
    EXPECT_EQ(readAll(dir.path / "jwc_temp.txt"), "dummy") << c.name;
    // The VRML file holds the same bytes whatever the console is.
    std::string scene = readAll(dir.path / "zaf_vrml.wrl");
    EXPECT_NE(scene.find("#VRML V1.0 ascii\r\n"), std::string::npos) << c.name;
    if (firstScene.empty()) firstScene = scene;
    EXPECT_EQ(scene, firstScene) << c.name;
  }
}

// ---- The Lines console: what the user sees on a terminal ----

// The screen as a terminal shows the console bytes (UTF-8): a carriage return
// goes back to the start of the row, a line feed to the next row, every
// character takes the next cell. Colour sequences are noted; any other escape
// sequence (a cursor position, a screen clear) is foreign to the Lines console.
struct Screen {
  std::vector<std::string> rows;
  std::string lastColour;            // the parameters of the last colour sequence
  std::vector<std::string> foreign;  // every other escape sequence
};

Screen screenOf(const std::string& bytes) {
  std::vector<std::vector<std::string>> cells(1);
  Screen screen;
  size_t row = 0, column = 0;
  for (size_t i = 0; i < bytes.size();) {
    auto c = static_cast<unsigned char>(bytes[i]);
    if (c == '\r') {
      column = 0, ++i;
    } else if (c == '\n') {
      column = 0, ++i;
      if (++row == cells.size()) cells.emplace_back();
    } else if (c == 0x1b) {
      size_t end = i + 1;
      if (end < bytes.size() && bytes[end] == '[') {
        ++end;
        while (end < bytes.size() && (bytes[end] < 0x40 || bytes[end] > 0x7e)) ++end;
      }
      std::string sequence = bytes.substr(i, end + 1 - i);
      if (sequence.size() >= 3 && sequence.back() == 'm')
        screen.lastColour = sequence.substr(2, sequence.size() - 3);
      else
        screen.foreign.push_back(sequence);
      i = end + 1;
    } else {
      size_t n = c < 0x80 ? 1 : c >= 0xf0 ? 4 : c >= 0xe0 ? 3 : 2;
      if (cells[row].size() <= column) cells[row].resize(column + 1);
      cells[row][column++] = bytes.substr(i, n);
      i += n;
    }
  }
  for (const auto& r : cells) {
    std::string text;
    for (const std::string& cell : r) text += cell;
    screen.rows.push_back(text);
  }
  return screen;
}

// Many texts: the TextTable keeps 2999 of them and raises the text-count warning.
std::string manyTexts() {
  std::string texts = "hq\n";
  for (int k = 0; k < 3100; ++k) texts += "ch " + std::to_string(10 * k) + " 1000 1 0 \"t\n";
  return texts;
}

TEST(Terminal, LinesConsoleLeavesTheStatusTheWarningsAndTheCompletion) {
  SKIP_WITHOUT_TERMINAL();
  // A wall of a material whose texture is missing: the glTF file and the
  // page tell it once, on a line of its own after the status line.
  const std::string texturedWall =
      "hq\nlg0\nly0\nlynbrick\nlt1\nlc1\n 0 0 4000 0\nc2 0 0 1 0 \"0,2.5\nc2 4000 0 1 0 \"0,2.5\n";
  const struct {
    const char* name;
    std::string interchange;
    std::vector<std::string> args;
    std::vector<std::string> rows;
  } cases[] = {
      {"plain",
       Drawing,
       {},
       {"【ZAF_VRML ver1.34】 文字:   2/3000 円:  2/500 直線:   0/6000 G:0 L:0 100.0%",
        "VRMLfile【zaf_vrml.wrl】を作成しました", ""}},
      {"warning",
       manyTexts(),
       {},
       {"【ZAF_VRML ver1.34】 文字:2999/3000 円:  0/500 直線:   0/6000 G:0 L:0 100.0%",
        // Standard error shares the screen: of 3100 texts, 2999 were kept.
        "zaf_vrml: jwc_temp.txt: 101 texts over the capacity of 3000 were left out",
        "［警告］ 文字(高さ)の数が 3000 以上あります", "VRMLfile【zaf_vrml.wrl】を作成しました",
        ""}},
      // A control byte in the file name cannot drive the terminal.
      {"control_byte",
       Drawing,
       {"-o", "a\x1b[2Jb\x07.wrl"},
       {"【ZAF_VRML ver1.34】 文字:   2/3000 円:  2/500 直線:   0/6000 G:0 L:0 100.0%",
        "VRMLfile【a?[2Jb?.wrl】を作成しました", ""}},
      // Two texts and the wall's line with its top edge.
      {"writer_warning",
       texturedWall,
       {"--gltf", "--html"},
       {"【ZAF_VRML ver1.34】 文字:   2/3000 円:  0/500 直線:   2/6000 G:0 L:0 100.0%",
        "zaf_vrml: brick.bmp: No such file or directory; its surfaces are shown untextured",
        "VRMLfile【zaf_vrml.wrl】を作成しました", ""}},
  };
  for (const auto& c : cases) {
    WorkDir dir(c.name);
    const bool writers = std::string(c.name) == "writer_warning";
    if (writers && !(ZAF_HAS_GLTF && ZAF_HAS_HTML)) continue;
    writeAll(dir.path / "jwc_temp.txt", c.interchange);
    if (writers) writeAll(dir.path / "zaf_vrml.cfg", "/brick,1,1,1,0.2,0,brick.bmp,1000,500\n");
    Outcome got = runIn(dir.path, Console::Terminal, "C.UTF-8", c.args);
    EXPECT_EQ(got.status, 0) << c.name;
    Screen screen = screenOf(got.console);
    EXPECT_EQ(screen.rows, c.rows) << c.name;
    EXPECT_EQ(screen.foreign, std::vector<std::string>{})
        << c.name << ": no clear, no cursor position";
    EXPECT_EQ(screen.lastColour, "0") << c.name << ": the colour is reset";
    EXPECT_EQ(got.console.back(), '\n') << c.name << ": a final line end";
  }
}

// The status line is redrawn in place: the first text, then each change.
TEST(Terminal, LinesConsoleRewritesTheStatusLineInPlace) {
  SKIP_WITHOUT_TERMINAL();
  WorkDir dir("rewrite");
  writeAll(dir.path / "jwc_temp.txt", Drawing);
  Outcome got = runIn(dir.path, Console::Terminal, "C.UTF-8", {});
  const std::string counts = "【ZAF_VRML ver1.34】 文字:   2/3000 円:  2/500 直線:   0/6000 ";
  EXPECT_EQ(got.console, "\r\x1b[33m" + counts + "G:  L:    0.0%" + "\r\x1b[33m" + counts +
                             "G:0 L:    0.0%" + "\r\x1b[33m" + counts + "G:0 L:0   0.0%" +
                             "\r\x1b[33m" + counts + "G:0 L:0 100.0%\x1b[0m\n" +
                             "VRMLfile【zaf_vrml.wrl】を作成しました\n");
}

// The columns a UTF-8 text of the console takes: every character beyond
// ASCII that the console shows (【】 and the kanji) is a wide one.
int screenColumns(const std::string& text) {
  int columns = 0;
  for (unsigned char c : text)
    if (c < 0x80)
      columns += 1;
    else if (c >= 0xc0)
      columns += 2;
  return columns;
}

// At every width the status line keeps to one row: each redraw goes back to
// its start and stays short of the last column, where the terminal would wrap.
TEST(Terminal, StatusLineFitsTheTerminalWidth) {
  SKIP_WITHOUT_TERMINAL();
  const struct {
    int columns;
    std::string status;  // the small drawing's last status line
  } cases[] = {
      {80, "【ZAF_VRML ver1.34】 文字:   2/3000 円:  2/500 直線:   0/6000 G:0 L:0 100.0%"},
      {60, "文字:   2/3000 円:  2/500 直線:   0/6000 G:0 L:0 100.0%"},
      {40, "文字:   2 円:  2 直線:   0 100.0%"},
  };
  for (const auto& c : cases) {
    WorkDir small("fit_small_" + std::to_string(c.columns));
    writeAll(small.path / "jwc_temp.txt", Drawing);
    Outcome got = runIn(small.path, Console::Terminal, "C.UTF-8", {}, {}, c.columns);
    EXPECT_EQ(got.status, 0);
    EXPECT_EQ(screenOf(got.console).rows,
              (std::vector<std::string>{c.status, "VRMLfile【zaf_vrml.wrl】を作成しました", ""}))
        << c.columns;

    // The house redraws its line hundreds of times, the loop finder's figure among them.
    WorkDir house("fit_house_" + std::to_string(c.columns));
    for (const char* name : {"jwc_temp.txt", "zaf_vrml.cfg", "brick.png"})
      fs::copy_file(fs::path(ZAF_EXAMPLES) / "house" / name, house.path / name);
    got = runIn(house.path, Console::Terminal, "C.UTF-8", {}, {}, c.columns);
    EXPECT_EQ(got.status, 0);
    size_t end = got.console.find("\x1b[0m\n");
    ASSERT_NE(end, std::string::npos);
    std::string line = got.console.substr(0, end);
    EXPECT_EQ(line.find('\n'), std::string::npos) << c.columns << ": the line never ends early";
    int redraws = 0;
    for (size_t at = line.find('\r'); at != std::string::npos; at = line.find('\r', at + 1)) {
      size_t next = line.find('\r', at + 1);
      std::string drawn =
          line.substr(at + 1, next == std::string::npos ? std::string::npos : next - at - 1);
      ASSERT_EQ(drawn.rfind("\x1b[33m", 0), 0u) << drawn;
      EXPECT_LT(screenColumns(drawn.substr(5)), c.columns) << c.columns << ": " << drawn;
      ++redraws;
    }
    EXPECT_GT(redraws, 10) << c.columns;
  }
}

// The house's loop finder reports figures that fall back as lines are added;
// the figure shown only grows and ends at 100.
TEST(Terminal, LinesConsoleProgressOnlyGrowsToOneHundred) {
  SKIP_WITHOUT_TERMINAL();
  WorkDir dir("progress");
  for (const char* name : {"jwc_temp.txt", "zaf_vrml.cfg", "brick.png"})
    fs::copy_file(fs::path(ZAF_EXAMPLES) / "house" / name, dir.path / name);
  Outcome got = runIn(dir.path, Console::Terminal, "C.UTF-8", {});
  EXPECT_EQ(got.status, 0);
  std::vector<double> figures;
  for (size_t at = got.console.find('%'); at != std::string::npos;
       at = got.console.find('%', at + 1))
    figures.push_back(std::stod(got.console.substr(at - 5, 5)));
  ASSERT_GE(figures.size(), 3u);
  EXPECT_GT(figures[figures.size() - 2], 0.0) << "the loop finder showed its progress";
  EXPECT_LT(figures[figures.size() - 2], 100.0);
  for (size_t k = 1; k < figures.size(); ++k)
    EXPECT_GE(figures[k], figures[k - 1]) << "figure " << k;
  EXPECT_EQ(figures.back(), 100.0);
}

// Interrupted in the middle of its scene (the shim raises SIGINT at a chosen
// write), the run still leaves the colour reset and the status line ended.
TEST(Terminal, LinesConsoleEndsItsLineWhenInterrupted) {
  SKIP_WITHOUT_TERMINAL();
  WorkDir dir("interrupted");
  for (const char* name : {"jwc_temp.txt", "zaf_vrml.cfg", "brick.png"})
    fs::copy_file(fs::path(ZAF_EXAMPLES) / "house" / name, dir.path / name);
  Outcome got = runIn(dir.path, Console::Terminal, "C.UTF-8", {},
                      {{"LD_PRELOAD", ZAF_INTERRUPT_SHIM},
                       {"ASAN_OPTIONS", "verify_asan_link_order=0"},
                       {"ZAF_SHIM_AT", "print:1"},
                       {"ZAF_SHIM_SIGNAL", std::to_string(SIGINT)}});
  EXPECT_EQ(got.status, -1) << "ended by the signal";
  Screen screen = screenOf(got.console);
  ASSERT_EQ(screen.rows.size(), 2u) << got.console;
  EXPECT_EQ(screen.rows[0].rfind("【ZAF_VRML ver1.34】 文字:  39/3000 円:  8/500 直線:", 0), 0u)
      << screen.rows[0];
  EXPECT_EQ(screen.rows[1], "");
  EXPECT_EQ(screen.lastColour, "0");
  EXPECT_EQ(screen.foreign, std::vector<std::string>{});
  EXPECT_EQ(readAll(dir.path / "jwc_temp.txt"),
            readAll(fs::path(ZAF_EXAMPLES) / "house" / "jwc_temp.txt"));
}

// Through a pipe, --console=lines gives the Lines console in Shift_JIS, as
// the host's console is given there: bytes as they are.
TEST(Terminal, LinesConsoleThroughAPipeWhenAskedFor) {
  WorkDir dir("lines_pipe");
  writeAll(dir.path / "jwc_temp.txt", Drawing);
  Outcome got = runIn(dir.path, Console::Pipe, "C.UTF-8", {"--console=lines"});
  EXPECT_EQ(got.status, 0);
  const std::string counts =
      "【ZAF_VRML ver1.34】 文字:   2/3000 円:  2/500 直線:   0/6000 G:0 L:0 100.0%";
  const std::string tail = toShiftJis(counts + "\x1b[0m\nVRMLfile【zaf_vrml.wrl】を作成しました\n");
  ASSERT_GE(got.console.size(), tail.size());
  EXPECT_EQ(got.console.substr(got.console.size() - tail.size()), tail);
}

TEST(Terminal, FatalErrorsShowAsUtf8) {
  SKIP_WITHOUT_TERMINAL();
  const struct {
    const char* name;
    const char* interchange;
    std::vector<std::string> args;
    const char* expected;
  } cases[] = {
      {"empty_interchange",
       "",
       {"--console=host"},
       "zaf_vrml: jwc_temp.txt: is empty\n\x1b[05;22H  JWC_TEMP.TXTを読めません"},
      {"empty_file_name",
       Drawing,
       {"--console=host", "/F"},
       "zaf_vrml: /F: names no file\n\x1b[05;22H  データを書き込めません "
       "ファイル名を確かめてください"},
  };
  for (const auto& c : cases) {
    WorkDir dir(c.name);
    writeAll(dir.path / "jwc_temp.txt", c.interchange);
    Outcome got = runIn(dir.path, Console::Terminal, "C.UTF-8", c.args);
    EXPECT_EQ(got.status, 1) << c.name;
    EXPECT_EQ(got.console, c.expected) << c.name;
    EXPECT_EQ(readAll(dir.path / "jwc_temp.txt"), c.interchange) << c.name;
  }
}

// The Lines console: the message is a red line of its own, after the status
// line where that was shown, and the English reason stands on its own line.
TEST(Terminal, LinesConsoleShowsAFatalErrorOnALineOfItsOwn) {
  SKIP_WITHOUT_TERMINAL();
  const struct {
    const char* name;
    const char* interchange;
    std::vector<std::string> args;
    std::vector<std::string> rows;
  } cases[] = {
      {"before_the_status",
       "",
       {},
       {"zaf_vrml: jwc_temp.txt: is empty", "JWC_TEMP.TXTを読めません", ""}},
      {"after_the_status",
       Drawing,
       {"-o", "/dev/full"},
       {"【ZAF_VRML ver1.34】 文字:   2/3000 円:  2/500 直線:   0/6000 G:0 L:0   0.0%",
        "zaf_vrml: /dev/full: No space left on device",
        "データを書き込めません ファイル名を確かめてください", ""}},
  };
  for (const auto& c : cases) {
    WorkDir dir(c.name);
    writeAll(dir.path / "jwc_temp.txt", c.interchange);
    Outcome got = runIn(dir.path, Console::Terminal, "C.UTF-8", c.args);
    EXPECT_EQ(got.status, 1) << c.name;
    Screen screen = screenOf(got.console);
    EXPECT_EQ(screen.rows, c.rows) << c.name;
    EXPECT_EQ(screen.foreign, std::vector<std::string>{}) << c.name;
    EXPECT_EQ(screen.lastColour, "0") << c.name;
    EXPECT_EQ(readAll(dir.path / "jwc_temp.txt"), c.interchange) << c.name;
  }
}

TEST(Terminal, HelpAndVersionAnswerAndTouchNoFile) {
  const struct {
    std::vector<std::string> args;
    const char* begins;
  } cases[] = {
      {{"--version"}, "zaf_vrml 1.34\n"},
      {{"--help"}, "Usage: zaf_vrml "},
      // The question is answered before any option acts: no /F file is made.
      {{"/Fother.wrl", "--help", "/L"}, "Usage: zaf_vrml "},
      {{"--version", "--help"}, "zaf_vrml 1.34\n"},
  };
  for (const auto& c : cases) {
    WorkDir dir("question");
    writeAll(dir.path / "jwc_temp.txt", Drawing);
    Outcome got = runIn(dir.path, Console::Pipe, "C.UTF-8", c.args);
    const std::string what = c.args.front() + (c.args.size() > 1 ? " ..." : "");
    EXPECT_EQ(got.status, 0) << what;
    EXPECT_EQ(got.console.rfind(c.begins, 0), 0u) << what << ": " << got.console;
    if (std::string(c.begins).back() == '\n') {
      EXPECT_EQ(got.console, c.begins) << what;
    }
    std::vector<std::string> files;
    for (const auto& entry : fs::directory_iterator(dir.path))
      files.push_back(entry.path().filename().string());
    EXPECT_EQ(files, std::vector<std::string>{"jwc_temp.txt"}) << what;
    EXPECT_EQ(readAll(dir.path / "jwc_temp.txt"), Drawing) << what;
  }
}

// Plain ASCII in lines that fit an 80-column terminal, naming every file,
// every option in its slash and its long form, and every exit status.
TEST(Terminal, HelpIsPlainTextThatNamesEveryOption) {
  SKIP_WITHOUT_TERMINAL();
  WorkDir dir("help");
  Outcome got = runIn(dir.path, Console::Terminal, "C.UTF-8", {"--help"});
  EXPECT_EQ(got.status, 0);
  int lines = 0;
  size_t lineStart = 0;
  for (size_t i = 0; i < got.console.size(); ++i) {
    auto c = static_cast<unsigned char>(got.console[i]);
    EXPECT_TRUE(c == '\n' || (c >= 0x20 && c < 0x7f)) << "byte " << i;
    if (c != '\n') continue;
    ++lines;
    EXPECT_LE(i - lineStart, 79u) << "line " << lines;
    lineStart = i + 1;
  }
  EXPECT_EQ(got.console.back(), '\n');
  for (const char* item : {"/L, --left-handed",
                           "/J, --no-shift-jis",
                           "/E, --line-ribbons",
                           "/A, --cr-line-ends",
                           "/M, --drawing-units",
                           "/C<DIGITS>, --colours=DIGITS",
                           "/F<FILE>, -o, --output=FILE",
                           "--config=FILE",
                           "--console=STYLE",
                           "-h, --help",
                           "--version",
                           "jwc_temp.txt",
                           "zaf_vrml.cfg",
                           "zaf_vrml.wrl",
                           "Japanese",
                           "0 black,",
                           "4 green, 5 cyan, 6 yellow",
                           "Exit status: 0",
                           "1 after",
                           "2 after"})
    EXPECT_NE(got.console.find(item), std::string::npos) << item;
}

}  // namespace
