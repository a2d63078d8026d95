// Runs the fuzz target's checks over the files and folders named on the
// command line, without the fuzzing engine: the corpus replays as an ordinary
// test, with any compiler.
//
//   zaf_fuzz_replay [--keep DIR] INPUT...
//   zaf_fuzz_replay --prepare INPUT
//
// With --keep, the scene of each input that ends complete is kept as
// DIR/<input name>.wrl, for the independent reader. With --prepare, the
// current folder (empty) is laid out as the target lays out the run's folder
// for INPUT, and the run's arguments are written to standard output, each
// ended by a NUL byte: another build of the converter can run the same line.
#include <dirent.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv);
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
// Where the fuzz target copies the next sound scene; an empty path keeps none.
void keepSceneAs(const char* path);
// Lays out the run's folder for the input in the current folder; the run's arguments.
std::vector<std::string> prepareRunHere(const uint8_t* data, size_t size);

namespace {

std::string keptFolder;  // absolute, since the target works in a directory of its own
int scenesKept = 0;

bool readInput(const std::string& path, std::vector<uint8_t>& bytes) {
  FILE* f = fopen(path.c_str(), "rb");
  if (f == nullptr) return false;
  int c;
  while ((c = fgetc(f)) != EOF) bytes.push_back(static_cast<uint8_t>(c));
  fclose(f);
  return true;
}

bool replayFile(const std::string& path) {
  std::vector<uint8_t> bytes;
  if (!readInput(path, bytes)) return false;
  std::string kept;
  if (!keptFolder.empty())
    kept = keptFolder + "/" + std::filesystem::path(path).filename().string() + ".wrl";
  keepSceneAs(kept.c_str());
  LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
  if (!kept.empty() && std::filesystem::exists(kept)) ++scenesKept;
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && strcmp(argv[1], "--prepare") == 0) {
    std::vector<uint8_t> bytes;
    if (!readInput(argv[2], bytes)) {
      fprintf(stderr, "zaf_fuzz_replay: cannot read %s\n", argv[2]);
      return 1;
    }
    for (const std::string& a : prepareRunHere(bytes.data(), bytes.size()))
      fwrite(a.c_str(), 1, a.size() + 1, stdout);
    return 0;
  }
  LLVMFuzzerInitialize(&argc, &argv);
  int first = 1;
  if (argc > 2 && strcmp(argv[1], "--keep") == 0) {
    std::error_code error;
    std::filesystem::create_directories(argv[2], error);
    keptFolder = std::filesystem::absolute(argv[2], error).string();
    if (error || !std::filesystem::is_directory(keptFolder)) {
      fprintf(stderr, "zaf_fuzz_replay: cannot keep scenes in %s\n", argv[2]);
      return 1;
    }
    first = 3;
  }
  int replayed = 0;
  for (int i = first; i < argc; ++i) {
    std::vector<std::string> paths;
    if (DIR* d = opendir(argv[i])) {
      while (dirent* e = readdir(d))
        if (e->d_name[0] != '.') paths.push_back(std::string(argv[i]) + "/" + e->d_name);
      closedir(d);
      std::sort(paths.begin(), paths.end());
    } else {
      paths.push_back(argv[i]);
    }
    for (const std::string& p : paths) {
      if (!replayFile(p)) {
        fprintf(stderr, "zaf_fuzz_replay: cannot read %s\n", p.c_str());
        return 1;
      }
      ++replayed;
    }
  }
  printf("zaf_fuzz_replay: %d inputs passed\n", replayed);
  if (!keptFolder.empty())
    printf("zaf_fuzz_replay: %d scenes kept in %s\n", scenesKept, keptFolder.c_str());
  return replayed > 0 ? 0 : 1;
}
