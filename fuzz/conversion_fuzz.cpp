// Fuzz target: runs the converter's whole command line on one input, as its
// main does, in a folder of its own, and checks what a user relies on.
//
// An input (see fuzz_input.h) holds up to three drawings, a configuration
// file and the arguments. The folder holds, every time, the same files for
// the arguments to name: the drawings (jwc_temp.txt, drawing.txt, second.txt,
// plans/third.txt), zaf_vrml.cfg, an earlier scene old.wrl, an empty folder
// "folder", a folder "表" in Shift_JIS (its last byte that of a backslash),
// a readable texture images/wood.png and an unreadable
// noimages/wood.png; any other name is a file that does not exist. No
// argument names a file outside the folder; "-" names standard output.
//
// After every run: an exit status the manual allows; nothing left beside
// the folder. After a usage error (2), or --help: the folder as it was and
// nothing on standard output. After a fatal error (1): every file as it was,
// no file added (but the empty one /F creates at once), the console without
// the completion message. After a complete run (0, or 3 in the file mode):
// each output it names there, sound (the VRML file, a .glb or .gltf, the
// page), or on standard output, which then carries that output alone; no
// other file added or changed but jwc_temp.txt, which holds "dummy"; an
// output that names an input refused; the host's console ending in the
// completion message. With several INPUTs, the call ends and writes as a run
// on each INPUT alone does, one after the other.
//
// The corpus replay can keep each sound scene (keepSceneAs), so that an
// independent reader reads it too.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "driver/batch.h"
#include "driver/command_line.h"
#include "driver/console.h"
#include "driver/outputs.h"
#include "driver/run.h"
#include "folder_state.h"
#include "fuzz_input.h"
#include "model_check.h"
#include "scene_check.h"

// Work units of the face search for one fuzzed conversion, in the target and
// in its twin of the converter (fuzz/CMakeLists.txt).
constexpr int64_t FuzzSearchBudget = ZAF_SEARCH_BUDGET;

namespace {

const char CompletionMark[] = "VRMLfile\x81y";
// What follows the name: "】を作成しました".
const char CompletionEnd[] = "\x81z\x82\xf0\x8d\xec\x90\xac\x82\xb5\x82\xdc\x82\xb5\x82\xbd";
// The converter as a program, for the runs of a call of several INPUTs: its
// twin with the face search's budget of the target.
const char ConverterProgram[] = ZAF_CONVERTER;

Run conversion;
char directory[4096];  // the private directory: the run's folder and standard output
char consoleBytes[1 << 20];
char keptScene[4096];  // where the next sound scene is copied; none when empty

[[noreturn]] void fault(const char* what) {
  fprintf(stderr, "zaf_fuzz: %s\n", what);
  abort();
}

void removeDirectory() {
  if (directory[0] == 0) return;
  emptyFolder(directory);
  rmdir(directory);
}

bool readFile(const char* name, std::string& bytes) {
  FILE* f = fopen(name, "rb");
  if (f == nullptr) return false;
  bytes.clear();
  char block[65536];
  size_t n;
  while ((n = fread(block, 1, sizeof block, f)) > 0) bytes.append(block, n);
  fclose(f);
  return true;
}

// What one command line did.
struct Outcome {
  int status;
  std::string console;         // the host's console, wherever it went
  bool consoleOnOutput;        // the console went to standard output
  std::string standardOutput;  // every byte sent there
};

// Standard output goes to a file beside the run's folder while the line runs.
struct Capture {
  int saved;
};

Capture captureStandardOutput() {
  fflush(stdout);
  Capture c{dup(STDOUT_FILENO)};
  int fd = open("../standard-output", O_WRONLY | O_CREAT | O_TRUNC, 0600);
  if (c.saved < 0 || fd < 0 || dup2(fd, STDOUT_FILENO) < 0) fault("cannot capture standard output");
  close(fd);
  return c;
}

std::string releaseStandardOutput(Capture& c) {
  fflush(stdout);
  clearerr(stdout);
  // The converter may have closed it, after the scene sent there.
  if (dup2(c.saved, STDOUT_FILENO) < 0) fault("cannot restore standard output");
  close(c.saved);
  std::string bytes;
  readFile("../standard-output", bytes);
  unlink("../standard-output");
  return bytes;
}

// The one conversion of a line with at most one INPUT, as main runs it.
int convertHere(const CommandLine& line, int argc, const char* const* argv, Outcome& out) {
  resetRun(conversion);
  // Inputs that crowd a layer would each take the converter's whole budget,
  // seconds long; a smaller one gets through them and reaches the same end.
  conversion.loops.budget.limit = FuzzSearchBudget;
  // As main opens it: the host's console is standard output, the file mode's
  // standard error (here a buffer).
  out.consoleOnOutput = !consoleOnStandardError(line);
  FILE* console = out.consoleOnOutput ? stdout : fmemopen(consoleBytes, sizeof consoleBytes, "w");
  if (console == nullptr) fault("cannot open the console buffer");
  long consoleStart = out.consoleOnOutput ? -1 : 0;
  conversion.console = console;
  conversion.consoleStyle = line.quiet                             ? ConsoleStyle::Quiet
                            : line.console == ConsoleChoice::Lines ? ConsoleStyle::Lines
                            : line.console == ConsoleChoice::Plain ? ConsoleStyle::Plain
                                                                   : ConsoleStyle::Host;
  int status = runConverter(conversion, argc, argv);
  if (conversion.writer.out != nullptr) fault("a fatal error left the scene file open");
  if (consoleStart == 0) {
    fflush(console);
    long length = ftell(console);
    size_t n = length < 0 ? 0 : static_cast<size_t>(length);
    out.console.assign(consoleBytes, n < sizeof consoleBytes ? n : sizeof consoleBytes - 1);
    fclose(console);
  }
  return status;
}

Outcome runLine(const std::vector<std::string>& arguments) {
  std::vector<const char*> argv{ConverterProgram};
  for (const std::string& a : arguments) argv.push_back(a.c_str());
  const int argc = static_cast<int>(argv.size());
  Outcome out{0, "", false, ""};
  Capture capture = captureStandardOutput();
  static char errorBytes[1 << 14];
  FILE* errors = fmemopen(errorBytes, sizeof errorBytes, "w");
  if (errors == nullptr) fault("cannot open the error buffer");
  CommandLine line;
  switch (readCommandLine(argc, argv.data(), line, errors)) {
    case CommandAction::UsageError: out.status = 2; break;
    case CommandAction::Help: writeHelp(stdout); break;
    case CommandAction::Version: break;
    case CommandAction::Convert:
      out.status = line.inputCount > 1 ? convertEach(argc, argv.data(), line)
                                       : convertHere(line, argc, argv.data(), out);
      break;
  }
  fclose(errors);
  out.standardOutput = releaseStandardOutput(capture);
  if (out.consoleOnOutput) out.console = out.standardOutput;
  return out;
}

// Whether two names are one file now (both exist).
bool sameFile(const std::string& a, const std::string& b) {
  struct stat x, y;
  return stat(a.c_str(), &x) == 0 && stat(b.c_str(), &y) == 0 && x.st_dev == y.st_dev &&
         x.st_ino == y.st_ino;
}

// Whether an output the line names is, before the run, one of its inputs.
bool namesAnInput(const CommandModel& m) {
  const std::string inputs[2] = {interchangeOf(m), configurationOf(m)};
  for (int r = 0; r < OutputRowCount; ++r) {
    if (!m.wanted[r]) continue;
    for (const std::string& input : inputs)
      if (sameFile(expectedName(m, r), input)) return true;
  }
  // /F creates its file at once: one that names an input refuses it too.
  for (const std::string& name : m.probed)
    for (const std::string& input : inputs)
      if (sameFile(name, input)) return true;
  return false;
}

// A name as the folder's state lists it: without "." and empty steps
// ("./a", "folder//a" and "folder/./a" are "a" and "folder/a").
std::string stateName(const std::string& name) {
  std::string out;
  size_t start = 0;
  while (start <= name.size()) {
    size_t end = name.find('/', start);
    if (end == std::string::npos) end = name.size();
    const std::string step = name.substr(start, end - start);
    if (!step.empty() && step != ".") out += (out.empty() ? "" : "/") + step;
    start = end + 1;
  }
  return out;
}

bool probedByF(const CommandModel& m, const std::string& name) {
  for (const std::string& p : m.probed)
    if (stateName(p) == name) return true;
  return false;
}

// The output the file is, 0 to 2; -1 for none.
int outputNamed(const CommandModel& m, const std::string& name) {
  for (int r = OutputRowCount - 1; r >= 0; --r)
    if (m.wanted[r] && stateName(expectedName(m, r)) == name) return r;
  return -1;
}

bool endsWith(const std::string& s, const char* end) {
  size_t n = strlen(end);
  return s.size() >= n && s.compare(s.size() - n, n, end) == 0;
}

// A buffer or image beside a .gltf file, named by its stem and "-".
bool besideGltf(const CommandModel& m, const std::string& name) {
  if (!m.wanted[GltfOutputRow]) return false;
  std::string gltf = stateName(expectedName(m, GltfOutputRow));
  if (!endsWith(gltf, ".gltf")) return false;
  std::string stem = gltf.substr(0, gltf.size() - 5) + "-";
  return name.compare(0, stem.size(), stem) == 0 &&
         name.find('/', stem.size()) == std::string::npos;
}

const char* outputFault(const CommandModel& m, int r, const std::string& bytes,
                        const std::string& name) {
  if (r == 0) return sceneFault(bytes.data(), bytes.size(), m.crLineEnds ? "\r" : "\r\n");
  if (r == GltfOutputRow) return endsWith(name, ".gltf") ? gltfJsonFault(bytes) : glbFault(bytes);
  return pageFault(bytes);
}

void keepScene(const std::string& scene) {
  if (keptScene[0] == 0) return;
  FILE* f = fopen(keptScene, "wb");
  if (f == nullptr || fwrite(scene.data(), 1, scene.size(), f) != scene.size() || fclose(f) != 0)
    fault("cannot keep the scene");
}

// Every file as it was before, and none added but those allowed.
void checkFilesKept(const FolderState& before, const FolderState& after, const CommandModel& m,
                    int status) {
  for (const auto& [name, bytes] : before) {
    auto now = after.find(name);
    bool mayChange = status != 1 && status != 2 &&
                     (outputNamed(m, name) >= 0 || besideGltf(m, name) ||
                      (m.inputs.empty() && name == "jwc_temp.txt"));
    if (mayChange) continue;
    if (now == after.end()) fault("a run removed a file it does not write");
    if (now->second != bytes) fault("a run changed a file it does not write");
  }
  for (const auto& [name, bytes] : after) {
    if (before.count(name) != 0) continue;
    if (status != 2 && probedByF(m, name) && bytes.empty()) continue;
    if (status == 0 || status == 3) {
      if (outputNamed(m, name) >= 0 || besideGltf(m, name)) continue;
    }
    fault(status == 0 || status == 3 ? "a complete run left a file it does not write"
                                     : "a failed run left a file");
  }
}

// One run of a line with at most one INPUT, checked; what it did.
Outcome checkOneRun(const std::vector<std::string>& arguments) {
  const CommandModel m = readModel(arguments);
  const FolderState before = readFolderState(".");
  const bool refused = namesAnInput(m);
  Outcome out = runLine(arguments);
  const FolderState after = readFolderState(".");
  const int status = out.status;
  const bool fileMode = !m.inputs.empty();
  if (status < 0 || status > 3 || (status == 3 && !fileMode))
    fault("a run ended with a status the manual does not give");
  bool toOutput = false;
  for (int r = 0; r < OutputRowCount; ++r)
    toOutput = toOutput || (m.wanted[r] && expectedName(m, r) == "-");
  if (status == 2 || m.help) {
    if (after != before) fault("a run that converted nothing changed the folder");
    if (status == 2 && !out.standardOutput.empty()) fault("a usage error wrote to standard output");
    return out;
  }
  checkFilesKept(before, after, m, status);
  if (status == 1) {
    if (out.console.find(CompletionMark) != std::string::npos)
      fault("a failed run reported the scene as created");
    if (!toOutput && !out.consoleOnOutput && !out.standardOutput.empty())
      fault("a failed run wrote to standard output");
    return out;
  }
  if (refused) fault("an output that names an input was written");
  if (!fileMode) {
    auto dummy = after.find("jwc_temp.txt");
    if (dummy == after.end() || dummy->second != "dummy")
      fault("a complete run did not leave dummy");
    // Off a terminal the name stands as it is, control bytes and all.
    const std::string last = CompletionMark + expectedName(m, 0) + CompletionEnd;
    if (conversion.consoleStyle == ConsoleStyle::Host && !endsWith(out.console, last.c_str()))
      fault("a complete run did not end with the completion message");
  }
  if (toOutput && out.consoleOnOutput)
    fault("standard output carries the console besides an output");
  if (!toOutput && !out.consoleOnOutput && !out.standardOutput.empty())
    fault("a complete run wrote to standard output what was not sent there");
  for (int r = 0; r < OutputRowCount; ++r) {
    if (!m.wanted[r]) continue;
    const std::string name = expectedName(m, r);
    auto file = after.find(stateName(name));
    if (name != "-" && file == after.end()) fault("a complete run left an output out");
    const std::string& bytes = name == "-" ? out.standardOutput : file->second;
    if (const char* what = outputFault(m, r, bytes, name)) fault(what);
    if (r == 0) keepScene(bytes);
  }
  return out;
}

// A call of several INPUTs, then each INPUT alone in a fresh folder: the
// same status and the same files.
void checkSeveralRuns(const FuzzInput& in) {
  prepareFolder(in);
  const CommandModel m = readModel(in.arguments);
  const FolderState before = readFolderState(".");
  Outcome call = runLine(in.arguments);
  if (call.status == 2) {
    if (readFolderState(".") != before) fault("a usage error changed the folder");
    return;
  }
  if (call.status != 0 && call.status != 1 && call.status != 3)
    fault("a call of several INPUTs ended with a status the manual does not give");
  if (!call.standardOutput.empty()) fault("a call of several INPUTs wrote to standard output");
  const FolderState called = readFolderState(".");
  emptyFolder(".");
  prepareFolder(in);
  std::vector<std::string> pages;
  if (m.wanted[PageOutputRow]) {
    for (const std::string& input : m.inputs) {
      char scene[PathRoom];
      if (sceneNameOf(input.c_str(), m.outputDir.empty() ? nullptr : m.outputDir.c_str(), scene))
        pages.push_back("--call-page=" + OutputRows[PageOutputRow].nameFor(scene));
    }
  }
  bool failed = false, leftOut = false;
  for (const std::string& input : m.inputs) {
    std::vector<std::string> alone = m.options;
    alone.insert(alone.end(), pages.begin(), pages.end());
    alone.push_back("--");
    alone.push_back(input);
    Outcome one = checkOneRun(alone);
    failed = failed || (one.status != 0 && one.status != 3);
    leftOut = leftOut || one.status == 3;
  }
  if (call.status != (failed ? 1 : leftOut ? 3 : 0))
    fault("a call of several INPUTs ended otherwise than its INPUTs alone");
  if (readFolderState(".") != called)
    fault("a call of several INPUTs wrote otherwise than its INPUTs alone");
}

}  // namespace

std::vector<std::string> prepareRunHere(const uint8_t* data, size_t size) {
  FuzzInput in = carveInput(data, size);
  prepareFolder(in);
  return in.arguments;
}

void keepSceneAs(const char* path) {
  snprintf(keptScene, sizeof keptScene, "%s", path != nullptr ? path : "");
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  const char* tmp = getenv("TMPDIR");
  snprintf(directory, sizeof directory, "%s/zaf_fuzz.XXXXXX",
           tmp != nullptr && *tmp ? tmp : "/tmp");
  if (mkdtemp(directory) == nullptr) fault("cannot make the private directory");
  atexit(removeDirectory);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzInput in = carveInput(data, size);
  int home = open(".", O_RDONLY | O_DIRECTORY);
  if (home < 0 || chdir(directory) != 0) fault("cannot enter the private directory");
  emptyFolder(".");
  if (mkdir("run", 0755) != 0 || chdir("run") != 0) fault("cannot make the run's folder");
  if (readModel(in.arguments).inputs.size() > 1) {
    checkSeveralRuns(in);
  } else {
    prepareFolder(in);
    checkOneRun(in.arguments);
  }
  if (chdir("..") != 0) fault("cannot leave the run's folder");
  // Nothing beside the run's folder: no run wrote outside it.
  for (const auto& entry : readFolderState("."))
    if (entry.first.compare(0, 4, "run/") != 0) fault("a run wrote outside its folder");
  if (fchdir(home) != 0) fault("cannot return to the working directory");
  close(home);
  return 0;
}
