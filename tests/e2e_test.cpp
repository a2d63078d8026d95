// End-to-end runs of the converter binary: every folder under tests/cases is
// one run in a fresh temporary directory, checked for exit status, console
// bytes and output files. The folder format is described in tests/cases/README.md.
#include <gtest/gtest.h>
#include <iconv.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// UTF-8 to Shift_JIS; ASCII bytes pass unchanged, so a backslash stays a backslash.
std::string toShiftJis(const std::string& utf8) {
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
std::string expand(const std::string& text, const std::string& lineEnd) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '\n') {
      out += lineEnd;
    } else if (c == '\\' && i + 1 < text.size()) {
      char n = text[++i];
      if (n == 'e') out += '\x1b';
      else if (n == 't') out += '\t';
      else if (n == 's') out += ' ';
      else if (n == '\\') out += '\\';
      else if (n != '\n') ADD_FAILURE() << "unknown escape \\" << n;
    } else {
      out += c;
    }
  }
  return toShiftJis(out);
}

// Bytes as readable text: ESC as \e, CR as \r, other control bytes in hex.
std::string shown(const std::string& bytes) {
  std::string out;
  char hex[8];
  for (unsigned char c : bytes) {
    if (c == 0x1b) out += "\\e";
    else if (c == '\r') out += "\\r";
    else if (c == '\t') out += "\\t";
    else if (c == '\n') out += "\\n";
    else if (c < 0x20 || c == 0x7f) snprintf(hex, sizeof hex, "\\x%02X", c), out += hex;
    else out += static_cast<char>(c);
  }
  return out;
}

// Splits after every LF and after every CR not followed by LF.
std::vector<std::string> outputLines(const std::string& bytes) {
  std::vector<std::string> lines(1);
  for (size_t i = 0; i < bytes.size(); ++i) {
    lines.back() += bytes[i];
    bool end = bytes[i] == '\n' || (bytes[i] == '\r' && (i + 1 == bytes.size() || bytes[i + 1] != '\n'));
    if (end && i + 1 < bytes.size()) lines.emplace_back();
  }
  return lines;
}

void expectSame(const std::string& what, const std::string& expected, const std::string& actual) {
  if (expected == actual) return;
  std::vector<std::string> e = outputLines(expected), a = outputLines(actual);
  size_t n = 0;
  while (n < e.size() && n < a.size() && e[n] == a[n]) ++n;
  ADD_FAILURE() << what << " differs at line " << n + 1 << "\n  expected: "
                << (n < e.size() ? shown(e[n]) : "(end)")
                << "\n  actual:   " << (n < a.size() ? shown(a[n]) : "(end)");
}

std::vector<std::string> caseNames() {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(ZAF_CASES))
    if (entry.is_directory()) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// Runs the converter in dir with args; stdout goes to consoleFile. Returns the
// exit status, or -1 when it did not exit normally (a crash or a hang).
int runConverterIn(const fs::path& dir, const std::vector<std::string>& args,
                   const fs::path& consoleFile) {
  pid_t child = fork();
  if (child == 0) {
    if (chdir(dir.c_str()) != 0 || !freopen(consoleFile.c_str(), "wb", stdout)) _exit(127);
    std::vector<char*> argv{const_cast<char*>(ZAF_BINARY)};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    alarm(30);
    execv(ZAF_BINARY, argv.data());
    _exit(127);
  }
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class Case : public testing::TestWithParam<std::string> {};

TEST_P(Case, RunsAsExpected) {
  const fs::path folder = fs::path(ZAF_CASES) / GetParam();
  const fs::path scratch = fs::temp_directory_path() / ("zaf_case_" + GetParam() + "_" +
                                                        std::to_string(getpid()));
  const fs::path work = scratch / "work";
  fs::remove_all(scratch);
  fs::create_directories(work);
  if (fs::exists(folder / "input")) fs::copy(folder / "input", work, fs::copy_options::recursive);

  std::vector<std::string> args;
  if (fs::exists(folder / "args")) args = linesOf(readFile(folder / "args"));
  std::string lineEnd = "\r\n";
  for (const std::string& a : args)
    if (a.size() >= 2 && a[0] == '/' && (a[1] == 'A' || a[1] == 'a')) lineEnd = "\r";

  int status = runConverterIn(work, args, scratch / "console");
  EXPECT_EQ(std::to_string(status), linesOf(readFile(folder / "status")).at(0)) << "exit status";

  if (fs::exists(folder / "console"))
    expectSame("console", expand(readFile(folder / "console"), lineEnd), readFile(scratch / "console"));
  for (const char* kind : {"expect", "expect-bytes"}) {
    if (!fs::exists(folder / kind)) continue;
    for (const auto& entry : fs::directory_iterator(folder / kind)) {
      const std::string name = entry.path().filename().string();
      if (!fs::exists(work / name)) {
        ADD_FAILURE() << name << " was not written";
        continue;
      }
      std::string expected = readFile(entry.path());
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

  // Every VRML file of a complete run is kept for the viewer check; an empty
  // one (a file name given first and then replaced) holds no scene.
  if (status == 0) {
    for (const auto& entry : fs::directory_iterator(work)) {
      const fs::path& file = entry.path();
      if (file.extension() != ".wrl" || fs::file_size(file) == 0) continue;
      std::string kept = GetParam();
      if (file.filename() != "zaf_vrml.wrl") kept += "-" + file.stem().string();
      fs::create_directories(ZAF_E2E_WRL);
      fs::copy_file(file, fs::path(ZAF_E2E_WRL) / (kept + ".wrl"),
                    fs::copy_options::overwrite_existing);
    }
  }

  if (!HasFailure()) fs::remove_all(scratch);
}

INSTANTIATE_TEST_SUITE_P(Cases, Case, testing::ValuesIn(caseNames()),
                         [](const testing::TestParamInfo<std::string>& param) { return param.param; });

}  // namespace
