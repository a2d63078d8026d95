// What the converter promises about its files, end to end: the previous
// scene survives a run that fails or is interrupted, two runs at once leave
// one complete scene, no output replaces an input, inputs that are no regular
// files end the run at once, and jwc_temp.txt holds the whole drawing or
// "dummy" at every moment. Each case runs the built converter in a fresh
// temporary directory; a preloaded shim stops or signals it at a chosen
// moment, so nothing depends on timing.
#include <gtest/gtest.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "bytes_name.h"
#include "e2e_run.h"
#include "scene_check.h"

namespace {

using namespace e2e;

const std::string Fatal1 = "\\e[05;22H  データを書き込めません ファイル名を確かめてください";
const std::string Fatal3 = "\\e[05;22H  JWC_TEMP.TXTを読めません";
const std::string CompletionMark = toShiftJis("VRMLfile【");
const std::string OldScene = "#VRML V1.0 ascii\r\n# the scene of an earlier run\r\n";
const std::string OneCircle = "hq\nci 0 0 1000\n";

// A plan of n by n rooms of 3 m: every wall piece a line of its own with the
// height text 0,2.4 on every corner, so every piece becomes a wall face. For
// n = 50 that is 5100 walls, a scene of several MB.
std::string wallGrid(int n) {
  std::string out = "hq\nlg0\nly0\nlt1\nlc1\n";
  const long m = 3000;
  auto line = [&out](long x1, long y1, long x2, long y2) {
    for (long value : {x1, y1, x2, y2}) out.append(" ").append(std::to_string(value));
    out += '\n';
  };
  for (long r = 0; r <= n; ++r)
    for (long c = 0; c < n; ++c) {
      line(c * m, r * m, (c + 1) * m, r * m);
      line(r * m, c * m, r * m, (c + 1) * m);
    }
  for (long r = 0; r <= n; ++r)
    for (long c = 0; c <= n; ++c)
      out += "c2 " + std::to_string(c * m) + " " + std::to_string(r * m) + " 1 0 \"0,2.4\n";
  return out;
}

struct Launch {
  std::vector<std::string> args = {};
  std::string shimAt = {};  // ZAF_SHIM_AT, none when empty
  int shimSignal = 0;       // ZAF_SHIM_SIGNAL
  long fileSizeLimit = 0;   // bytes a file may grow to, none when 0
  bool fileSizeSignal =
      false;           // a file past the limit sends SIGXFSZ, as a shell's ulimit leaves it
  int consoleFd = -1;  // the console's descriptor instead of a file, when not -1
  int closeFd = -1;    // a descriptor the converter must not hold
  bool withoutPrivileges = false;  // root without the capabilities that pass file permissions
};

// Starts the converter in dir; console and standard error go to files.
pid_t start(const fs::path& dir, const Launch& launch, const fs::path& console,
            const fs::path& errors) {
  pid_t child = fork();
  if (child != 0) return child;
  if (launch.closeFd >= 0) close(launch.closeFd);
  if (launch.consoleFd >= 0 ? dup2(launch.consoleFd, STDOUT_FILENO) < 0
                            : !freopen(console.c_str(), "wb", stdout))
    _exit(127);
  if (chdir(dir.c_str()) != 0 || !freopen(errors.c_str(), "wb", stderr)) _exit(127);
  if (!launch.shimAt.empty()) {
    setenv("LD_PRELOAD", ZAF_INTERRUPT_SHIM, 1);
    setenv("ASAN_OPTIONS", "verify_asan_link_order=0", 1);
    setenv("ZAF_SHIM_AT", launch.shimAt.c_str(), 1);
    setenv("ZAF_SHIM_SIGNAL", std::to_string(launch.shimSignal).c_str(), 1);
  }
  if (launch.fileSizeLimit > 0) {
    // A write beyond the limit then fails with EFBIG, as on a full disk.
    signal(SIGXFSZ, launch.fileSizeSignal ? SIG_DFL : SIG_IGN);
    rlimit limit{static_cast<rlim_t>(launch.fileSizeLimit),
                 static_cast<rlim_t>(launch.fileSizeLimit)};
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(126);
  }
  if (launch.withoutPrivileges && geteuid() == 0)
    for (int cap = 0; cap < 64; ++cap) prctl(PR_CAPBSET_DROP, cap, 0, 0, 0);
  std::vector<char*> argv{const_cast<char*>(ZAF_BINARY)};
  for (const std::string& a : launch.args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  alarm(120);  // a run that hangs ends by SIGALRM
  execv(ZAF_BINARY, argv.data());
  _exit(127);
}

int waitFor(pid_t child, int options = 0) {
  int status = 0;
  waitpid(child, &status, options);
  return status;
}

bool exitedWith(int status, int code) { return WIFEXITED(status) && WEXITSTATUS(status) == code; }

// How a child ended, for the message of a failed check.
std::string describeStatus(int status) {
  if (WIFEXITED(status)) return "exit status " + std::to_string(WEXITSTATUS(status));
  if (WIFSIGNALED(status)) return std::string("ended by ") + strsignal(WTERMSIG(status));
  if (WIFSTOPPED(status)) return std::string("stopped by ") + strsignal(WSTOPSIG(status));
  return "wait status " + std::to_string(status);
}

// Every entry of a folder: a file's bytes, a link's target, or the kind.
std::map<std::string, std::string> snapshot(const fs::path& dir) {
  std::map<std::string, std::string> entries;
  for (const auto& entry : fs::directory_iterator(dir)) {
    const std::string name = entry.path().filename().string();
    if (entry.is_symlink())
      entries[name] = "link to " + fs::read_symlink(entry.path()).string();
    else if (entry.is_regular_file())
      entries[name] = readFile(entry.path());
    else
      entries[name] = "(not a file)";
  }
  return entries;
}

bool holdsTemporaryFile(const fs::path& dir) {
  for (const auto& entry : fs::directory_iterator(dir))
    if (entry.path().filename().string().rfind(".zaf_vrml-", 0) == 0) return true;
  return false;
}

void expectSound(const std::string& scene, const char* lineEnd) {
  const char* fault = sceneFault(scene.data(), scene.size(), lineEnd);
  EXPECT_EQ(fault, nullptr) << (fault != nullptr ? fault : "");
}

// A PNG of 8-bit grey pixels from its zlib stream of rows.
std::string pngOf(uint32_t width, uint32_t height, const std::string& rows) {
  auto chunk = [](std::string& out, const char* type, const std::string& data) {
    auto big = [&out](uint32_t v) {
      for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((v >> shift) & 0xff);
    };
    big(static_cast<uint32_t>(data.size()));
    const std::string typed = std::string(type) + data;
    out += typed;
    big(static_cast<uint32_t>(
        crc32(0, reinterpret_cast<const Bytef*>(typed.data()), static_cast<uInt>(typed.size()))));
  };
  std::string header;
  for (uint32_t v : {width, height})
    for (int shift = 24; shift >= 0; shift -= 8) header += static_cast<char>((v >> shift) & 0xff);
  header += std::string("\x08\x00\x00\x00\x00", 5);  // 8 bits, grey, no interlace
  std::string png = "\x89PNG\r\n\x1a\n";
  chunk(png, "IHDR", header);
  chunk(png, "IDAT", rows);
  chunk(png, "IEND", "");
  return png;
}

// A 2 x 2 grey image.
std::string smallPng() {
  const unsigned char rows[] = {0, 10, 20, 0, 30, 40};
  unsigned char packed[64];
  uLongf size = sizeof packed;
  compress(packed, &size, rows, sizeof rows);
  return pngOf(2, 2, std::string(reinterpret_cast<char*>(packed), size));
}

// A black image of side x side pixels whose file is small: its rows (a filter
// byte and side pixels each, all zero) compressed a mebibyte at a time, each
// flushed whole, so that every mebibyte after the first compresses to the
// same bytes and is written as those.
std::string blackPng(uint32_t side) {
  const uint64_t total = uint64_t(side) * (side + 1);
  const uInt piece = 1u << 20;
  const std::string zeros(piece, '\0');
  z_stream z{};
  deflateInit(&z, 9);
  auto squeeze = [&z, &zeros](uInt size, int flush) {
    std::string out(size / 8 + 4096, '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(zeros.data()));
    z.avail_in = size;
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    deflate(&z, flush);
    out.resize(out.size() - z.avail_out);
    return out;
  };
  std::string rows = squeeze(piece, Z_FULL_FLUSH);
  const std::string again = squeeze(piece, Z_FULL_FLUSH);
  EXPECT_EQ(squeeze(piece, Z_FULL_FLUSH), again) << "a flushed mebibyte compresses alike";
  uint64_t done = 3ull * piece;
  rows += again + again;
  for (; done + piece <= total; done += piece) rows += again;
  // The last piece ends the stream; its check value is made by hand below.
  std::string last = squeeze(static_cast<uInt>(total - done), Z_FINISH);
  deflateEnd(&z);
  last.resize(last.size() - 4);
  rows += last;
  uLong check = adler32(0, nullptr, 0);
  const uLong pieceCheck = adler32(1, reinterpret_cast<const Bytef*>(zeros.data()), piece);
  for (uint64_t at = 0; at + piece <= total; at += piece)
    check = adler32_combine(check, pieceCheck, piece);
  const uLong tail = total % piece;
  check = adler32_combine(
      check, adler32(1, reinterpret_cast<const Bytef*>(zeros.data()), static_cast<uInt>(tail)),
      static_cast<z_off_t>(tail));
  for (int shift = 24; shift >= 0; shift -= 8) rows += static_cast<char>((check >> shift) & 0xff);
  return pngOf(side, side, rows);
}

// A 2 x 2 BMP of 24-bit pixels, which the glTF output turns into a PNG.
std::string smallBmp() {
  auto little = [](std::string& out, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out += static_cast<char>((v >> (8 * i)) & 0xff);
  };
  std::string bmp = "BM";
  little(bmp, 54 + 16, 4);
  little(bmp, 0, 4);
  little(bmp, 54, 4);
  little(bmp, 40, 4);
  little(bmp, 2, 4);
  little(bmp, 2, 4);
  little(bmp, 1, 2);
  little(bmp, 24, 2);
  for (int i = 0; i < 6; ++i) little(bmp, 0, 4);
  for (int row = 0; row < 2; ++row)
    bmp += std::string("\x10\x20\x30\x40\x50\x60\0\0", 8);  // rows of 4 bytes
  return bmp;
}

// How many images a .glb file embeds: the "mimeType" entries of its JSON.
int imagesIn(const std::string& glb) {
  int count = 0;
  for (size_t at = glb.find("\"mimeType\""); at != std::string::npos;
       at = glb.find("\"mimeType\"", at + 1))
    ++count;
  return count;
}

// A grey image of noise (a fixed sequence), its rows stored uncompressed, so
// that the file is as large as its pixels.
std::string noisePng(uint32_t side) {
  std::string raw;
  uint32_t state = 12345;
  for (uint32_t y = 0; y < side; ++y) {
    raw += '\0';
    for (uint32_t x = 0; x < side; ++x) {
      state = state * 1103515245u + 12345u;
      raw += static_cast<char>(state >> 24);
    }
  }
  std::string packed(compressBound(static_cast<uLong>(raw.size())), '\0');
  uLongf size = static_cast<uLongf>(packed.size());
  compress2(reinterpret_cast<Bytef*>(packed.data()), &size,
            reinterpret_cast<const Bytef*>(raw.data()), static_cast<uLong>(raw.size()), 0);
  packed.resize(size);
  return pngOf(side, side, packed);
}

// The file a .gltf file's buffer is: its "uri", in the folder of the .gltf.
std::string bufferOf(const std::string& gltf) {
  const size_t buffers = gltf.find("\"buffers\"");
  const size_t uri = gltf.find("\"uri\": \"", buffers);
  if (buffers == std::string::npos || uri == std::string::npos) return "";
  return gltf.substr(uri + 8, gltf.find('"', uri + 8) - uri - 8);
}

class Files : public testing::Test {
 protected:
  void SetUp() override {
    const auto* info = testing::UnitTest::GetInstance()->current_test_info();
    scratch = fs::temp_directory_path() /
              ("zaf_files_" + std::string(info->name()) + "_" + std::to_string(getpid()));
    fs::remove_all(scratch);
    fs::create_directories(scratch / "work");
    work = scratch / "work";
  }
  void TearDown() override {
    if (!HasFailure()) fs::remove_all(scratch);
  }
  void write(const std::string& name, const std::string& bytes) {
    std::ofstream(work / name, std::ios::binary) << bytes;
  }
  // Runs to the end and returns the wait status.
  int run(const Launch& launch, const std::string& tag = "run") {
    return waitFor(start(work, launch, console(tag), errors(tag)));
  }
  fs::path console(const std::string& tag = "run") { return scratch / (tag + ".console"); }
  fs::path errors(const std::string& tag = "run") { return scratch / (tag + ".stderr"); }

  fs::path scratch, work;
};

// Run A stops in the middle of its scene; run B starts and ends; then A goes
// on and ends. Both complete, and the file is A's scene alone: A writes bare
// CR line ends (/A), B CR LF, so a single CR LF would show B's bytes in it.
TEST_F(Files, TwoRunsAtOnceLeaveTheSceneOfTheLaterOne) {
  write("jwc_temp.txt", wallGrid(50));
  const fs::path output = work / "zaf_vrml.wrl";
  pid_t a = start(work, {.args = {"/A"}, .shimAt = "print:10", .shimSignal = SIGSTOP}, console("a"),
                  errors("a"));
  ASSERT_TRUE(WIFSTOPPED(waitFor(a, WUNTRACED)));
  EXPECT_TRUE(holdsTemporaryFile(work));
  EXPECT_FALSE(fs::exists(output)) << "the scene of a run is in place before it is complete";

  const int statusB = run({}, "b");
  EXPECT_TRUE(exitedWith(statusB, 0)) << describeStatus(statusB);
  const std::string first = readFile(output);
  EXPECT_GT(first.size(), 2000000u);
  expectSound(first, "\r\n");

  kill(a, SIGCONT);
  const int statusA = waitFor(a);
  EXPECT_TRUE(exitedWith(statusA, 0)) << describeStatus(statusA);
  const std::string later = readFile(output);
  expectSound(later, "\r");
  EXPECT_EQ(later.find("\r\n"), std::string::npos) << "the scene holds bytes of the other run";
  EXPECT_NE(later.find("# ==================================="), std::string::npos);
  EXPECT_EQ(readFile(work / "jwc_temp.txt"), "dummy");
  EXPECT_FALSE(holdsTemporaryFile(work));
  // The grid fills the LineTable: both runs warn of that alike, and of nothing else.
  EXPECT_EQ(readFile(errors("a")), readFile(errors("b")));
  for (const std::string& line : linesOf(readFile(errors("b"))))
    EXPECT_NE(line.find(" lines over the capacity of 6000 were left out"), std::string::npos)
        << line;
  for (const char* tag : {"a", "b"})
    EXPECT_NE(readFile(console(tag)).find(CompletionMark), std::string::npos) << tag;
}

// A disk that fills up (a file size limit) during the scene: fatal error 1,
// the previous scene and the drawing as they were, no temporary file left.
TEST_F(Files, AFullDiskKeepsThePreviousScene) {
  const std::string drawing = wallGrid(50);
  write("jwc_temp.txt", drawing);
  write("zaf_vrml.wrl", OldScene);
  EXPECT_TRUE(exitedWith(run({.fileSizeLimit = 256 << 10}), 1));
  const std::string shown = readFile(console());
  const std::string fatal = expand(Fatal1, "");
  EXPECT_TRUE(shown.size() > fatal.size() &&
              shown.compare(shown.size() - fatal.size(), fatal.size(), fatal) == 0)
      << shown.substr(shown.size() > 80 ? shown.size() - 80 : 0);
  EXPECT_EQ(readFile(errors()), "zaf_vrml: zaf_vrml.wrl: File too large\n");
  EXPECT_EQ(readFile(work / "zaf_vrml.wrl"), OldScene);
  EXPECT_EQ(readFile(work / "jwc_temp.txt"), drawing);
  EXPECT_FALSE(holdsTemporaryFile(work));
}

// Interrupted in the middle of the scene: the run ends by the signal, and
// the previous scene, the drawing and the folder are as they were.
TEST_F(Files, AnInterruptedRunKeepsThePreviousSceneAndTheDrawing) {
  const std::string drawing = wallGrid(50);
  for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
    write("jwc_temp.txt", drawing);
    write("zaf_vrml.wrl", OldScene);
    const auto before = snapshot(work);
    int status = run({.shimAt = "print:10", .shimSignal = signal});
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << strsignal(signal);
    EXPECT_EQ(snapshot(work), before) << strsignal(signal);
    EXPECT_NE(readFile(console()).find(expand("\\e[1;66H0", "")), std::string::npos)
        << "the run was not yet in its second pass";
  }
}

// Killed between writing "dummy" and putting it in place: the drawing stays
// whole beside the complete scene. SIGKILL cannot be caught, so its temporary
// file, holding "dummy", stays behind. SIGTERM there waits until the rename is
// done: "dummy" is in place, no temporary file is left, and nothing is
// reported as created.
TEST_F(Files, AKillBeforeDummyIsInPlaceLeavesTheWholeDrawing) {
  struct Row {
    int signal;
    std::string interchange;
    std::vector<std::string> leftOver;
  };
  const Row rows[] = {{SIGKILL, OneCircle, {"dummy"}}, {SIGTERM, "dummy", {}}};
  for (const Row& row : rows) {
    write("jwc_temp.txt", OneCircle);
    int status = run({.shimAt = "rename:jwc_temp.txt", .shimSignal = row.signal});
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == row.signal) << strsignal(row.signal);
    EXPECT_EQ(readFile(work / "jwc_temp.txt"), row.interchange) << strsignal(row.signal);
    expectSound(readFile(work / "zaf_vrml.wrl"), "\r\n");
    EXPECT_EQ(readFile(console()).find(CompletionMark), std::string::npos);
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(work))
      if (entry.path().filename().string().rfind(".zaf_vrml-", 0) == 0) {
        left.push_back(readFile(entry.path()));
        fs::remove(entry.path());
      }
    EXPECT_EQ(left, row.leftOver) << strsignal(row.signal);
  }
}

// An output that is an input under any name is refused before anything is
// read or written: fatal error 1, its reason, every file as it was.
TEST_F(Files, AnOutputThatNamesAnInputIsRefused) {
  struct Row {
    std::vector<std::string> args;
    const char* errors;
    bool gltf = false;  // needs the glTF output
  };
  const Row rows[] = {
      {{"/Fjwc_temp.txt"}, "zaf_vrml: jwc_temp.txt: the output names the interchange file\n"},
      {{"/F./jwc_temp.txt"}, "zaf_vrml: ./jwc_temp.txt: the output names the interchange file\n"},
      {{"/Fhard.wrl"}, "zaf_vrml: hard.wrl: the output names the interchange file\n"},
      {{"/Flink.wrl"}, "zaf_vrml: link.wrl: the output names the interchange file\n"},
      {{"/Fzaf_vrml.cfg"}, "zaf_vrml: zaf_vrml.cfg: the output names the configuration file\n"},
      {{"/fZAF.wrl", "/Fcfg-link.wrl"},
       "zaf_vrml: cfg-link.wrl: the output names the configuration file\n"},
      // Without /F: the default name, a link to the material file.
      {{}, "zaf_vrml: zaf_vrml.wrl: the output names the configuration file\n"},
      // The glTF file is an output too, refused before the VRML file is written.
      {{"-o", "scene.wrl", "--gltf=link.wrl"},
       "zaf_vrml: link.wrl: the output names the interchange file\n",
       true},
      {{"-o", "scene.wrl", "--gltf"},
       "zaf_vrml: scene.glb: the output names the configuration file\n",
       true},
  };
  write("jwc_temp.txt", OneCircle);
  write("zaf_vrml.cfg", "/red,1,0,0\n");
  fs::create_hard_link(work / "jwc_temp.txt", work / "hard.wrl");
  fs::create_symlink("jwc_temp.txt", work / "link.wrl");
  fs::create_symlink("zaf_vrml.cfg", work / "cfg-link.wrl");
  fs::create_symlink("zaf_vrml.cfg", work / "zaf_vrml.wrl");
  fs::create_symlink("zaf_vrml.cfg", work / "scene.glb");
  for (const Row& row : rows) {
    if (row.gltf && !ZAF_HAS_GLTF) continue;
    auto before = snapshot(work);
    before.erase("ZAF.wrl");  // the first /F of its row, probed and created
    EXPECT_TRUE(exitedWith(run({.args = row.args}), 1)) << row.errors;
    EXPECT_EQ(readFile(console()), expand(Fatal1, "")) << row.errors;
    EXPECT_EQ(readFile(errors()), row.errors);
    auto after = snapshot(work);
    after.erase("ZAF.wrl");
    EXPECT_EQ(after, before) << row.errors;
  }
}

// Inputs that are no regular files end the run at once with their reason: the
// configuration file counts as missing, the interchange file as unreadable.
// An output that is a pipe nobody reads fails instead of waiting.
TEST_F(Files, InputsThatAreNoRegularFilesEndTheRunAtOnce) {
  struct Row {
    const char* name;
    const char* make;  // "fifo", "dir" or the target of a symbolic link
    int status;
    const char* errors;
  };
  const Row rows[] = {
      {"zaf_vrml.cfg", "fifo", 0, "zaf_vrml: zaf_vrml.cfg: not a regular file\n"},
      {"zaf_vrml.cfg", "/dev/zero", 0, "zaf_vrml: zaf_vrml.cfg: not a regular file\n"},
      {"zaf_vrml.cfg", "dir", 0, "zaf_vrml: zaf_vrml.cfg: Is a directory\n"},
      {"jwc_temp.txt", "fifo", 1, "zaf_vrml: jwc_temp.txt: not a regular file\n"},
      {"jwc_temp.txt", "/dev/urandom", 1, "zaf_vrml: jwc_temp.txt: not a regular file\n"},
      {"zaf_vrml.wrl", "fifo", 1, "zaf_vrml: zaf_vrml.wrl: No such device or address\n"},
  };
  for (const Row& row : rows) {
    fs::remove_all(work);
    fs::create_directories(work);
    write("jwc_temp.txt", OneCircle);
    fs::remove(work / row.name);
    const std::string make = row.make;
    if (make == "fifo")
      ASSERT_EQ(mkfifo((work / row.name).c_str(), 0644), 0);
    else if (make == "dir")
      fs::create_directory(work / row.name);
    else
      fs::create_symlink(make, work / row.name);
    const auto before = snapshot(work);
    EXPECT_TRUE(exitedWith(run({}), row.status)) << row.name << " " << make;
    EXPECT_EQ(readFile(errors()), row.errors) << row.name << " " << make;
    const std::string shown = readFile(console());
    if (row.status == 0) {
      EXPECT_NE(shown.find(CompletionMark), std::string::npos);
      EXPECT_EQ(readFile(work / "jwc_temp.txt"), "dummy");
      expectSound(readFile(work / "zaf_vrml.wrl"), "\r\n");
    } else {
      const std::string fatal =
          expand(std::string(row.name) == "jwc_temp.txt" ? Fatal3 : Fatal1, "");
      EXPECT_EQ(shown.substr(shown.size() - std::min(shown.size(), fatal.size())), fatal);
      EXPECT_EQ(snapshot(work), before) << row.name << " " << make;
    }
  }
}

// A symbolic link at the output's name is written through: the link stays,
// its target gets the scene. The new files keep the permission bits of the
// ones they replace.
TEST_F(Files, ALinkIsWrittenThroughAndPermissionsAreKept) {
  write("jwc_temp.txt", OneCircle);
  fs::create_directories(work / "scenes");
  std::ofstream(work / "scenes" / "real.wrl", std::ios::binary) << OldScene;
  fs::create_symlink("scenes/real.wrl", work / "zaf_vrml.wrl");
  chmod((work / "jwc_temp.txt").c_str(), 0640);
  chmod((work / "scenes" / "real.wrl").c_str(), 0604);
  EXPECT_TRUE(exitedWith(run({}), 0));
  EXPECT_EQ(readFile(errors()), "");
  EXPECT_TRUE(fs::is_symlink(work / "zaf_vrml.wrl"));
  expectSound(readFile(work / "scenes" / "real.wrl"), "\r\n");
  EXPECT_EQ(readFile(work / "jwc_temp.txt"), "dummy");
  struct stat file;
  ASSERT_EQ(stat((work / "jwc_temp.txt").c_str(), &file), 0);
  EXPECT_EQ(file.st_mode & 07777, 0640u);
  ASSERT_EQ(stat((work / "scenes" / "real.wrl").c_str(), &file), 0);
  EXPECT_EQ(file.st_mode & 07777, 0604u);
  EXPECT_FALSE(holdsTemporaryFile(work));
  EXPECT_FALSE(holdsTemporaryFile(work / "scenes"));
}

// A folder that takes no new file: the scene goes to a folder that does, and
// "dummy" is written into jwc_temp.txt itself.
TEST_F(Files, AFolderThatTakesNoNewFileGetsDummyInPlace) {
  write("jwc_temp.txt", OneCircle);
  fs::create_directories(work / "out");
  chmod(work.c_str(), 0555);
  // Whether a run without privileges really cannot create a file here.
  pid_t probe = fork();
  if (probe == 0) {
    if (geteuid() == 0)
      for (int cap = 0; cap < 64; ++cap) prctl(PR_CAPBSET_DROP, cap, 0, 0, 0);
    const char* argv[] = {"/bin/sh", "-c", "(: > \"$0/x\") 2>/dev/null && exit 1; exit 0",
                          work.c_str(), nullptr};
    execv("/bin/sh", const_cast<char**>(argv));
    _exit(2);
  }
  if (!exitedWith(waitFor(probe), 0)) {
    chmod(work.c_str(), 0755);
    fs::remove(work / "x");
    GTEST_SKIP() << "a folder without write permission takes new files here";
  }
  EXPECT_TRUE(exitedWith(run({.args = {"/Fout/scene.wrl"}, .withoutPrivileges = true}), 0));
  chmod(work.c_str(), 0755);
  EXPECT_EQ(readFile(errors()), "");
  EXPECT_EQ(readFile(work / "jwc_temp.txt"), "dummy");
  expectSound(readFile(work / "out" / "scene.wrl"), "\r\n");
  EXPECT_FALSE(holdsTemporaryFile(work / "out"));
}

// A wall of the layer "brick", whose material record names the texture brick.png.
const std::string BrickWall =
    "hq\nlg0\nly0\nlynbrick\nlt1\nlc1\n 0 0 4000 0\nc2 0 0 1 0 \"0,2.5\nc2 4000 0 1 0 \"0,2.5\n";
const std::string BrickMaterial = "/brick,1,1,1,0.2,0,brick.png,1000,500\n";

// Two outputs that are one file, by any spelling, are refused before anything
// is read: fatal error 1 alone on the console, every file as it was.
TEST_F(Files, OutputsThatNameEachOtherAreRefusedBeforeAnythingIsRead) {
  if (!ZAF_HAS_HTML) GTEST_SKIP() << "built without the page";
  struct Row {
    std::vector<std::string> args;
    const char* errors;
  };
  const Row rows[] = {
      {{"--gltf=x.glb", "--html=x.glb"}, "zaf_vrml: x.glb: the page names the glTF file\n"},
      {{"--gltf=./x.glb", "--html=x.glb"}, "zaf_vrml: x.glb: the page names the glTF file\n"},
      {{"--gltf=zaf_vrml.html", "--html"},
       "zaf_vrml: zaf_vrml.html: the page names the glTF file\n"},
      {{"--html=zaf_vrml.wrl"}, "zaf_vrml: zaf_vrml.wrl: the page names the VRML file\n"},
      // Without --gltf=FILE the glTF file is named like the VRML file: x.glb itself.
      {{"-o", "x.glb", "--gltf"}, "zaf_vrml: x.glb: the glTF file names the VRML file\n"},
  };
  write("jwc_temp.txt", OneCircle);
  write("zaf_vrml.wrl", OldScene);
  for (const Row& row : rows) {
    const auto before = snapshot(work);
    EXPECT_TRUE(exitedWith(run({.args = row.args}), 1)) << row.errors;
    EXPECT_EQ(readFile(console()), expand(Fatal1, "")) << row.errors;
    EXPECT_EQ(readFile(errors()), row.errors);
    EXPECT_EQ(snapshot(work), before) << row.errors;
  }
}

// The page named like the .gltf file's buffer once was: the buffer has a name
// of its own bytes now, and both files are whole.
TEST_F(Files, APageNamedLikeTheOldBufferLeavesTheModelWhole) {
  if (!ZAF_HAS_HTML) GTEST_SKIP() << "built without the page";
  write("jwc_temp.txt", OneCircle);
  EXPECT_TRUE(exitedWith(run({.args = {"--gltf=x.gltf", "--html=x.bin"}}), 0));
  EXPECT_EQ(readFile(errors()), "");
  const std::string model = readFile(work / "x.gltf");
  const size_t uri = model.find("\"uri\": \"x-");
  ASSERT_NE(uri, std::string::npos) << model.substr(0, 200);
  const std::string buffer = model.substr(uri + 8, model.find('"', uri + 8) - uri - 8);
  EXPECT_EQ(buffer.size(), std::string("x-0123456789abcdef.bin").size()) << buffer;
  EXPECT_TRUE(fs::exists(work / buffer));
  EXPECT_EQ(readFile(work / "x.bin").rfind("<!DOCTYPE html>", 0), 0u);
}

// An output that is a texture image the drawing names is refused once the
// drawing is read, before anything is written: every file as it was.
TEST_F(Files, AnOutputThatNamesATextureIsRefused) {
  if (!ZAF_HAS_HTML) GTEST_SKIP() << "built without the page";
  const std::vector<std::vector<std::string>> rows = {{"-o", "brick.png"},
                                                      {"/Fbrick.png"},
                                                      {"--gltf=brick.png"},
                                                      {"--html=brick.png"},
                                                      {"/F./brick.png"}};
  write("jwc_temp.txt", BrickWall);
  write("zaf_vrml.cfg", BrickMaterial);
  write("brick.png", "the texture's bytes");
  for (const auto& args : rows) {
    const auto before = snapshot(work);
    const std::string shown =
        args.back().substr(args.back().find("brick") - (args.back()[2] == '.' ? 2 : 0));
    EXPECT_TRUE(exitedWith(run({.args = args}), 1)) << args.back();
    EXPECT_EQ(readFile(errors()), "zaf_vrml: " + shown + ": the output names a texture image\n");
    EXPECT_EQ(readFile(console()), expand(Fatal1, "")) << args.back();
    EXPECT_EQ(snapshot(work), before) << args.back();
  }
}

// A texture named as a .gltf file's images once were (stem, "-", number): the
// images beside the .gltf file take names of their own bytes and never
// replace it, even where the image is converted (a BMP becomes a PNG).
TEST_F(Files, TheImagesBesideAGltfFileSpareATextureOfTheirOldName) {
  if (!ZAF_HAS_GLTF) GTEST_SKIP() << "built without the glTF output";
  write("jwc_temp.txt", BrickWall);
  write("zaf_vrml.cfg", "/brick,1,1,1,0.2,0,t-0.png,1000,500\n");
  write("t-0.png", smallBmp());
  EXPECT_TRUE(exitedWith(run({.args = {"--gltf=t.gltf"}}), 0));
  EXPECT_EQ(readFile(errors()), "");
  EXPECT_EQ(readFile(work / "t-0.png"), smallBmp());
  EXPECT_EQ(readFile(work / "t.gltf").find("\"uri\": \"t-0.png\""), std::string::npos);
}

// An output that fails (a missing folder) leaves every old output and the
// drawing as they were: the VRML file is not replaced alone.
TEST_F(Files, AFailedOutputLeavesTheOldSetAndTheDrawing) {
  if (!ZAF_HAS_HTML) GTEST_SKIP() << "built without the page";
  const std::vector<std::vector<std::string>> rows = {{"--gltf=/nonexistent/x.glb"},
                                                      {"--gltf", "--html=/nonexistent/x.html"}};
  for (const auto& args : rows) {
    write("jwc_temp.txt", OneCircle);
    write("zaf_vrml.wrl", OldScene);
    write("zaf_vrml.glb", "the old model");
    const auto before = snapshot(work);
    EXPECT_TRUE(exitedWith(run({.args = args}), 1)) << args.back();
    EXPECT_EQ(readFile(errors()), "zaf_vrml: " + args.back().substr(args.back().find('/')) +
                                      ": No such file or directory\n");
    EXPECT_EQ(snapshot(work), before) << args.back();
  }
}

// Texture images are read as the other inputs are: a pipe at the name neither
// holds the run nor feeds it, an image too large to show (a small file of
// 28,000 x 28,000 pixels) is refused from its header, and a file outside the
// drawing's folders is left out unless --textures-from names its folder. Each
// leaves its surfaces untextured with a warning; the VRML file names the
// texture as the drawing gives it.
TEST_F(Files, TexturesAreReadAsInputsAndOnlyFromTheDrawingsFolders) {
  if (!ZAF_HAS_GLTF) GTEST_SKIP() << "built without the glTF output";
  const fs::path outside = scratch / "outside";
  fs::create_directories(outside);
  std::ofstream(outside / "brick.png", std::ios::binary) << smallPng();
  struct Row {
    const char* name;
    std::string texture;  // "fifo", "bomb", "small", or the path of the material record
    std::vector<std::string> args;
    std::string warning;  // "" when the image is embedded
    int images;
  };
  const std::string untextured = "; its surfaces are shown untextured\n";
  // A folder of the drawing's that is a link to one outside it.
  const std::string outsideName = "out/brick.png";
  const Row rows[] = {
      {"fifo", "fifo", {"--gltf"}, "zaf_vrml: brick.png: not a regular file" + untextured, 0},
      {"bomb",
       "bomb",
       {"--gltf"},
       "zaf_vrml: brick.png: an image of 28000 x 28000 pixels, more than 8192 a side" + untextured,
       0},
      {"small", "small", {"--gltf"}, "", 1},
      {"outside",
       outsideName,
       {"--gltf"},
       "zaf_vrml: " + outsideName +
           ": not inside the folder of the drawing or of its materials (--textures-from adds one)" +
           untextured,
       0},
      {"widened", outsideName, {"--gltf", "--textures-from=" + outside.string()}, "", 1},
  };
  const std::string bomb = blackPng(28000);
  EXPECT_LT(bomb.size(), 1000000u);
  for (const Row& row : rows) {
    fs::remove_all(work);
    fs::create_directories(work);
    const bool named = row.texture.find('/') != std::string::npos;
    write("jwc_temp.txt", BrickWall);
    write("zaf_vrml.cfg",
          named ? "/brick,1,1,1,0.2,0," + row.texture + ",1000,500\n" : BrickMaterial);
    fs::create_directory_symlink(outside, work / "out");
    if (row.texture == "fifo") {
      ASSERT_EQ(mkfifo((work / "brick.png").c_str(), 0644), 0);
    }
    if (row.texture == "bomb") write("brick.png", bomb);
    if (row.texture == "small") write("brick.png", smallPng());
    const int status = run({.args = row.args});
    EXPECT_TRUE(exitedWith(status, 0)) << row.name << ": " << describeStatus(status);
    EXPECT_EQ(readFile(errors()), row.warning) << row.name;
    EXPECT_EQ(imagesIn(readFile(work / "zaf_vrml.glb")), row.images) << row.name;
    const std::string texture = named ? row.texture : "brick.png";
    EXPECT_NE(readFile(work / "zaf_vrml.wrl").find("filename \"" + texture + "\""),
              std::string::npos)
        << row.name;
  }
}

// Twenty spellings of one texture file (folders in between, links to it) in
// the material records: the file is read once and embedded once.
TEST_F(Files, OneTextureFileUnderManyNamesIsEmbeddedOnce) {
  if (!ZAF_HAS_GLTF) GTEST_SKIP() << "built without the glTF output";
  const std::vector<std::string> spellings = {"brick.png",
                                              "./brick.png",
                                              "././brick.png",
                                              ".//brick.png",
                                              "sub/../brick.png",
                                              "sub/./../brick.png",
                                              "sub//../brick.png",
                                              "./sub/../brick.png",
                                              "sub/deeper/../../brick.png",
                                              "sub/../sub/../brick.png",
                                              "hard.png",
                                              "./hard.png",
                                              "link.png",
                                              "./link.png",
                                              "sub/link.png",
                                              "sub/../link.png",
                                              "sub/hard.png",
                                              "./sub/hard.png",
                                              "sub/deeper/../hard.png",
                                              "./././brick.png"};
  fs::create_directories(work / "sub" / "deeper");
  write("brick.png", smallPng());
  fs::create_hard_link(work / "brick.png", work / "hard.png");
  fs::create_hard_link(work / "brick.png", work / "sub" / "hard.png");
  fs::create_symlink("brick.png", work / "link.png");
  fs::create_symlink("../brick.png", work / "sub" / "link.png");
  // One wall on each of 20 layers (16 of group 0, 4 of group 1), each layer of its own material.
  std::string drawing = "hq\n", config;
  for (int i = 0; i < 20; ++i) {
    char layer[8], digit[4];
    snprintf(layer, sizeof layer, "m%d", i);
    snprintf(digit, sizeof digit, "%x", i % 16);
    const std::string y = std::to_string(i * 1000);
    drawing.append("lg").append(i < 16 ? "0" : "1").append("\nly").append(digit);
    drawing.append("\nlyn").append(layer).append("\nlt1\nlc1\n");
    drawing.append(" 0 ").append(y).append(" 4000 ").append(y).append("\n");
    drawing.append("c2 0 ")
        .append(y)
        .append(" 1 0 \"0,2.5\nc2 4000 ")
        .append(y)
        .append(" 1 0 \"0,2.5\n");
    config.append("/")
        .append(layer)
        .append(",1,1,1,0.2,0,")
        .append(spellings[size_t(i)])
        .append(",1000,500\n");
  }
  write("jwc_temp.txt", drawing);
  write("zaf_vrml.cfg", config);
  EXPECT_TRUE(exitedWith(run({.args = {"--gltf"}}), 0));
  EXPECT_EQ(readFile(errors()), "");
  EXPECT_EQ(imagesIn(readFile(work / "zaf_vrml.glb")), 1);
}

// /F naming the configuration file that does not exist yet: refused before
// the probe would create it, and nothing is touched.
TEST_F(Files, TheProbeNeverCreatesAnInput) {
  write("jwc_temp.txt", OneCircle);
  const auto before = snapshot(work);
  EXPECT_TRUE(exitedWith(run({.args = {"/Fzaf_vrml.cfg"}}), 1));
  EXPECT_EQ(readFile(errors()),
            "zaf_vrml: zaf_vrml.cfg: the output names the configuration file\n");
  EXPECT_EQ(readFile(console()), expand(Fatal1, ""));
  EXPECT_EQ(snapshot(work), before);
}

// A file size limit as a shell's ulimit leaves it, with SIGXFSZ at its
// default: the write that passes it fails, and the run ends with fatal error
// 1 and its cause instead of being killed with its temporary file left.
TEST_F(Files, AFileSizeLimitEndsTheRunWithItsCause) {
  write("jwc_temp.txt", wallGrid(20));
  write("zaf_vrml.wrl", OldScene);
  const auto before = snapshot(work);
  const int status = run({.fileSizeLimit = 8 << 10, .fileSizeSignal = true});
  EXPECT_TRUE(exitedWith(status, 1)) << describeStatus(status);
  EXPECT_EQ(readFile(errors()), "zaf_vrml: zaf_vrml.wrl: File too large\n");
  EXPECT_EQ(snapshot(work), before);
}

// The console's reader goes away in the middle of the scene (a pipe into a
// command that has read enough): the run ends by SIGPIPE and leaves none of
// its temporary files, every old output as it was.
TEST_F(Files, AConsoleWhoseReaderWentAwayLeavesNoTemporaryFile) {
  if (!ZAF_HAS_HTML) GTEST_SKIP() << "built without the page";
  write("jwc_temp.txt", wallGrid(20));
  write("zaf_vrml.wrl", OldScene);
  const auto before = snapshot(work);
  int pipeFds[2];
  ASSERT_EQ(pipe(pipeFds), 0);
  pid_t child = start(work,
                      {.args = {"--gltf", "--html"},
                       .shimAt = "print:1",
                       .shimSignal = SIGSTOP,
                       .consoleFd = pipeFds[1],
                       .closeFd = pipeFds[0]},
                      console(), errors());
  close(pipeFds[1]);
  ASSERT_TRUE(WIFSTOPPED(waitFor(child, WUNTRACED)));
  EXPECT_TRUE(holdsTemporaryFile(work));
  close(pipeFds[0]);
  kill(child, SIGCONT);
  const int status = waitFor(child);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGPIPE) << describeStatus(status);
  EXPECT_EQ(snapshot(work), before);
}

// The .gltf set (its buffer and image beside it, the page, the VRML file) is
// replaced as one. A full disk at its image leaves the whole old set; a
// signal before any of its renames waits until all are done, so the run ends
// by the signal with the whole new set in place and the drawing untouched;
// SIGKILL there leaves the old set and temporary files, which the next run
// in the folder removes.
TEST_F(Files, TheGltfSetIsReplacedAsOne) {
  if (!ZAF_HAS_HTML) GTEST_SKIP() << "built without the page";
  const std::vector<std::string> args = {"--gltf=x.gltf", "--html"};
  auto oldSet = [this] {
    fs::remove_all(work);
    fs::create_directories(work);
    write("jwc_temp.txt", BrickWall);
    write("zaf_vrml.cfg", BrickMaterial);
    write("brick.png", noisePng(400));
    write("zaf_vrml.wrl", OldScene);
    write("x.gltf", "{\"buffers\": [{\"uri\": \"x-0123456789abcdef.bin\"}]}\n");
    write("x-0123456789abcdef.bin", "the old buffer");
    write("zaf_vrml.html", "the old page");
  };
  {
    SCOPED_TRACE("full disk");
    oldSet();
    const auto before = snapshot(work);
    EXPECT_TRUE(exitedWith(run({.args = args, .fileSizeLimit = 100 << 10}), 1));
    const std::string told = readFile(errors());
    EXPECT_EQ(told.rfind("zaf_vrml: x-", 0), 0u) << told;
    EXPECT_NE(told.find(".png: File too large\n"), std::string::npos) << told;
    EXPECT_EQ(snapshot(work), before);
  }
  for (const char* moment :
       {"rename:x-*", "rename:x.gltf", "rename:zaf_vrml.html", "rename:zaf_vrml.wrl"}) {
    SCOPED_TRACE(moment);
    oldSet();
    const int status = run({.args = args, .shimAt = moment, .shimSignal = SIGTERM});
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << describeStatus(status);
    EXPECT_EQ(readFile(work / "jwc_temp.txt"), BrickWall);
    expectSound(readFile(work / "zaf_vrml.wrl"), "\r\n");
    const std::string model = readFile(work / "x.gltf");
    const std::string buffer = bufferOf(model);
    EXPECT_NE(buffer, "x-0123456789abcdef.bin");
    EXPECT_EQ(buffer, bytesNamed((work / buffer).string(), "x", ".bin"));
    EXPECT_FALSE(fs::exists(work / "x-0123456789abcdef.bin")) << "the old buffer stays";
    EXPECT_EQ(readFile(work / "zaf_vrml.html").rfind("<!DOCTYPE html>", 0), 0u);
    EXPECT_FALSE(holdsTemporaryFile(work));
  }
  {
    SCOPED_TRACE("SIGKILL");
    oldSet();
    auto before = snapshot(work);
    const int status = run({.args = args, .shimAt = "rename:x-*", .shimSignal = SIGKILL});
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << describeStatus(status);
    EXPECT_TRUE(holdsTemporaryFile(work));
    auto after = snapshot(work);
    for (auto it = after.begin(); it != after.end();)
      it = it->first.rfind(".zaf_vrml", 0) == 0 ? after.erase(it) : std::next(it);
    EXPECT_EQ(after, before);
    EXPECT_TRUE(exitedWith(run({.args = args}), 0));
    EXPECT_FALSE(holdsTemporaryFile(work));
    EXPECT_FALSE(fs::exists(work / ".zaf_vrml.lock"));
  }
}

// 32 runs at once, 16 on each of two drawings, into one set of names: at the
// end every file of the set is of one run, whichever ended last. (Four rounds:
// a set that could mix does so in some of them, not in all.)
TEST_F(Files, RunsAtOnceIntoOneSetLeaveTheSetOfOneRun) {
  if (!ZAF_HAS_HTML) GTEST_SKIP() << "built without the page";
  write("a.txt", wallGrid(16));
  write("b.txt", wallGrid(17));
  const std::vector<std::string> names = {"-o", "scene.wrl", "--gltf=scene.gltf",
                                          "--html=scene.html"};
  // Each drawing alone, for what its set holds.
  std::map<std::string, std::string> alone[2];
  for (int d = 0; d < 2; ++d) {
    std::vector<std::string> args = names;
    args.push_back(d == 0 ? "a.txt" : "b.txt");
    ASSERT_TRUE(exitedWith(run({.args = args}), 0));
    const std::string model = readFile(work / "scene.gltf");
    alone[d] = {{"scene.wrl", readFile(work / "scene.wrl")},
                {"scene.gltf", model},
                {"buffer", readFile(work / bufferOf(model))},
                {"scene.html", readFile(work / "scene.html")}};
  }
  ASSERT_NE(alone[0]["scene.wrl"], alone[1]["scene.wrl"]);
  for (int round = 0; round < 4; ++round) {
    std::vector<pid_t> children;
    for (int i = 0; i < 32; ++i) {
      std::vector<std::string> args = names;
      args.push_back(i % 2 == 0 ? "a.txt" : "b.txt");
      const std::string tag = "run" + std::to_string(i);
      children.push_back(start(work, {.args = args}, console(tag), errors(tag)));
    }
    for (pid_t child : children) {
      const int status = waitFor(child);
      EXPECT_TRUE(exitedWith(status, 0)) << describeStatus(status);
    }
    const std::string model = readFile(work / "scene.gltf");
    const std::map<std::string, std::string> found = {
        {"scene.wrl", readFile(work / "scene.wrl")},
        {"scene.gltf", model},
        {"buffer", readFile(work / bufferOf(model))},
        {"scene.html", readFile(work / "scene.html")}};
    EXPECT_TRUE(found == alone[0] || found == alone[1])
        << "round " << round << ": the set holds files of both drawings";
    EXPECT_FALSE(holdsTemporaryFile(work));
    EXPECT_FALSE(fs::exists(work / ".zaf_vrml.lock"));
  }
}

}  // namespace
