// The outputs and the final "dummy" are written to temporary files beside the
// files they replace and renamed over them once complete, so that a run that
// fails or is interrupted leaves the previous files whole. The interrupt
// handler removes every temporary file that exists; a temporary file's name
// holds its run's process number, so that a later run can remove those that
// a run killed outright left behind. A lock file beside the outputs keeps two
// runs' renames apart.
#include "driver/files.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>

#include "driver/console.h"
#include "driver/reason.h"
#include "platform/platform.h"

namespace {

// Every temporary file starts so, in the folder of the file it replaces, and
// goes on with its run's process number and a "-".
const char TemporaryPrefix[] = ".zaf_vrml-";
// The lock file beside the outputs, there while a run puts its set in place.
const char LockFileName[] = ".zaf_vrml.lock";

// The temporary files that exist now, for the handler: a slot is in use
// while its flag is set.
char pendingTemporary[PendingTemporaryRoom][TemporaryPathRoom];
volatile sig_atomic_t pendingExists[PendingTemporaryRoom];

void removeOnInterrupt() {
  for (int i = 0; i < PendingTemporaryRoom; ++i)
    if (pendingExists[i] != 0) removeFile(pendingTemporary[i]);
  endConsoleLineOnSignal();
}

void forgetTemporary(int slot) {
  if (slot < 0) return;
  pendingExists[slot] = 0;
  pendingTemporary[slot][0] = 0;
}

// The folder part of name without its last separator: "." for a bare name.
void folderOf(const char* name, char* folder) {
  size_t length = folderNameLength(name);
  if (length == 0)
    strcpy(folder, ".");
  else
    snprintf(folder, TemporaryPathRoom, "%.*s", static_cast<int>(length), name);
}

// The file a write through name replaces: the target of a symbolic link, else
// name; 0 or the error number.
int findTarget(const char* name, char* target) {
  if (isSymbolicLink(name)) return resolvePath(name, target);
  if (strlen(name) >= static_cast<size_t>(PathLimit)) return ENAMETOOLONG;
  strcpy(target, name);
  return 0;
}

// Creates the temporary file in target's folder and takes a slot for it; 0
// or the error number. A temporary file is made and forgotten, or renamed and
// forgotten, with the interrupts held back, so that the handler never removes
// a file that is not the run's own.
int createTemporary(const char* target, char* temporary, int& fd, int& slot) {
  char prefix[64];
  snprintf(prefix, sizeof prefix, "%s%ld-", TemporaryPrefix, processNumber());
  holdInterrupts();
  slot = -1;
  for (int i = 0; i < PendingTemporaryRoom && slot < 0; ++i)
    if (pendingExists[i] == 0) slot = i;
  int error = slot < 0 ? EMFILE : createFileBeside(target, prefix, temporary, fd);
  if (error == 0) {
    strcpy(pendingTemporary[slot], temporary);
    pendingExists[slot] = 1;
  } else {
    slot = -1;
  }
  letInterrupts();
  return error;
}

void removeTemporary(char* temporary, int& slot) {
  if (temporary[0] == 0) return;
  holdInterrupts();
  removeFile(temporary);
  forgetTemporary(slot);
  letInterrupts();
  temporary[0] = 0;
  slot = -1;
}

// Puts the complete temporary file in place of target; 0 or the error number.
int renameTemporary(char* temporary, int& slot, const char* target) {
  holdInterrupts();
  int error = renameFile(temporary, target);
  if (error != 0) removeFile(temporary);
  forgetTemporary(slot);
  letInterrupts();
  temporary[0] = 0;
  slot = -1;
  return error;
}

// A temporary file of a run that no longer exists, by its name.
void removeIfStale(void* user, const char* name) {
  const size_t prefix = strlen(TemporaryPrefix);
  if (strncmp(name, TemporaryPrefix, prefix) != 0) return;
  char* end = nullptr;
  long number = strtol(name + prefix, &end, 10);
  if (end == name + prefix || *end != '-' || processExists(number)) return;
  char path[TemporaryPathRoom + 256];
  snprintf(path, sizeof path, "%s/%s", static_cast<const char*>(user), name);
  removeFile(path);
}

bool fail(const char* name, int error) {
  reportReason(name, errorText(error));
  return false;
}

// The old way, for a folder that takes no new file: the file emptied and written.
bool writeInPlace(const char* name, const char* text) {
  int fd = -1;
  int error = openFile(name, OpenFor::Emptying, fd);
  if (error != 0) return fail(name, error);
  makeBlocking(fd);
  error = writeAllBytes(fd, text, strlen(text));
  int closed = closeFile(fd);
  if (error == 0) error = closed;
  return error == 0 || fail(name, error);
}

}  // namespace

void guardTemporaryFiles() {
  for (int i = 0; i < PendingTemporaryRoom; ++i) forgetTemporary(i);
  catchInterrupts(removeOnInterrupt);
}

void releaseTemporaryFiles() { releaseInterrupts(); }

bool findFileKey(const char* name, FileKey& key) {
  key = FileKey{};
  // "-" is a standard stream, no file of a folder.
  if (strcmp(name, "-") == 0) return false;
  if (identifyFile(name, key.identity)) return true;
  // A new file: its folder and its name there.
  const char* last = name + folderPartLength(name);
  if (*last == 0 || strlen(last) >= sizeof key.name) return false;
  char folder[TemporaryPathRoom];
  folderOf(name, folder);
  if (!identifyFile(folder, key.identity)) return false;
  strcpy(key.name, last);
  return true;
}

bool findTargetKey(const char* name, FileKey& key) {
  key = FileKey{};
  char target[TemporaryPathRoom];
  if (findTarget(name, target) != 0) return false;
  const char* last = target + folderPartLength(target);
  if (*last == 0 || strlen(last) >= sizeof key.name) return false;
  char folder[TemporaryPathRoom];
  folderOf(target, folder);
  if (!identifyFile(folder, key.identity)) return false;
  strcpy(key.name, last);
  return true;
}

bool sameFileKey(const FileKey& a, const FileKey& b) {
  return sameFile(a.identity, b.identity) && strcmp(a.name, b.name) == 0;
}

bool outputSparesInputs(const char* name, const char* interchange, const char* configuration) {
  // By identity when both exist; when neither does, by folder and name, so
  // that a name that would create a missing input is refused as well.
  FileKey output, input;
  if (!findFileKey(name, output)) return true;
  if (findFileKey(interchange, input) && sameFileKey(output, input)) {
    reportReason(name, "the output names the interchange file");
    return false;
  }
  if (findFileKey(configuration, input) && sameFileKey(output, input)) {
    reportReason(name, "the output names the configuration file");
    return false;
  }
  return true;
}

bool probeOutputFile(const char* name) {
  // Without blocking: a pipe that nobody reads fails here instead of waiting.
  int fd = -1;
  int error = openFile(name, OpenFor::AppendingOrCreating, fd);
  if (error != 0) return fail(name, error);
  closeFile(fd);
  return true;
}

bool openOutputFile(OutputFile& output, const char* name) {
  output.stream = nullptr;
  output.direct = false;
  output.complete = false;
  output.slot = -1;
  output.target[0] = 0;
  output.temporary[0] = 0;
  if (strlen(name) >= sizeof output.name) return fail(name, ENAMETOOLONG);
  strcpy(output.name, name);
  // "-" is the standard output, written as it stands: nothing else goes there
  // in the file mode, whose console is standard error.
  if (strcmp(name, "-") == 0) {
    int error = 0;
    output.stream = streamOverFile(standardOutputFile(), "wb", error);
    if (output.stream == nullptr) return fail(name, error);
    output.direct = true;
    return true;
  }
  // Opened without emptying it: whether it may be written, and what it is.
  int fd = -1;
  int error = openFile(name, OpenFor::Appending, fd);
  if (error == ENOENT && isSymbolicLink(name))
    error = openFile(name, OpenFor::AppendingOrCreating, fd);
  FileFacts existing{};
  bool exists = error == 0;
  if (!exists && error != ENOENT) return fail(name, error);
  if (exists) {
    error = describeFile(fd, existing);
    if (error != 0) {
      closeFile(fd);
      return fail(name, error);
    }
    // A device, a pipe or the standard output is written as it stands.
    if (!existing.regular || isStandardOutput(existing.identity)) {
      makeBlocking(fd);
      output.stream = streamOverFile(fd, "ab", error);
      if (output.stream == nullptr) {
        closeFile(fd);
        return fail(name, error);
      }
      output.direct = true;
      return true;
    }
    closeFile(fd);
  }
  error = findTarget(name, output.target);
  if (error != 0) return fail(name, error);
  error = createTemporary(output.target, output.temporary, fd, output.slot);
  if (error != 0) {
    output.temporary[0] = 0;
    return fail(name, error);
  }
  takeFileFacts(fd, exists ? &existing : nullptr);
  output.stream = streamOverFile(fd, "wb", error);
  if (output.stream == nullptr) {
    closeFile(fd);
    removeTemporary(output.temporary, output.slot);
    return fail(name, error);
  }
  return true;
}

bool completeOutputFile(OutputFile& output) {
  FILE* stream = output.stream;
  output.stream = nullptr;
  int error = ferror(stream) != 0 ? (errno != 0 ? errno : EIO) : 0;
  errno = 0;
  if (fflush(stream) != 0) error = errno != 0 ? errno : EIO;
  if (error == 0 && !output.direct) error = syncFile(fileOfStream(stream));
  if (fclose(stream) != 0 && error == 0) error = errno != 0 ? errno : EIO;
  if (error != 0) {
    removeTemporary(output.temporary, output.slot);
    return fail(output.name, error);
  }
  output.complete = true;
  return true;
}

bool placeOutputFile(OutputFile& output) {
  if (output.direct) return true;
  int error = renameTemporary(output.temporary, output.slot, output.target);
  return error == 0 || fail(output.name, error);
}

void dropOutputFile(OutputFile& output) {
  if (output.stream != nullptr) fclose(output.stream);
  output.stream = nullptr;
  removeTemporary(output.temporary, output.slot);
}

bool lockOutputFolder(const char* name, FolderLock& lock) {
  char folder[TemporaryPathRoom];
  folderOf(name, folder);
  snprintf(lock.name, sizeof lock.name, "%s/%s", folder, LockFileName);
  int error = lockFile(lock.name, lock.fd);
  if (error != 0) lock.fd = -1;
  return error == 0 || fail(lock.name, error);
}

void unlockOutputFolder(FolderLock& lock) {
  if (lock.fd >= 0) unlockFile(lock.name, lock.fd);
  lock.fd = -1;
}

void removeStaleTemporaries(const char* name) {
  char folder[TemporaryPathRoom];
  folderOf(name, folder);
  listFolder(folder, removeIfStale, folder);
}

bool replaceFileContents(const char* name, const char* text) {
  // Opened without emptying it: a file that cannot be written keeps its bytes.
  int fd = -1;
  int error = openFile(name, OpenFor::Appending, fd);
  if (error != 0) return fail(name, error);
  FileFacts existing{};
  error = describeFile(fd, existing);
  closeFile(fd);
  if (error != 0) return fail(name, error);
  char target[TemporaryPathRoom];
  char temporary[TemporaryPathRoom];
  int slot = -1;
  error = findTarget(name, target);
  if (error != 0) return fail(name, error);
  error = createTemporary(target, temporary, fd, slot);
  if (error != 0) {
    // A folder that takes no new file: the file itself is written.
    if (error == EACCES || error == EPERM) return writeInPlace(name, text);
    return fail(name, error);
  }
  takeFileFacts(fd, &existing);
  error = writeAllBytes(fd, text, strlen(text));
  if (error == 0) error = syncFile(fd);
  int closed = closeFile(fd);
  if (error == 0) error = closed;
  if (error != 0) {
    removeTemporary(temporary, slot);
    return fail(name, error);
  }
  error = renameTemporary(temporary, slot, target);
  return error == 0 || fail(name, error);
}
