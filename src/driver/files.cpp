// The output and the final "dummy" are written to a temporary file beside the
// file they replace and renamed over it once complete, so that a run that
// fails or is interrupted leaves the previous file whole, and two runs at once
// leave one complete scene. Only one temporary file exists at a time; the
// interrupt handler removes it.
#include "driver/files.h"

#include <cerrno>
#include <csignal>
#include <cstring>

#include "driver/console.h"
#include "driver/reason.h"
#include "platform/platform.h"

namespace {

// Every temporary file starts so, in the folder of the file it replaces.
const char TemporaryPrefix[] = ".zaf_vrml-";

// The temporary file that exists now, for the handler; empty when none does.
char pendingTemporary[TemporaryPathRoom];
volatile sig_atomic_t pendingExists = 0;

void removeOnInterrupt() {
  if (pendingExists != 0) removeFile(pendingTemporary);
  endConsoleLineOnSignal();
}

void forgetTemporary() {
  pendingExists = 0;
  pendingTemporary[0] = 0;
}

// The file a write through name replaces: the target of a symbolic link, else
// name; 0 or the error number.
int findTarget(const char* name, char* target) {
  if (isSymbolicLink(name)) return resolvePath(name, target);
  if (strlen(name) >= static_cast<size_t>(PathLimit)) return ENAMETOOLONG;
  strcpy(target, name);
  return 0;
}

// Creates the temporary file in target's folder; 0 or the error number. The
// temporary file is made and forgotten, or renamed and forgotten, with the
// interrupts held back, so that the handler never removes a file that is not
// the run's own.
int createTemporary(const char* target, char* temporary, int& fd) {
  holdInterrupts();
  int error = createFileBeside(target, TemporaryPrefix, temporary, fd);
  if (error == 0) {
    strcpy(pendingTemporary, temporary);
    pendingExists = 1;
  }
  letInterrupts();
  return error;
}

void removeTemporary(char* temporary) {
  if (temporary[0] == 0) return;
  holdInterrupts();
  removeFile(temporary);
  forgetTemporary();
  letInterrupts();
  temporary[0] = 0;
}

// Puts the complete temporary file in place of target; 0 or the error number.
int renameTemporary(char* temporary, const char* target) {
  holdInterrupts();
  int error = renameFile(temporary, target);
  if (error != 0) removeFile(temporary);
  forgetTemporary();
  letInterrupts();
  temporary[0] = 0;
  return error;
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
  forgetTemporary();
  catchInterrupts(removeOnInterrupt);
}

void releaseTemporaryFiles() { releaseInterrupts(); }

bool outputSparesInputs(const char* name, const char* interchange, const char* configuration) {
  FileIdentity output, input;
  if (!identifyFile(name, output)) return true;
  if (identifyFile(interchange, input) && sameFile(output, input)) {
    reportReason(name, "the output names the interchange file");
    return false;
  }
  if (identifyFile(configuration, input) && sameFile(output, input)) {
    reportReason(name, "the output names the configuration file");
    return false;
  }
  return true;
}

bool outputSparesScene(const char* name, const char* scene, const char* cause) {
  FileIdentity output, written;
  if (!identifyFile(name, output) || !identifyFile(scene, written)) return true;
  if (!sameFile(output, written)) return true;
  reportReason(name, cause);
  return false;
}

bool writeWholeFile(const char* name, const void* bytes, size_t size) {
  OutputFile output;
  if (!openOutputFile(output, name)) return false;
  fwrite(bytes, 1, size, output.stream);
  return finishOutputFile(output);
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
  output.name = name;
  output.direct = false;
  output.target[0] = 0;
  output.temporary[0] = 0;
  // Opened without emptying it: whether it may be written, and what it is.
  int fd = -1;
  int error = openFile(name, OpenFor::Appending, fd);
  if (error == ENOENT && isSymbolicLink(name)) error = openFile(name, OpenFor::AppendingOrCreating, fd);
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
  error = createTemporary(output.target, output.temporary, fd);
  if (error != 0) {
    output.temporary[0] = 0;
    return fail(name, error);
  }
  takeFileFacts(fd, exists ? &existing : nullptr);
  output.stream = streamOverFile(fd, "wb", error);
  if (output.stream == nullptr) {
    closeFile(fd);
    removeTemporary(output.temporary);
    return fail(name, error);
  }
  return true;
}

bool finishOutputFile(OutputFile& output) {
  FILE* stream = output.stream;
  output.stream = nullptr;
  int error = ferror(stream) != 0 ? (errno != 0 ? errno : EIO) : 0;
  errno = 0;
  if (fflush(stream) != 0) error = errno != 0 ? errno : EIO;
  if (error == 0 && !output.direct) error = syncFile(fileOfStream(stream));
  if (fclose(stream) != 0 && error == 0) error = errno != 0 ? errno : EIO;
  if (error != 0) {
    removeTemporary(output.temporary);
    return fail(output.name, error);
  }
  if (output.direct) return true;
  error = renameTemporary(output.temporary, output.target);
  return error == 0 || fail(output.name, error);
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
  error = findTarget(name, target);
  if (error != 0) return fail(name, error);
  error = createTemporary(target, temporary, fd);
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
    removeTemporary(temporary);
    return fail(name, error);
  }
  error = renameTemporary(temporary, target);
  return error == 0 || fail(name, error);
}
