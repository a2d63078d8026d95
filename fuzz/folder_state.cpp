// Reads a folder's files whole, and empties a folder, down through its folders.
#include "folder_state.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

namespace {

// Walks depth first, with path used to open things and prefix used to build keys. The prefix is
// empty or ends in "/", so keys stay relative to the top folder: a file "a.txt" in "plans" gets
// "plans/a.txt". A folder that cannot be opened adds nothing below its own entry.
void readInto(const std::string& path, const std::string& prefix, FolderState& state) {
  DIR* d = opendir(path.c_str());
  if (d == nullptr) return;
  while (dirent* e = readdir(d)) {
    const std::string name = e->d_name;
    if (name == "." || name == "..") continue;
    const std::string full = path + "/" + name;
    struct stat facts;
    // lstat does not follow a link, so a link to a folder is not descended into and cannot lead
    // the walk in a circle.
    if (lstat(full.c_str(), &facts) != 0) continue;
    if (S_ISDIR(facts.st_mode)) {
      state[prefix + name + "/"] = "";
      readInto(full, prefix + name + "/", state);
      continue;
    }
    // The entry exists before the file is opened, so an unreadable file still appears, with no
    // bytes.
    std::string& bytes = state[prefix + name];
    if (FILE* f = fopen(full.c_str(), "rb")) {
      char block[65536];
      size_t n;
      while ((n = fread(block, 1, sizeof block, f)) > 0) bytes.append(block, n);
      fclose(f);
    }
  }
  closedir(d);
}

}  // namespace

FolderState readFolderState(const char* folder) {
  FolderState state;
  readInto(folder, "", state);
  return state;
}

void emptyFolder(const char* folder) {
  DIR* d = opendir(folder);
  if (d == nullptr) return;
  int fd = dirfd(d);
  while (dirent* e = readdir(d)) {
    const std::string name = e->d_name;
    if (name == "." || name == "..") continue;
    const std::string full = std::string(folder) + "/" + name;
    struct stat facts;
    if (lstat(full.c_str(), &facts) == 0 && S_ISDIR(facts.st_mode)) {
      // A folder can be removed only once it is empty, so its contents go first. A link to a
      // folder takes the other branch, which removes the link and leaves its target alone.
      emptyFolder(full.c_str());
      unlinkat(fd, name.c_str(), AT_REMOVEDIR);
    } else {
      unlinkat(fd, name.c_str(), 0);
    }
  }
  closedir(d);
}
