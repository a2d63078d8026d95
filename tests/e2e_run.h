// Helpers of the end-to-end runs: running the built converter in a directory
// with a timeout, the text form of expected bytes, and comparing bytes with a
// readable report of the first differing line.
#pragma once

#include <gtest/gtest.h>
#include <iconv.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace e2e {

namespace fs = std::filesystem;

inline std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

inline std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// UTF-8 to Shift_JIS; ASCII bytes pass unchanged, so a backslash stays a backslash.
inline std::string toShiftJis(const std::string& utf8) {
  std::string out;
  for (size_t i = 0; i < utf8.size();) {
    if (static_cast<unsigned char>(utf8[i]) < 0x80) {
      out += utf8[i++];
      continue;
    }
    size_t end = i;
    while (end < utf8.size() && static_cast<unsigned char>(utf8[end]) >= 0x80) ++end;
    std::string run = utf8.substr(i, end - i);
    iconv_t cd = iconv_open("SHIFT_JIS", "UTF-8");
    char buffer[1024];
    char* in = run.data();
    size_t inLeft = run.size();
    char* o = buffer;
    size_t outLeft = sizeof buffer;
    size_t done = iconv(cd, &in, &inLeft, &o, &outLeft);
    iconv_close(cd);
    EXPECT_NE(done, static_cast<size_t>(-1)) << "not convertible to Shift_JIS: " << run;
    out.append(buffer, sizeof buffer - outLeft);
    i = end;
  }
  return out;
}

// The text form of an expectation: UTF-8 written as Shift_JIS; \e ESC, \t tab,
// \s space, \\ backslash; every line feed becomes lineEnd, except after a
// backslash that ends the line, which joins it to the next.
inline std::string expand(const std::string& text, const std::string& lineEnd) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '\n') {
      out += lineEnd;
    } else if (c == '\\' && i + 1 < text.size()) {
      char n = text[++i];
      if (n == 'e')
        out += '\x1b';
      else if (n == 't')
        out += '\t';
      else if (n == 's')
        out += ' ';
      else if (n == '\\')
        out += '\\';
      else if (n != '\n')
        ADD_FAILURE() << "unknown escape \\" << n;
    } else {
      out += c;
    }
  }
  return toShiftJis(out);
}

// Bytes as readable text: ESC as \e, CR as \r, other control bytes in hex.
inline std::string shown(const std::string& bytes) {
  std::string out;
  char hex[8];
  for (unsigned char c : bytes) {
    if (c == 0x1b)
      out += "\\e";
    else if (c == '\r')
      out += "\\r";
    else if (c == '\t')
      out += "\\t";
    else if (c == '\n')
      out += "\\n";
    else if (c < 0x20 || c == 0x7f)
      snprintf(hex, sizeof hex, "\\x%02X", c), out += hex;
    else
      out += static_cast<char>(c);
  }
  return out;
}

// Splits after every LF and after every CR not followed by LF.
inline std::vector<std::string> outputLines(const std::string& bytes) {
  std::vector<std::string> lines(1);
  for (size_t i = 0; i < bytes.size(); ++i) {
    lines.back() += bytes[i];
    bool end =
        bytes[i] == '\n' || (bytes[i] == '\r' && (i + 1 == bytes.size() || bytes[i + 1] != '\n'));
    if (end && i + 1 < bytes.size()) lines.emplace_back();
  }
  return lines;
}

inline void expectSame(const std::string& what, const std::string& expected,
                       const std::string& actual) {
  if (expected == actual) return;
  std::vector<std::string> e = outputLines(expected), a = outputLines(actual);
  size_t n = 0;
  while (n < e.size() && n < a.size() && e[n] == a[n]) ++n;
  ADD_FAILURE() << what << " differs at line " << n + 1
                << "\n  expected: " << (n < e.size() ? shown(e[n]) : "(end)")
                << "\n  actual:   " << (n < a.size() ? shown(a[n]) : "(end)");
}

// The converter the runs start: the real one, or its twin whose loop finder
// is the plain one (which must give the same bytes).
inline const char* converterBinary = ZAF_BINARY;
// False while a test compares the twin with the real converter: those runs
// are not recorded for the Windows build, which has the other tests' runs.
inline bool recordingRuns = true;

// Runs the converter in dir with args; stdout goes to consoleFile, and stderr
// to errorsFile when one is named. Returns the exit status, or -1 when it did
// not exit normally (a crash or a hang, which the alarm ends after the given
// seconds). inChild, when given, runs in the child just before the converter
// starts; it returns false when it could not do its job.
// With ZAF_RECORD_RUNS naming a folder, every run is kept there as the
// Windows build's comparison replays it (tools/wine-compare.sh): the folder
// before and after, the arguments, the exit status, the console and standard
// error. A run prepared in the child (its own standard error, no privileges)
// is marked so.
struct RecordedRun {
  fs::path folder;  // empty when runs are not recorded
};

inline RecordedRun recordRunStart(const fs::path& dir, const std::vector<std::string>& args,
                                  bool prepared) {
  const char* root = getenv("ZAF_RECORD_RUNS");
  if (root == nullptr || *root == 0 || !recordingRuns) return RecordedRun{};
  static int count = 0;
  const auto* test = testing::UnitTest::GetInstance()->current_test_info();
  std::string name =
      test != nullptr ? std::string(test->test_suite_name()) + "." + test->name() : "run";
  for (char& c : name)
    if (!isalnum(static_cast<unsigned char>(c)) && c != '.' && c != '_') c = '_';
  fs::path folder =
      fs::path(root) / (name + "-" + std::to_string(getpid()) + "-" + std::to_string(++count));
  fs::remove_all(folder);
  fs::create_directories(folder);
  fs::copy(dir, folder / "before", fs::copy_options::recursive | fs::copy_options::copy_symlinks);
  std::ofstream argsFile(folder / "args", std::ios::binary);
  for (const std::string& a : args) argsFile << a << '\0';
  if (prepared) std::ofstream(folder / "prepared") << "1\n";
  std::ofstream(folder / "origin", std::ios::binary) << fs::absolute(dir).string();
  return RecordedRun{folder};
}

inline void recordRunEnd(const RecordedRun& run, const fs::path& dir, int status,
                         const fs::path& consoleFile, const fs::path& errorsFile) {
  if (run.folder.empty()) return;
  fs::copy(dir, run.folder / "after",
           fs::copy_options::recursive | fs::copy_options::copy_symlinks);
  std::ofstream(run.folder / "status") << status << "\n";
  fs::copy_file(consoleFile, run.folder / "console");
  // A console kept in the folder itself is one of the files the run leaves there.
  fs::path inside = fs::absolute(consoleFile).lexically_relative(fs::absolute(dir));
  if (!inside.empty() && *inside.begin() != "..")
    std::ofstream(run.folder / "console-name", std::ios::binary) << inside.string();
  if (!errorsFile.empty() && fs::exists(errorsFile))
    fs::copy_file(errorsFile, run.folder / "stderr");
}

inline int runConverterIn(const fs::path& dir, const std::vector<std::string>& args,
                          const fs::path& consoleFile, bool (*inChild)() = nullptr,
                          unsigned seconds = 30, const fs::path& errorsFile = fs::path()) {
  RecordedRun record = recordRunStart(dir, args, inChild != nullptr);
  pid_t child = fork();
  if (child == 0) {
    if (chdir(dir.c_str()) != 0 || !freopen(consoleFile.c_str(), "wb", stdout)) _exit(127);
    if (!errorsFile.empty() && !freopen(errorsFile.c_str(), "wb", stderr)) _exit(127);
    if (inChild != nullptr && !inChild()) _exit(126);
    // The file mode speaks the language the environment names: English here.
    setenv("LC_ALL", "C", 1);
    std::vector<char*> argv{const_cast<char*>(converterBinary)};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    alarm(seconds);
    execv(converterBinary, argv.data());
    _exit(127);
  }
  int status = 0;
  waitpid(child, &status, 0);
  int exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  recordRunEnd(record, dir, exitStatus, consoleFile, errorsFile);
  return exitStatus;
}

// Every file under dir, as paths relative to it, sorted.
inline std::vector<std::string> filesUnder(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& entry : fs::recursive_directory_iterator(dir))
    if (!entry.is_directory()) names.push_back(fs::relative(entry.path(), dir).string());
  std::sort(names.begin(), names.end());
  return names;
}

// Keeps every non-empty VRML file of a complete run in the folder that the
// viewer check reads: <name>.wrl, or <name>-<stem>.wrl for another file than
// zaf_vrml.wrl. (An empty one, a file name given first and then replaced, holds no scene.)
inline void keepForViewer(const fs::path& work, const std::string& name) {
  for (const auto& entry : fs::recursive_directory_iterator(work)) {
    const fs::path& file = entry.path();
    if (file.extension() != ".wrl" || !fs::is_regular_file(file) || fs::file_size(file) == 0)
      continue;
    std::string kept = name;
    if (file.filename() != "zaf_vrml.wrl") kept.append("-").append(file.stem().string());
    fs::create_directories(ZAF_E2E_WRL);
    fs::copy_file(file, fs::path(ZAF_E2E_WRL) / (kept + ".wrl"),
                  fs::copy_options::overwrite_existing);
  }
}

// Keeps the glTF file of a run with --gltf for the validator and the other
// readers: <name>.glb. A complete run must have written it.
inline void keepGltf(const fs::path& work, const std::string& name) {
  int kept = 0;
  for (const auto& entry : fs::recursive_directory_iterator(work)) {
    const fs::path& file = entry.path();
    if (file.extension() != ".glb" || !fs::is_regular_file(file)) continue;
    fs::create_directories(ZAF_E2E_GLB);
    std::string stem = file.stem() == "zaf_vrml" ? name : name + "-" + file.stem().string();
    fs::copy_file(file, fs::path(ZAF_E2E_GLB) / (stem + ".glb"),
                  fs::copy_options::overwrite_existing);
    ++kept;
  }
  EXPECT_EQ(kept, 1) << "a complete run with --gltf writes one .glb";
}

}  // namespace e2e
