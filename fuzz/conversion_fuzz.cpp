// Fuzz target: runs the whole conversion on one input, in a private temporary
// directory, and checks what a user relies on after every run.
//
// An input is the interchange file's bytes, optionally followed by a line
// "@@zaf_vrml.cfg@@" and the configuration file's bytes, and by a line
// "@@args@@" and the arguments, one per line. Slash arguments reach the
// converter, but those with a further "/" in them (other than a leading "./"
// of an /F name) are dropped, so that none writes outside its directory; so
// do the long options that name no file (--gltf and --html among them), and
// the argument "drawing.txt", which turns the run into the file mode: the
// interchange bytes are then that file's, which the run only reads.
//
// After a run that ends with status 0: "dummy" in jwc_temp.txt, the console
// ending in the completion message with the output's name as it stands, and
// a complete VRML file (header, line end last, balanced braces, no inf or
// nan, no negative radius or height). After a fatal error: status 1, no
// completion message, and jwc_temp.txt exactly as it was. An output that names
// one of the inputs always ends in a fatal error. After every run:
// zaf_vrml.cfg as it was, and no temporary file left. In the file mode the
// drawing stays as it was, complete run or not. With --gltf a complete run
// leaves a sound .glb (its header, its length, a JSON chunk that balances and
// holds no inf or nan), with --html a whole page.
//
// The corpus replay can keep each sound scene (keepSceneAs), so that an
// independent reader reads it too.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "driver/console.h"
#include "driver/run.h"
#include "scene_check.h"

// Work units of the face search for one fuzzed conversion (about a quarter
// of a second).
constexpr int64_t FuzzSearchBudget = 200000000;

namespace {

constexpr int MaxArguments = 16;
const char CompletionMark[] = "VRMLfile\x81y";
// What follows the name: "】を作成しました".
const char CompletionEnd[] = "\x81z\x82\xf0\x8d\xec\x90\xac\x82\xb5\x82\xdc\x82\xb5\x82\xbd";
const char TemporaryPrefix[] = ".zaf_vrml-";
// The INPUT of the file mode, in the private directory.
const char FileModeInput[] = "drawing.txt";
// The long options that name no file.
const char* const LongOptions[] = {"--left-handed",  "--no-shift-jis",  "--line-ribbons",
                                   "--cr-line-ends", "--drawing-units", "--gltf",
                                   "--html"};

Run conversion;
char directory[4096];
char consoleBytes[1 << 20];
char keptScene[4096];  // where the next sound scene is copied; none when empty

[[noreturn]] void fault(const char* what) {
  fprintf(stderr, "zaf_fuzz: %s\n", what);
  abort();
}

// Empties a folder: the private directory, before each run and at the end.
void clearDirectory(const char* path) {
  DIR* d = opendir(path);
  if (d == nullptr) return;
  int fd = dirfd(d);
  while (dirent* e = readdir(d))
    if (strcmp(e->d_name, ".") != 0 && strcmp(e->d_name, "..") != 0) unlinkat(fd, e->d_name, 0);
  closedir(d);
}

void removeDirectory() {
  if (directory[0] == 0) return;
  clearDirectory(directory);
  rmdir(directory);
}

void writeFile(const char* name, const std::string& bytes) {
  FILE* f = fopen(name, "wb");
  if (f == nullptr || fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size() || fclose(f) != 0)
    fault("cannot prepare the input files");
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

struct Input {
  std::string interchange;
  std::string configuration;
  bool hasConfiguration = false;
  std::vector<std::string> arguments;
};

bool isLongOption(const std::string& a) {
  for (const char* o : LongOptions)
    if (a == o) return true;
  // The colours: digits or not, no file is named.
  return (a.rfind("--colours=", 0) == 0 || a.rfind("--colors=", 0) == 0) &&
         a.find('/') == std::string::npos;
}

bool has(const Input& in, const char* argument) {
  for (const std::string& a : in.arguments)
    if (a == argument) return true;
  return false;
}

bool isSlash(const std::string& a, char letter) {
  return a.size() >= 2 && a[0] == '/' && (a[1] == letter || a[1] == letter + 'a' - 'A');
}

// Cuts the input into its parts at the marker lines.
Input carve(const uint8_t* data, size_t size) {
  std::string all(reinterpret_cast<const char*>(data), size);
  const std::string cfgMark = "\n@@zaf_vrml.cfg@@\n";
  const std::string argsMark = "\n@@args@@\n";
  Input in;
  size_t argsAt = all.find(argsMark);
  std::string args;
  if (argsAt != std::string::npos) {
    args = all.substr(argsAt + argsMark.size());
    all.resize(argsAt);
  }
  size_t cfgAt = all.find(cfgMark);
  if (cfgAt != std::string::npos) {
    in.configuration = all.substr(cfgAt + cfgMark.size());
    in.hasConfiguration = true;
    all.resize(cfgAt);
  }
  in.interchange = all;
  size_t start = 0;
  while (start < args.size() && in.arguments.size() < MaxArguments) {
    size_t end = args.find('\n', start);
    if (end == std::string::npos) end = args.size();
    std::string a = args.substr(start, end - start);
    start = end + 1;
    if (!a.empty() && a.back() == '\r') a.pop_back();
    if (a.find('\0') != std::string::npos) continue;
    if ((a == FileModeInput && !has(in, FileModeInput)) || isLongOption(a)) {
      in.arguments.push_back(a);
      continue;
    }
    if (a.empty() || a[0] != '/') continue;
    bool names = a.size() >= 2 && (a[1] == 'F' || a[1] == 'f');
    size_t from = names && a.compare(2, 2, "./") == 0 ? 4 : 2;
    // A further "/" would name a file outside the directory: an /F output, or
    // the input of the file mode (which would also leave the host's run).
    if (a.find('/', from) != std::string::npos) continue;
    in.arguments.push_back(a);
  }
  return in;
}

// The file the document goes to: the last /F name, else zaf_vrml.wrl (the
// file mode: drawing.wrl).
std::string outputName(const Input& in) {
  std::string name = has(in, FileModeInput) ? "drawing.wrl" : "zaf_vrml.wrl";
  for (const std::string& a : in.arguments)
    if (isSlash(a, 'F')) name = a.substr(2);
  return name;
}

const char* lineEnd(const Input& in) {
  for (const std::string& a : in.arguments)
    if (isSlash(a, 'A') || a == "--cr-line-ends") return "\r";
  return "\r\n";
}

// Runs one conversion; returns its exit status and leaves the console bytes.
int convert(const Input& in, size_t& consoleLength) {
  std::vector<const char*> argv{"zaf_vrml"};
  for (const std::string& a : in.arguments) argv.push_back(a.c_str());

  resetRun(conversion);
  // Inputs that crowd a layer would each take the converter's whole budget,
  // seconds long; a smaller one gets through them and reaches the same end.
  conversion.loops.budget.limit = FuzzSearchBudget;
  FILE* console = fmemopen(consoleBytes, sizeof consoleBytes, "w");
  if (console == nullptr) fault("cannot open the console buffer");
  conversion.console = console;
  int status = runConverter(conversion, static_cast<int>(argv.size()), argv.data());
  if (conversion.writer.out != nullptr) fault("a fatal error left the scene file open");
  fflush(console);
  long length = ftell(console);
  consoleLength = length < 0 ? 0 : static_cast<size_t>(length);
  if (consoleLength > sizeof consoleBytes - 1) consoleLength = sizeof consoleBytes - 1;
  fclose(console);
  return status;
}

// Whether some /F names the file, as it stands or after "./".
bool namedByOption(const Input& in, const char* file) {
  for (const std::string& a : in.arguments) {
    if (!isSlash(a, 'F')) continue;
    std::string name = a.substr(a.compare(2, 2, "./") == 0 ? 4 : 2);
    if (name == file) return true;
  }
  return false;
}

// Whether some /F name is, before the run, the same file as an input.
bool namesAnInput(const Input& in) {
  struct stat input[2], output;
  const char* drawing = has(in, FileModeInput) ? FileModeInput : "jwc_temp.txt";
  bool there[2] = {stat(drawing, &input[0]) == 0, stat("zaf_vrml.cfg", &input[1]) == 0};
  for (const std::string& a : in.arguments) {
    if (!isSlash(a, 'F') || stat(a.c_str() + 2, &output) != 0) continue;
    for (int k = 0; k < 2; ++k)
      if (there[k] && output.st_dev == input[k].st_dev && output.st_ino == input[k].st_ino)
        return true;
  }
  return false;
}

// The first fault of a .glb: its header and length, and a first chunk of
// JSON whose braces and brackets balance outside strings and that writes no
// number as inf or nan.
const char* glbFault(const std::string& glb) {
  auto word = [&](size_t at) {
    uint32_t w = 0;
    memcpy(&w, glb.data() + at, sizeof w);
    return w;
  };
  if (glb.size() < 20 || glb.compare(0, 4, "glTF") != 0 || word(4) != 2)
    return "a .glb without its header";
  if (word(8) != glb.size()) return "a .glb whose length is not its size";
  const size_t length = word(12);
  if (length > glb.size() - 20 || glb.compare(16, 4, "JSON") != 0) return "a .glb without its JSON";
  int depth = 0;
  bool quoted = false;
  for (size_t i = 20; i < 20 + length; ++i) {
    const char c = glb[i];
    if (quoted) {
      if (c == '\\') ++i;
      if (c == '"') quoted = false;
      continue;
    }
    if (c == '"') quoted = true;
    if (c == '{' || c == '[') ++depth;
    if (c == '}' || c == ']') --depth;
    if (depth < 0) return "a .glb whose JSON closes what it did not open";
    if ((c == 'n' || c == 'i') && (glb.compare(i, 3, "nan") == 0 || glb.compare(i, 3, "inf") == 0))
      return "a .glb that writes a number as inf or nan";
  }
  if (depth != 0 || quoted) return "a .glb whose JSON does not balance";
  return nullptr;
}

const char* pageFault(const std::string& page) {
  const std::string end = "</html>\n";
  if (page.compare(0, 15, "<!DOCTYPE html>") != 0) return "a page that does not begin as one";
  if (page.size() < end.size() || page.compare(page.size() - end.size(), end.size(), end) != 0)
    return "a page that does not end as one";
  return nullptr;
}

// After a complete run with --gltf or --html: every .glb and page in the
// directory is sound, and there is one of each asked for.
void checkOtherOutputs(const Input& in) {
  bool glb = false, page = false;
  std::string bytes;
  if (DIR* d = opendir(".")) {
    while (dirent* e = readdir(d)) {
      const std::string name = e->d_name;
      const bool isGlb = name.size() > 4 && name.compare(name.size() - 4, 4, ".glb") == 0;
      const bool isPage = name.size() > 5 && name.compare(name.size() - 5, 5, ".html") == 0;
      if (!(isGlb || isPage) || !readFile(name.c_str(), bytes)) continue;
      if (const char* what = isGlb ? glbFault(bytes) : pageFault(bytes)) fault(what);
      glb = glb || isGlb;
      page = page || isPage;
    }
    closedir(d);
  }
  if (has(in, "--gltf") && !glb) fault("a complete run with --gltf left no .glb");
  if (has(in, "--html") && !page) fault("a complete run with --html left no page");
}

void checkOutcome(const Input& in, int status, size_t consoleLength, bool refused) {
  std::string consoleText(consoleBytes, consoleLength);
  std::string interchange, configuration;
  const bool fileMode = has(in, FileModeInput);
  bool interchangeThere = readFile(fileMode ? FileModeInput : "jwc_temp.txt", interchange);
  if (in.hasConfiguration &&
      (!readFile("zaf_vrml.cfg", configuration) || configuration != in.configuration))
    fault("a run changed the configuration file");
  if (DIR* d = opendir(".")) {
    while (dirent* e = readdir(d))
      if (strncmp(e->d_name, TemporaryPrefix, strlen(TemporaryPrefix)) == 0 &&
          !namedByOption(in, e->d_name))
        fault("a run left a temporary file");
    closedir(d);
  }
  std::string name = outputName(in);
  // The file mode's run that left out what the tables could not hold.
  if (fileMode && status == DropsStatus) status = 0;
  if (refused && status == 0) fault("an output that names an input was written");
  if (status != 0) {
    if (status != 1) fault("a run ended with a status other than 0 or 1");
    if (consoleText.find(CompletionMark) != std::string::npos)
      fault("a failed run reported the scene as created");
    if (!interchangeThere || interchange != in.interchange)
      fault("a failed run changed the interchange file");
    return;
  }
  if (fileMode) {
    if (!interchangeThere || interchange != in.interchange) fault("a run changed its drawing");
  } else {
    if (!interchangeThere || interchange != "dummy") fault("a complete run did not leave dummy");
    // Off a terminal the name stands as it is, control bytes and all.
    const std::string last = CompletionMark + name + CompletionEnd;
    if (consoleText.size() < last.size() ||
        consoleText.compare(consoleText.size() - last.size(), last.size(), last) != 0)
      fault("a complete run did not end with the completion message");
  }
  checkOtherOutputs(in);
  std::string scene;
  if (!readFile(name.c_str(), scene)) fault("a complete run left no scene file");
  if (const char* what = sceneFault(scene.data(), scene.size(), lineEnd(in))) fault(what);
  if (keptScene[0] != 0) {
    FILE* f = fopen(keptScene, "wb");
    if (f == nullptr || fwrite(scene.data(), 1, scene.size(), f) != scene.size() || fclose(f) != 0)
      fault("cannot keep the scene");
  }
}

}  // namespace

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
  Input in = carve(data, size);
  int home = open(".", O_RDONLY | O_DIRECTORY);
  if (home < 0 || chdir(directory) != 0) fault("cannot enter the private directory");
  clearDirectory(".");
  writeFile(has(in, FileModeInput) ? FileModeInput : "jwc_temp.txt", in.interchange);
  if (in.hasConfiguration) writeFile("zaf_vrml.cfg", in.configuration);
  bool refused = namesAnInput(in);
  size_t consoleLength = 0;
  int status = convert(in, consoleLength);
  checkOutcome(in, status, consoleLength, refused);
  if (fchdir(home) != 0) fault("cannot return to the working directory");
  close(home);
  return 0;
}
