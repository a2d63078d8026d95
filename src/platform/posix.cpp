// The POSIX side of the platform layer: descriptors, stat, signals, the
// terminal's locale and iconv, for Linux and other POSIX systems.
#include <dirent.h>
#include <fcntl.h>
#include <iconv.h>
#include <langinfo.h>
#include <locale.h>
#include <signal.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "platform/platform.h"

// Carries out the platform layer's calls with POSIX functions, mostly as thin wrappers that turn a
// failure into its errno value and success into 0. What lasts between calls is the saved signal
// actions with the hold depth, the table of callback streams and the iconv converter.
// catchInterrupts must run before holdInterrupts and releaseInterrupts, because it fills the
// signal set and the saved actions they use. A descriptor from openFile, createFileBeside or
// lockFile belongs to the caller until it is closed.
static_assert(PathLimit >= PATH_MAX, "realpath writes up to PATH_MAX bytes");

const char* errorText(int error) { return strerror(error); }

// ---- Files ----------------------------------------------------------------

namespace {

FileIdentity identityOf(const struct stat& file) {
  return FileIdentity{static_cast<uint64_t>(file.st_dev), static_cast<uint64_t>(file.st_ino)};
}

}  // namespace

bool identifyFile(const char* name, FileIdentity& identity) {
  struct stat file;
  if (stat(name, &file) != 0) return false;
  identity = identityOf(file);
  return true;
}

bool sameFile(const FileIdentity& a, const FileIdentity& b) {
  // An inode number is unique only within its device, so both parts must match.
  return a.volume == b.volume && a.index == b.index;
}

bool isStandardOutput(const FileIdentity& file) {
  struct stat out;
  return fstat(STDOUT_FILENO, &out) == 0 && sameFile(file, identityOf(out));
}

int openFile(const char* name, OpenFor purpose, int& fd) {
  // O_NONBLOCK stays set on the descriptor after the open; makeBlocking clears it before ordinary
  // reading and writing.
  int flags = O_NONBLOCK | O_CLOEXEC;
  switch (purpose) {
    case OpenFor::Reading: flags |= O_RDONLY; break;
    case OpenFor::Appending: flags |= O_WRONLY | O_APPEND; break;
    case OpenFor::AppendingOrCreating: flags |= O_WRONLY | O_APPEND | O_CREAT; break;
    case OpenFor::Emptying: flags |= O_WRONLY | O_TRUNC; break;
  }
  // The mode counts only when O_CREAT makes a new file, and the umask still takes bits from it.
  fd = open(name, flags, 0666);
  return fd >= 0 ? 0 : errno;
}

int describeFile(int fd, FileFacts& facts) {
  struct stat file;
  if (fstat(fd, &file) != 0) return errno;
  facts.regular = S_ISREG(file.st_mode);
  facts.folder = S_ISDIR(file.st_mode);
  facts.identity = identityOf(file);
  facts.permissions = static_cast<uint32_t>(file.st_mode & 07777);
  facts.owner = static_cast<uint32_t>(file.st_uid);
  facts.group = static_cast<uint32_t>(file.st_gid);
  return 0;
}

// The flags are read first so that the others, such as O_APPEND, survive the change.
void makeBlocking(int fd) { fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK); }

FILE* streamOverFile(int fd, const char* mode, int& error) {
  FILE* stream = fdopen(fd, mode);
  error = stream == nullptr ? errno : 0;
  return stream;
}

int closeFile(int fd) { return close(fd) == 0 ? 0 : errno; }

int fileOfStream(FILE* stream) { return fileno(stream); }

int standardOutputFile() { return STDOUT_FILENO; }

size_t folderPartLength(const char* path) {
  const char* slash = strrchr(path, '/');
  return slash != nullptr ? static_cast<size_t>(slash - path) + 1 : 0;
}

size_t folderNameLength(const char* path) {
  size_t part = folderPartLength(path);
  // "a/b" has the folder part "a/" of length 2 and gives 1, the name "a"; "/b" has length 1 and
  // keeps it, because dropping the slash would leave no root.
  return part <= 1 ? part : part - 1;
}

bool isAbsolutePath(const char* path) { return path[0] == '/'; }

bool isSymbolicLink(const char* name) {
  struct stat link;
  return lstat(name, &link) == 0 && S_ISLNK(link.st_mode);
}

int resolvePath(const char* name, char* resolved) {
  return realpath(name, resolved) != nullptr ? 0 : errno;
}

int createFileBeside(const char* target, const char* prefix, char* temporary, int& fd) {
  // The temporary file lies in the target's own folder because rename cannot cross file systems.
  // For the target "out/a" and the prefix "p" the template is "out/pXXXXXX", whose X's mkostemp
  // replaces in place; for "/a" the part before the slash is empty and the template is "/pXXXXXX".
  const char* slash = strrchr(target, '/');
  if (slash == nullptr)
    snprintf(temporary, TemporaryNameRoom, "%sXXXXXX", prefix);
  else
    snprintf(temporary, TemporaryNameRoom, "%.*s/%sXXXXXX", static_cast<int>(slash - target),
             target, prefix);
  fd = mkostemp(temporary, O_CLOEXEC);
  return fd >= 0 ? 0 : errno;
}

void takeFileFacts(int fd, const FileFacts* replaced) {
  if (replaced == nullptr) {
    // The mask can be read only by setting it, so it is put back at once. mkostemp creates files
    // as 0600; with a mask of 022 this one becomes 0644, like an ordinary new file.
    mode_t mask = umask(0);
    umask(mask);
    fchmod(fd, 0666 & ~mask);
    return;
  }
  if (fchown(fd, replaced->owner, replaced->group) != 0) {
    // Only the owner's own files can keep the owner; the bits are kept all the same.
  }
  // This comes after fchown, since a change of owner may clear the set-user-ID and set-group-ID
  // bits.
  fchmod(fd, replaced->permissions);
}

int syncFile(int fd) { return fsync(fd) == 0 ? 0 : errno; }

int renameFile(const char* from, const char* to) { return rename(from, to) == 0 ? 0 : errno; }

int removeFile(const char* name) { return unlink(name) == 0 ? 0 : errno; }

int writeAllBytes(int fd, const void* bytes, size_t size) {
  const char* next = static_cast<const char*>(bytes);
  // write may take only part of the bytes, so the rest is offered again from where it stopped. A
  // result of 0 is reported as EIO, because repeating it could loop forever.
  while (size > 0) {
    ssize_t n = write(fd, next, size);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    if (n == 0) return EIO;
    next += n;
    size -= static_cast<size_t>(n);
  }
  return 0;
}

long processNumber() { return static_cast<long>(getpid()); }

bool processExists(long number) {
  // Signal 0 checks for the process without sending anything. A failure other than ESRCH, such as
  // EPERM for another user's process, still means it exists. Zero and negative numbers are refused
  // first because kill takes them as process groups.
  return number > 0 && (kill(static_cast<pid_t>(number), 0) == 0 || errno != ESRCH);
}

int listFolder(const char* folder, void (*each)(void* user, const char* name), void* user) {
  DIR* dir = opendir(folder);
  if (dir == nullptr) return errno;
  // The name belongs to the directory stream and may be overwritten by the next readdir, so the
  // callback must copy it to keep it.
  while (const dirent* entry = readdir(dir))
    if (strcmp(entry->d_name, ".") != 0 && strcmp(entry->d_name, "..") != 0)
      each(user, entry->d_name);
  closedir(dir);
  return 0;
}

int lockFile(const char* name, int& fd) {
  for (;;) {
    // O_CREAT lets whichever run comes first make the file, and O_NOFOLLOW makes the open fail
    // when the name is a symbolic link.
    fd = open(name, O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return errno;
    int locked;
    while ((locked = flock(fd, LOCK_EX)) != 0 && errno == EINTR) {
    }
    if (locked != 0) {
      int error = errno;
      close(fd);
      fd = -1;
      return error;
    }
    // The run before may have removed the file while this one waited.
    struct stat held, now;
    // The lock counts only if the name still leads to the locked file. Otherwise it is held on a
    // removed file that later runs would never open, so it is dropped and the loop starts again.
    if (fstat(fd, &held) == 0 && stat(name, &now) == 0 && held.st_dev == now.st_dev &&
        held.st_ino == now.st_ino)
      return 0;
    close(fd);
  }
}

void unlockFile(const char* name, int fd) {
  // The name goes while the lock is still held, so a waiting run that then gets the lock sees the
  // mismatch and tries again. Closing first would let that run accept the file just before its
  // name vanished, and a third could lock a new one beside it.
  unlink(name);
  close(fd);
}

// ---- Interrupts -----------------------------------------------------------

namespace {

// savedActions uses the same indexes as this array, so the count must change together with the
// list.
const int InterruptSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGPIPE};
constexpr int InterruptSignalCount = 4;

struct sigaction savedActions[InterruptSignalCount];
struct sigaction savedFileSize;
int holdDepth = 0;
sigset_t interruptSet;
void (*interruptCleanup)() = nullptr;

// Runs the cleanup, restores the earlier action and raises the signal again, so that with the
// default action the process ends by that signal and its parent sees the real cause. The cleanup
// runs in signal context and may use only async-signal-safe calls.
void onSignal(int signal) {
  if (interruptCleanup != nullptr) interruptCleanup();
  for (int i = 0; i < InterruptSignalCount; ++i)
    if (InterruptSignals[i] == signal) sigaction(signal, &savedActions[i], nullptr);
  // Pending until this handler returns, then handled as it would have been.
  raise(signal);
}

}  // namespace

void catchInterrupts(void (*onInterrupt)()) {
  sigemptyset(&interruptSet);
  for (int signal : InterruptSignals) sigaddset(&interruptSet, signal);
  // Set before any handler is installed, because a signal may arrive right after the first one is.
  interruptCleanup = onInterrupt;
  struct sigaction action {};
  action.sa_handler = onSignal;
  sigemptyset(&action.sa_mask);
  // All earlier actions are saved before the first handler goes in, since onSignal restores from
  // this array.
  for (int i = 0; i < InterruptSignalCount; ++i)
    sigaction(InterruptSignals[i], nullptr, &savedActions[i]);
  for (int i = 0; i < InterruptSignalCount; ++i) {
    // A signal that was ignored (SIGHUP under nohup) stays ignored.
    if (savedActions[i].sa_handler == SIG_IGN) continue;
    sigaction(InterruptSignals[i], &action, nullptr);
  }
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGXFSZ, &ignore, &savedFileSize);
  holdDepth = 0;
}

void releaseInterrupts() {
  for (int i = 0; i < InterruptSignalCount; ++i)
    sigaction(InterruptSignals[i], &savedActions[i], nullptr);
  sigaction(SIGXFSZ, &savedFileSize, nullptr);
}

void holdInterrupts() {
  // Only the outermost hold blocks the signals; those that arrive meanwhile stay pending. Two
  // holds and two lets take the depth through 1, 2, 1, 0, and only the last step unblocks.
  if (holdDepth++ == 0) sigprocmask(SIG_BLOCK, &interruptSet, nullptr);
}

void letInterrupts() {
  // The test for a positive depth makes a surplus call do nothing, so the depth cannot go
  // negative.
  if (holdDepth > 0 && --holdDepth == 0) sigprocmask(SIG_UNBLOCK, &interruptSet, nullptr);
}

// ---- Terminal -------------------------------------------------------------

void prepareStandardStreams() {}

bool isTerminal(int fd) { return isatty(fd) != 0; }

int terminalColumns(int fd) {
  winsize size{};
  if (ioctl(fd, TIOCGWINSZ, &size) != 0) return 0;
  return size.ws_col;
}

TerminalText startTerminal(int) {
  locale_t locale = newlocale(LC_ALL_MASK, "", static_cast<locale_t>(nullptr));
  if (locale == static_cast<locale_t>(nullptr)) return TerminalText::AsTheyAre;
  // The compared string belongs to the locale, so the comparison must come before freelocale.
  bool utf8 = strcmp(nl_langinfo_l(CODESET, locale), "UTF-8") == 0;
  freelocale(locale);
  return utf8 ? TerminalText::Utf8 : TerminalText::AsTheyAre;
}

int writeTerminal(int fd, const char* utf8, size_t size) { return writeAllBytes(fd, utf8, size); }

bool localeIsJapanese() {
  static const char* const Names[] = {"LC_ALL", "LC_MESSAGES", "LANG"};
  for (const char* name : Names) {
    const char* value = getenv(name);
    // An empty variable counts as unset. The first one with a value decides alone: LC_ALL=C gives
    // false even when LANG is ja_JP.UTF-8.
    if (value != nullptr && *value != 0) return strncmp(value, "ja", 2) == 0;
  }
  return false;
}

int standardErrorFile() { return STDERR_FILENO; }

FILE* standardInput() { return stdin; }

namespace {

struct StreamCallbacks {
  void* user;
  StreamWrite write;
  StreamClose close;
  bool open;
};

// The streams written through callbacks (the console, a test's) are few, so
// a small table holds them and nothing is allocated.
constexpr int StreamCallbackRoom = 8;
// Static storage starts zeroed, so every slot begins closed. The address of a slot is its stream's
// cookie, so entries must not move while open.
StreamCallbacks streamCallbacks[StreamCallbackRoom];

ssize_t writeThrough(void* cookie, const char* data, size_t size) {
  auto& callbacks = *static_cast<StreamCallbacks*>(cookie);
  return callbacks.write(callbacks.user, data, size) ? static_cast<ssize_t>(size) : -1;
}

int closeThrough(void* cookie) {
  auto& callbacks = *static_cast<StreamCallbacks*>(cookie);
  if (callbacks.close != nullptr) callbacks.close(callbacks.user);
  // Frees the slot for a later openStreamOver, and only after the close callback has run.
  callbacks.open = false;
  return 0;
}

}  // namespace

// Takes the first free slot, and gives nullptr when all eight are open. The slot is released again
// if the stream cannot be made.
FILE* openStreamOver(void* user, StreamWrite write, StreamClose close) {
  for (StreamCallbacks& callbacks : streamCallbacks) {
    if (callbacks.open) continue;
    callbacks = StreamCallbacks{user, write, close, true};
    cookie_io_functions_t io{nullptr, writeThrough, nullptr, closeThrough};
    FILE* stream = fopencookie(&callbacks, "w", io);
    if (stream == nullptr) callbacks.open = false;
    return stream;
  }
  return nullptr;
}

// ---- Shift_JIS ------------------------------------------------------------

namespace {

const iconv_t NoConverter = reinterpret_cast<iconv_t>(-1);

// One converter for the whole run; Microsoft's code page first, as the host writes it.
iconv_t shiftJisConverter() {
  // Opened once, at the first call; a failure is kept as well and not tried again.
  static iconv_t converter = [] {
    iconv_t c = iconv_open("UTF-8", "CP932");
    if (c == NoConverter) c = iconv_open("UTF-8", "SHIFT_JIS");
    return c;
  }();
  return converter;
}

}  // namespace

bool shiftJisConversionAvailable() { return shiftJisConverter() != NoConverter; }

size_t convertShiftJis(const char* in, size_t size, size_t& used, char* out, size_t room) {
  used = 0;
  iconv_t converter = shiftJisConverter();
  if (converter == NoConverter) return 0;
  char* from = const_cast<char*>(in);
  size_t fromLeft = size;
  char* to = out;
  size_t toLeft = room;
  // iconv stops at an invalid or cut-off character or when out is full, but has already moved the
  // pointers and counts past what it converted, so the sums below hold on failure too. "AB" and a
  // lone lead byte give used 2 and return 2. The second call puts the converter back in its
  // initial state for the next text.
  if (iconv(converter, &from, &fromLeft, &to, &toLeft) == static_cast<size_t>(-1))
    iconv(converter, nullptr, nullptr, nullptr, nullptr);
  used = size - fromLeft;
  return room - toLeft;
}

extern char** environ;

int startProcess(const char* const* argv, intptr_t& process) {
  pid_t pid = 0;
  // posix_spawnp returns the error number itself instead of setting errno.
  int error =
      posix_spawnp(&pid, argv[0], nullptr, nullptr, const_cast<char* const*>(argv), environ);
  if (error != 0) return error;
  process = pid;
  return 0;
}

int waitForProcess(intptr_t process) {
  int status = 0;
  pid_t pid = static_cast<pid_t>(process);
  // A signal handled during the wait ends waitpid with EINTR, which is no end of the child, so it
  // waits again.
  while (waitpid(pid, &status, 0) < 0)
    if (errno != EINTR) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
