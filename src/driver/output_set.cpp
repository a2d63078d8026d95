// The set of a run's outputs: each file of it known by what its name stands
// for, written beside its target, and put in place with the others or not at
// all. Renaming a whole set takes the lock of every folder it writes to, in
// one order for all runs, so two runs into one set of names never mix.
#include "driver/output_set.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "driver/reason.h"
#include "platform/platform.h"

namespace {

// The folder of a file's target, as a name findFileKey takes.
std::string folderOf(const char* target) {
  size_t folder = folderNameLength(target);
  return folder == 0 ? std::string(".") : std::string(target, folder);
}

bool keyBefore(const FileKey& a, const FileKey& b) {
  if (a.identity.volume != b.identity.volume) return a.identity.volume < b.identity.volume;
  if (a.identity.index != b.identity.index) return a.identity.index < b.identity.index;
  return strcmp(a.name, b.name) < 0;
}

// The locks of the set's folders, one for each distinct folder.
struct FolderLocks {
  std::vector<std::pair<FileKey, std::string>> folders;
  std::vector<FolderLock> locks;
};

bool lockFolders(const OutputSet& set, FolderLocks& held) {
  for (int i = 0; i < set.count; ++i) {
    if (set.file[i].file.direct) continue;
    std::string folder = folderOf(set.file[i].file.target);
    FileKey key;
    if (!findFileKey(folder.c_str(), key)) continue;
    bool known = false;
    for (const auto& f : held.folders) known = known || sameFileKey(f.first, key);
    if (!known) held.folders.emplace_back(key, folder + "/x");
  }
  // One order for every run: no two runs each wait for the other's lock.
  std::sort(held.folders.begin(), held.folders.end(),
            [](const auto& a, const auto& b) { return keyBefore(a.first, b.first); });
  for (const auto& f : held.folders) {
    FolderLock lock;
    if (!lockOutputFolder(f.second.c_str(), lock)) return false;
    held.locks.push_back(lock);
  }
  return true;
}

void unlockFolders(FolderLocks& held) {
  for (auto it = held.locks.rbegin(); it != held.locks.rend(); ++it) unlockOutputFolder(*it);
  held.locks.clear();
}

}  // namespace

void beginOutputSet(OutputSet& set) {
  set.count = 0;
  set.inputCount = 0;
}

void addSetInput(OutputSet& set, const char* name, const char* noun) {
  FileKey key;
  if (set.inputCount >= SetInputRoom || !findFileKey(name, key) || key.name[0] != 0) return;
  for (int i = 0; i < set.inputCount; ++i)
    if (sameFileKey(set.input[i].key, key)) return;
  set.input[set.inputCount++] = SetInput{key, noun};
}

bool spareSetName(const OutputSet& set, const char* name, const char* noun) {
  FileKey key;
  if (!findFileKey(name, key)) return true;  // its folder is missing: opening it tells why
  for (int i = 0; i < set.inputCount; ++i)
    if (sameFileKey(set.input[i].key, key)) {
      std::string reason = std::string("the output names ") + set.input[i].noun;
      reportReason(name, reason.c_str());
      return false;
    }
  // The set's own files by the names they replace: another run may rename a
  // file over one of them at any moment.
  if (!findTargetKey(name, key)) return true;
  for (int i = 0; i < set.count; ++i)
    if (sameFileKey(set.file[i].key, key)) {
      std::string reason = std::string(noun) + " names " + set.file[i].noun;
      reportReason(name, reason.c_str());
      return false;
    }
  return true;
}

int openSetFile(OutputSet& set, const char* name, SetRank rank, const char* noun,
                OldSideFiles oldSideFiles) {
  if (!spareSetName(set, name, noun)) return -1;
  if (set.count >= int(sizeof set.file / sizeof set.file[0])) {
    reportReason(name, "the run writes too many files");
    return -1;
  }
  SetFile& entry = set.file[set.count];
  findTargetKey(name, entry.key);
  entry.rank = rank;
  entry.noun = noun;
  entry.oldSideFiles = oldSideFiles;
  if (!openOutputFile(entry.file, name)) return -1;
  return set.count++;
}

bool fillSetFile(OutputSet& set, int index, const void* bytes, size_t size) {
  OutputFile& file = set.file[index].file;
  fwrite(bytes, 1, size, file.stream);
  return completeOutputFile(file);
}

bool completeSetFile(OutputSet& set, int index) { return completeOutputFile(set.file[index].file); }

bool addWholeFile(OutputSet& set, const char* name, const void* bytes, size_t size, SetRank rank,
                  const char* noun) {
  int index = openSetFile(set, name, rank, noun);
  return index >= 0 && fillSetFile(set, index, bytes, size);
}

bool commitOutputSet(OutputSet& set) {
  for (int i = 0; i < set.count; ++i)
    if (!set.file[i].file.complete) {
      reportReason(set.file[i].file.name, "the file is not complete");
      return false;
    }
  FolderLocks held;
  if (!lockFolders(set, held)) {
    unlockFolders(held);
    return false;
  }
  // What the replaced files referred to is read under the lock, before they go.
  std::vector<std::string> oldSide;
  for (int i = 0; i < set.count; ++i)
    if (set.file[i].oldSideFiles != nullptr)
      set.file[i].oldSideFiles(set.file[i].file.target, oldSide);
  holdInterrupts();
  bool placed = true;
  for (int rank = int(SetRank::SideFile); rank <= int(SetRank::Scene); ++rank)
    for (int i = 0; i < set.count && placed; ++i)
      if (int(set.file[i].rank) == rank) placed = placeOutputFile(set.file[i].file);
  if (placed)
    for (const std::string& name : oldSide) {
      bool kept = false;
      FileKey key;
      if (!findTargetKey(name.c_str(), key)) continue;
      for (int i = 0; i < set.count; ++i) kept = kept || sameFileKey(set.file[i].key, key);
      if (!kept) std::remove(name.c_str());
    }
  letInterrupts();
  unlockFolders(held);
  if (!placed) dropOutputSet(set);
  return placed;
}

void dropOutputSet(OutputSet& set) {
  for (int i = 0; i < set.count; ++i) dropOutputFile(set.file[i].file);
}
