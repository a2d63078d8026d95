// The output and the final "dummy" are written to a temporary file beside the
// file they replace and renamed over it once complete, so that a run that
// fails or is interrupted leaves the previous file whole, and two runs at once
// leave one complete scene. Only one temporary file exists at a time; the
// interrupt handler removes it.
#include "driver/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "driver/console.h"
#include "driver/reason.h"

namespace {

const int InterruptSignals[] = {SIGINT, SIGTERM, SIGHUP};
constexpr int InterruptSignalCount = 3;
// Every temporary file starts so, in the folder of the file it replaces.
const char TemporaryPrefix[] = ".zaf_vrml-";

// The temporary file that exists now, for the handler; empty when none does.
char pendingTemporary[TemporaryPathRoom];
volatile sig_atomic_t pendingExists = 0;
InterruptHandlers previousHandlers;
sigset_t interruptSet;

void removeAndResend(int signal) {
  if (pendingExists != 0) unlink(pendingTemporary);
  endConsoleLineOnSignal();
  for (int i = 0; i < InterruptSignalCount; ++i)
    if (InterruptSignals[i] == signal) sigaction(signal, &previousHandlers.saved[i], nullptr);
  // Pending until this handler returns, then handled as it would have been.
  raise(signal);
}

// The temporary file is made and forgotten, or renamed and forgotten, with
// the interrupts held back, so that the handler never removes a file that
// is not the run's own.
void holdInterrupts() { sigprocmask(SIG_BLOCK, &interruptSet, nullptr); }
void letInterrupts() { sigprocmask(SIG_UNBLOCK, &interruptSet, nullptr); }

void forgetTemporary() {
  pendingExists = 0;
  pendingTemporary[0] = 0;
}

// The file a write through name replaces: the target of a symbolic link, else name.
bool findTarget(const char* name, char* target) {
  struct stat link;
  if (lstat(name, &link) == 0 && S_ISLNK(link.st_mode)) return realpath(name, target) != nullptr;
  if (strlen(name) >= static_cast<size_t>(PATH_MAX)) {
    errno = ENAMETOOLONG;
    return false;
  }
  strcpy(target, name);
  return true;
}

// Creates the temporary file in target's folder; -1, with errno, when it cannot.
int createTemporary(const char* target, char* temporary) {
  const char* slash = strrchr(target, '/');
  if (slash == nullptr)
    snprintf(temporary, TemporaryPathRoom, "%sXXXXXX", TemporaryPrefix);
  else
    snprintf(temporary, TemporaryPathRoom, "%.*s/%sXXXXXX", static_cast<int>(slash - target), target,
             TemporaryPrefix);
  holdInterrupts();
  int fd = mkostemp(temporary, O_CLOEXEC);
  if (fd >= 0) {
    strcpy(pendingTemporary, temporary);
    pendingExists = 1;
  }
  int error = errno;
  letInterrupts();
  errno = error;
  return fd;
}

void removeTemporary(char* temporary) {
  if (temporary[0] == 0) return;
  holdInterrupts();
  unlink(temporary);
  forgetTemporary();
  letInterrupts();
  temporary[0] = 0;
}

// Puts the complete temporary file in place of target; errno when it cannot.
bool renameTemporary(char* temporary, const char* target) {
  holdInterrupts();
  bool renamed = rename(temporary, target) == 0;
  int error = errno;
  if (!renamed) unlink(temporary);
  forgetTemporary();
  letInterrupts();
  temporary[0] = 0;
  errno = error;
  return renamed;
}

// The new file takes the permission bits and, where allowed, the owner of
// the file it replaces; a new name takes what creating a file would give it.
void takeOwnership(int fd, const struct stat* replaced) {
  if (replaced == nullptr) {
    mode_t mask = umask(0);
    umask(mask);
    fchmod(fd, 0666 & ~mask);
    return;
  }
  if (fchown(fd, replaced->st_uid, replaced->st_gid) != 0) {
    // Only the owner's own files can keep the owner; the bits are kept all the same.
  }
  fchmod(fd, replaced->st_mode & 07777);
}

bool sameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

bool isStandardOutput(const struct stat& file) {
  struct stat out;
  return fstat(STDOUT_FILENO, &out) == 0 && sameFile(file, out);
}

bool fail(const char* name, int error) {
  reportReason(name, strerror(error));
  return false;
}

// Writes the whole text to fd; errno when it cannot.
bool writeAll(int fd, const char* text) {
  size_t left = strlen(text);
  while (left > 0) {
    ssize_t n = write(fd, text, left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    text += n;
    left -= static_cast<size_t>(n);
  }
  return true;
}

// The old way, for a folder that takes no new file: the file emptied and written.
bool writeInPlace(const char* name, const char* text) {
  int fd = open(name, O_WRONLY | O_TRUNC | O_CLOEXEC);
  if (fd < 0) return fail(name, errno);
  bool written = writeAll(fd, text);
  int error = errno;
  if (close(fd) != 0 && written) {
    written = false;
    error = errno;
  }
  return written || fail(name, error);
}

}  // namespace

void guardTemporaryFiles(InterruptHandlers& handlers) {
  sigemptyset(&interruptSet);
  for (int signal : InterruptSignals) sigaddset(&interruptSet, signal);
  forgetTemporary();
  struct sigaction action {};
  action.sa_handler = removeAndResend;
  sigemptyset(&action.sa_mask);
  for (int i = 0; i < InterruptSignalCount; ++i) sigaction(InterruptSignals[i], nullptr, &handlers.saved[i]);
  previousHandlers = handlers;
  for (int i = 0; i < InterruptSignalCount; ++i) {
    // A signal that was ignored (SIGHUP under nohup) stays ignored.
    if (handlers.saved[i].sa_handler == SIG_IGN) continue;
    sigaction(InterruptSignals[i], &action, nullptr);
  }
}

void releaseTemporaryFiles(const InterruptHandlers& handlers) {
  for (int i = 0; i < InterruptSignalCount; ++i) sigaction(InterruptSignals[i], &handlers.saved[i], nullptr);
}

bool outputSparesInputs(const char* name, const char* interchange, const char* configuration) {
  struct stat output, input;
  if (stat(name, &output) != 0) return true;
  if (stat(interchange, &input) == 0 && sameFile(output, input)) {
    reportReason(name, "the output names the interchange file");
    return false;
  }
  if (stat(configuration, &input) == 0 && sameFile(output, input)) {
    reportReason(name, "the output names the configuration file");
    return false;
  }
  return true;
}

bool outputSparesScene(const char* name, const char* scene, const char* cause) {
  struct stat output, written;
  if (stat(name, &output) != 0 || stat(scene, &written) != 0) return true;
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
  int fd = open(name, O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_CLOEXEC, 0666);
  if (fd < 0) return fail(name, errno);
  close(fd);
  return true;
}

bool openOutputFile(OutputFile& output, const char* name) {
  output.stream = nullptr;
  output.name = name;
  output.direct = false;
  output.target[0] = 0;
  output.temporary[0] = 0;
  // Opened without emptying it: whether it may be written, and what it is.
  int fd = open(name, O_WRONLY | O_APPEND | O_NONBLOCK | O_CLOEXEC);
  struct stat link;
  if (fd < 0 && errno == ENOENT && lstat(name, &link) == 0 && S_ISLNK(link.st_mode))
    fd = open(name, O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_CLOEXEC, 0666);
  struct stat existing;
  bool exists = fd >= 0;
  if (!exists && errno != ENOENT) return fail(name, errno);
  if (exists) {
    if (fstat(fd, &existing) != 0) {
      int error = errno;
      close(fd);
      return fail(name, error);
    }
    // A device, a pipe or the standard output is written as it stands.
    if (!S_ISREG(existing.st_mode) || isStandardOutput(existing)) {
      fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
      output.stream = fdopen(fd, "ab");
      if (output.stream == nullptr) {
        int error = errno;
        close(fd);
        return fail(name, error);
      }
      output.direct = true;
      return true;
    }
    close(fd);
  }
  if (!findTarget(name, output.target)) return fail(name, errno);
  fd = createTemporary(output.target, output.temporary);
  if (fd < 0) {
    output.temporary[0] = 0;
    return fail(name, errno);
  }
  takeOwnership(fd, exists ? &existing : nullptr);
  output.stream = fdopen(fd, "wb");
  if (output.stream == nullptr) {
    int error = errno;
    close(fd);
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
  if (error == 0 && !output.direct && fsync(fileno(stream)) != 0) error = errno;
  if (fclose(stream) != 0 && error == 0) error = errno != 0 ? errno : EIO;
  if (error != 0) {
    removeTemporary(output.temporary);
    return fail(output.name, error);
  }
  if (output.direct) return true;
  return renameTemporary(output.temporary, output.target) || fail(output.name, errno);
}

bool replaceFileContents(const char* name, const char* text) {
  // Opened without emptying it: a file that cannot be written keeps its bytes.
  int fd = open(name, O_WRONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return fail(name, errno);
  struct stat existing;
  bool known = fstat(fd, &existing) == 0;
  close(fd);
  if (!known) return fail(name, errno);
  char target[TemporaryPathRoom];
  char temporary[TemporaryPathRoom];
  if (!findTarget(name, target)) return fail(name, errno);
  fd = createTemporary(target, temporary);
  if (fd < 0) {
    // A folder that takes no new file: the file itself is written.
    if (errno == EACCES || errno == EPERM) return writeInPlace(name, text);
    return fail(name, errno);
  }
  takeOwnership(fd, &existing);
  bool written = writeAll(fd, text) && fsync(fd) == 0;
  int error = errno;
  if (close(fd) != 0 && written) {
    written = false;
    error = errno;
  }
  if (!written) {
    removeTemporary(temporary);
    return fail(name, error);
  }
  return renameTemporary(temporary, target) || fail(name, errno);
}
