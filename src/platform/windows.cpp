// The Windows side of the platform layer: Win32 handles behind the C
// runtime's descriptors, names in the ANSI code page turned to UTF-16 at each
// call, console control events, the console's modes, and code page 932 in
// place of iconv, with the causes and bytes the POSIX side gives.
#include "platform/console_calls.h"

#include <fcntl.h>
#include <io.h>
#include <process.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace {

// ---- Names and errors -----------------------------------------------------

// A name as the host passes it, bytes of the ANSI code page, as UTF-16.
bool wideName(const char* name, wchar_t* wide, int room) {
  return MultiByteToWideChar(CP_ACP, 0, name, -1, wide, room) > 0;
}

int errorFromWindows(DWORD code) {
  switch (code) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
    case ERROR_BAD_PATHNAME: return ENOENT;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION: return EACCES;
    case ERROR_WRITE_PROTECT: return EROFS;
    case ERROR_FILENAME_EXCED_RANGE: return ENAMETOOLONG;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL: return ENOSPC;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS: return EEXIST;
    case ERROR_NOT_SAME_DEVICE: return EXDEV;
    case ERROR_DIRECTORY: return ENOTDIR;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY: return ENOMEM;
    case ERROR_BROKEN_PIPE:
    case ERROR_NO_DATA: return EPIPE;
    case ERROR_PIPE_BUSY: return EBUSY;
    case ERROR_TOO_MANY_OPEN_FILES: return EMFILE;
    case ERROR_INVALID_NAME: return EINVAL;
    default: return EIO;
  }
}

int lastError() { return errorFromWindows(GetLastError()); }

HANDLE handleOf(int fd) { return reinterpret_cast<HANDLE>(_get_osfhandle(fd)); }

// The words of the GNU C library for the causes a run can meet, so that a
// message reads the same on both systems.
struct ErrorWords {
  int error;
  const char* text;
};
const ErrorWords ErrorTexts[] = {
    {ENOENT, "No such file or directory"},
    {EACCES, "Permission denied"},
    {EPERM, "Operation not permitted"},
    {EISDIR, "Is a directory"},
    {ENOTDIR, "Not a directory"},
    {ENAMETOOLONG, "File name too long"},
    {ENOSPC, "No space left on device"},
    {EFBIG, "File too large"},
    {EEXIST, "File exists"},
    {EXDEV, "Invalid cross-device link"},
    {EROFS, "Read-only file system"},
    {EIO, "Input/output error"},
    {EINVAL, "Invalid argument"},
    {ENOMEM, "Cannot allocate memory"},
    {EPIPE, "Broken pipe"},
    {EBUSY, "Device or resource busy"},
    {EMFILE, "Too many open files"},
    {EAGAIN, "Resource temporarily unavailable"},
    {EBADF, "Bad file descriptor"},
    {EINTR, "Interrupted system call"},
    {ELOOP, "Too many levels of symbolic links"},
};

bool isDiskFile(HANDLE file) { return GetFileType(file) == FILE_TYPE_DISK; }

FileIdentity identityOf(const BY_HANDLE_FILE_INFORMATION& info) {
  return FileIdentity{info.dwVolumeSerialNumber,
                      (static_cast<uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
}

bool isFolderName(const wchar_t* wide) {
  DWORD attributes = GetFileAttributesW(wide);
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// A name in the device space of pipes: looking at it would take one of the pipe's instances.
bool isPipeName(const char* name) {
  return (name[0] == '\\' || name[0] == '/') && (name[1] == '\\' || name[1] == '/') &&
         name[2] == '.' && (name[3] == '\\' || name[3] == '/') &&
         _strnicmp(name + 4, "pipe", 4) == 0 && (name[8] == '\\' || name[8] == '/');
}

bool isSeparator(char c) { return c == '/' || c == '\\'; }

}  // namespace

const char* errorText(int error) {
  for (const ErrorWords& words : ErrorTexts)
    if (words.error == error) return words.text;
  return strerror(error);
}

// ---- Files ----------------------------------------------------------------

bool identifyFile(const char* name, FileIdentity& identity) {
  wchar_t wide[PathLimit];
  if (isPipeName(name) || !wideName(name, wide, PathLimit)) return false;
  // No access asked: only what the file is, whoever holds it open.
  HANDLE file = CreateFileW(wide, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                            nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  BY_HANDLE_FILE_INFORMATION info;
  bool known = isDiskFile(file) && GetFileInformationByHandle(file, &info) != 0;
  CloseHandle(file);
  if (known) identity = identityOf(info);
  return known;
}

bool sameFile(const FileIdentity& a, const FileIdentity& b) {
  return a.volume == b.volume && a.index == b.index;
}

bool isStandardOutput(const FileIdentity& file) {
  HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
  BY_HANDLE_FILE_INFORMATION info;
  return out != nullptr && out != INVALID_HANDLE_VALUE && isDiskFile(out) &&
         GetFileInformationByHandle(out, &info) != 0 && sameFile(file, identityOf(info));
}

int openFile(const char* name, OpenFor purpose, int& fd) {
  fd = -1;
  wchar_t wide[PathLimit];
  if (!wideName(name, wide, PathLimit)) return ENAMETOOLONG;
  DWORD access = GENERIC_WRITE;
  DWORD disposition = OPEN_EXISTING;
  DWORD flags = FILE_ATTRIBUTE_NORMAL;
  int mode = _O_WRONLY | _O_BINARY;
  switch (purpose) {
    case OpenFor::Reading:
      access = GENERIC_READ;
      // A folder opens too, so that it is refused as a folder.
      flags |= FILE_FLAG_BACKUP_SEMANTICS;
      mode = _O_RDONLY | _O_BINARY;
      break;
    case OpenFor::Appending: mode |= _O_APPEND; break;
    case OpenFor::AppendingOrCreating:
      disposition = OPEN_ALWAYS;
      mode |= _O_APPEND;
      break;
    case OpenFor::Emptying: disposition = TRUNCATE_EXISTING; break;
  }
  // Opening a pipe never waits on Windows: a pipe without a free instance fails at once.
  HANDLE file = CreateFileW(wide, access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                            nullptr, disposition, flags, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    DWORD code = GetLastError();
    // A folder opened for writing is refused for being one, as on POSIX.
    if (code == ERROR_ACCESS_DENIED && purpose != OpenFor::Reading && isFolderName(wide))
      return EISDIR;
    return errorFromWindows(code);
  }
  fd = _open_osfhandle(reinterpret_cast<intptr_t>(file), mode);
  if (fd < 0) {
    CloseHandle(file);
    return EMFILE;
  }
  return 0;
}

int describeFile(int fd, FileFacts& facts) {
  facts = FileFacts{};
  HANDLE file = handleOf(fd);
  if (file == INVALID_HANDLE_VALUE) return EBADF;
  // A device (NUL, CON) or a pipe is neither a regular file nor a folder.
  if (!isDiskFile(file)) return 0;
  BY_HANDLE_FILE_INFORMATION info;
  if (GetFileInformationByHandle(file, &info) == 0) return lastError();
  facts.folder = (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  facts.regular = !facts.folder;
  facts.identity = identityOf(info);
  facts.permissions = (info.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0 ? 0444 : 0666;
  return 0;
}

// Handles opened by CreateFileW wait already.
void makeBlocking(int) {}

FILE* streamOverFile(int fd, const char* mode, int& error) {
  FILE* stream = _fdopen(fd, mode);
  error = stream == nullptr ? errno : 0;
  return stream;
}

int closeFile(int fd) { return _close(fd) == 0 ? 0 : errno; }

int fileOfStream(FILE* stream) { return _fileno(stream); }

int standardOutputFile() { return 1; }

int standardErrorFile() { return 2; }

FILE* standardInput() {
  _setmode(0, _O_BINARY);
  return stdin;
}

size_t folderPartLength(const char* path) {
  size_t length = 0;
  for (size_t i = 0; path[i] != 0; ++i) {
    auto byte = static_cast<unsigned char>(path[i]);
    if (IsDBCSLeadByteEx(CP_ACP, byte) && path[i + 1] != 0) {
      ++i;  // the trail byte may be the byte of '\'
      continue;
    }
    if (isSeparator(path[i]) || (i == 1 && path[i] == ':')) length = i + 1;
  }
  return length;
}

size_t folderNameLength(const char* path) {
  size_t part = folderPartLength(path);
  if (part <= 1 || path[part - 1] == ':') return part;
  // "C:\" and "\" are roots, which keep their separator.
  if (part == 3 && path[1] == ':') return part;
  return part - 1;
}

bool isAbsolutePath(const char* path) {
  if (isSeparator(path[0])) return true;
  return ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z')) &&
         path[1] == ':';
}

bool isSymbolicLink(const char* name) {
  wchar_t wide[PathLimit];
  if (!wideName(name, wide, PathLimit)) return false;
  DWORD attributes = GetFileAttributesW(wide);
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

int resolvePath(const char* name, char* resolved) {
  wchar_t wide[PathLimit];
  if (!wideName(name, wide, PathLimit)) return ENAMETOOLONG;
  HANDLE file = CreateFileW(wide, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                            nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file == INVALID_HANDLE_VALUE) return lastError();
  wchar_t final[PathLimit];
  DWORD length =
      GetFinalPathNameByHandleW(file, final, PathLimit, FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
  int error = length == 0 ? lastError() : length >= PathLimit ? ENAMETOOLONG : 0;
  CloseHandle(file);
  if (error != 0) return error;
  if (WideCharToMultiByte(CP_ACP, 0, final, -1, resolved, PathLimit, nullptr, nullptr) == 0)
    return ENAMETOOLONG;
  return 0;
}

int createFileBeside(const char* target, const char* prefix, char* temporary, int& fd) {
  fd = -1;
  size_t folder = folderPartLength(target);
  static unsigned counter = 0;
  // Names that another run at the same moment does not make: the process id, a counter and the
  // clock.
  unsigned base = GetCurrentProcessId() * 2654435761u ^ static_cast<unsigned>(GetTickCount64());
  for (int attempt = 0; attempt < 100; ++attempt) {
    unsigned unique = (base + 40503u * ++counter) & 0xFFFFFFu;
    snprintf(temporary, TemporaryNameRoom, "%.*s%s%06X", static_cast<int>(folder), target, prefix,
             unique);
    wchar_t wide[PathLimit];
    if (!wideName(temporary, wide, PathLimit)) return ENAMETOOLONG;
    // Shared for removing: an interrupt removes it while the run still writes it.
    HANDLE file = CreateFileW(wide, GENERIC_READ | GENERIC_WRITE,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
      DWORD code = GetLastError();
      if (code == ERROR_FILE_EXISTS || code == ERROR_ALREADY_EXISTS) continue;
      return errorFromWindows(code);
    }
    fd = _open_osfhandle(reinterpret_cast<intptr_t>(file), _O_RDWR | _O_BINARY);
    if (fd < 0) {
      CloseHandle(file);
      DeleteFileW(wide);
      return EMFILE;
    }
    return 0;
  }
  return EEXIST;
}

// A new file on Windows takes the rights of its folder, as the one it
// replaces did; a read-only file is never replaced (it cannot be opened for writing).
void takeFileFacts(int, const FileFacts*) {}

int syncFile(int fd) { return FlushFileBuffers(handleOf(fd)) != 0 ? 0 : lastError(); }

int renameFile(const char* from, const char* to) {
  wchar_t wideFrom[PathLimit], wideTo[PathLimit];
  if (!wideName(from, wideFrom, PathLimit) || !wideName(to, wideTo, PathLimit)) return ENAMETOOLONG;
  // Replaced in one step, and on the disk before the call returns.
  if (MoveFileExW(wideFrom, wideTo, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0)
    return 0;
  return lastError();
}

int removeFile(const char* name) {
  wchar_t wide[PathLimit];
  if (!wideName(name, wide, PathLimit)) return ENAMETOOLONG;
  return DeleteFileW(wide) != 0 ? 0 : lastError();
}

int writeAllBytes(int fd, const void* bytes, size_t size) {
  const char* next = static_cast<const char*>(bytes);
  while (size > 0) {
    unsigned chunk = size > (1u << 30) ? (1u << 30) : static_cast<unsigned>(size);
    int n = _write(fd, next, chunk);
    if (n < 0) return errno;
    if (n == 0) return EIO;
    next += n;
    size -= static_cast<size_t>(n);
  }
  return 0;
}

long processNumber() { return static_cast<long>(GetCurrentProcessId()); }

bool processExists(long number) {
  if (number <= 0) return false;
  HANDLE process =
      OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(number));
  if (process == nullptr) return GetLastError() == ERROR_ACCESS_DENIED;  // another user's
  DWORD code = 0;
  bool running = GetExitCodeProcess(process, &code) != 0 && code == STILL_ACTIVE;
  CloseHandle(process);
  return running;
}

int listFolder(const char* folder, void (*each)(void* user, const char* name), void* user) {
  char pattern[PathLimit];
  size_t length = strlen(folder);
  bool separated = length == 0 || isSeparator(folder[length - 1]) || folder[length - 1] == ':';
  if (snprintf(pattern, sizeof pattern, "%s%s*", folder, separated ? "" : "\\") >= PathLimit)
    return ENAMETOOLONG;
  wchar_t wide[PathLimit];
  if (!wideName(pattern, wide, PathLimit)) return ENAMETOOLONG;
  WIN32_FIND_DATAW entry;
  HANDLE find = FindFirstFileW(wide, &entry);
  if (find == INVALID_HANDLE_VALUE) return lastError();
  do {
    char name[PathLimit];
    if (WideCharToMultiByte(CP_ACP, 0, entry.cFileName, -1, name, PathLimit, nullptr, nullptr) == 0)
      continue;
    if (strcmp(name, ".") != 0 && strcmp(name, "..") != 0) each(user, name);
  } while (FindNextFileW(find, &entry) != 0);
  FindClose(find);
  return 0;
}

int lockFile(const char* name, int& fd) {
  fd = -1;
  wchar_t wide[PathLimit];
  if (!wideName(name, wide, PathLimit)) return ENAMETOOLONG;
  for (int attempt = 0;; ++attempt) {
    HANDLE file = CreateFileW(wide, GENERIC_READ | GENERIC_WRITE,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
      // The run before is removing it: a file about to go cannot be opened.
      if (GetLastError() == ERROR_ACCESS_DENIED && attempt < 1000) {
        Sleep(10);
        continue;
      }
      return lastError();
    }
    OVERLAPPED whole{};
    if (LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK, 0, 1, 0, &whole) == 0) {
      int error = lastError();
      CloseHandle(file);
      return error;
    }
    // The run before may have removed the file while this one waited.
    BY_HANDLE_FILE_INFORMATION held;
    FileIdentity now{};
    if (GetFileInformationByHandle(file, &held) != 0 && identifyFile(name, now) &&
        sameFile(identityOf(held), now)) {
      fd = _open_osfhandle(reinterpret_cast<intptr_t>(file), _O_RDWR | _O_BINARY);
      if (fd >= 0) return 0;
      CloseHandle(file);
      return EMFILE;
    }
    CloseHandle(file);
  }
}

// Removed while it is still held, so that the next run finds it gone or new;
// closing it lets the lock go.
void unlockFile(const char* name, int fd) {
  removeFile(name);
  _close(fd);
}

// ---- Interrupts -----------------------------------------------------------

namespace {

// The control handler runs in a thread of its own while the run goes on, so
// holding the interrupts back is a lock that the handler takes too.
CRITICAL_SECTION interruptLock;
void (*volatile interruptCleanup)() = nullptr;
bool controlHandlerSet = false;

void initialiseInterrupts() {
  static bool initialised = false;
  if (initialised) return;
  InitializeCriticalSection(&interruptLock);
  initialised = true;
}

BOOL WINAPI onControl(DWORD event) {
  switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT: break;
    default: return FALSE;
  }
  // Kept until the program ends: the run makes no new file after this.
  EnterCriticalSection(&interruptLock);
  void (*cleanup)() = interruptCleanup;
  if (cleanup != nullptr) cleanup();
  restoreTerminal();
  // The system's own handler ends the program, with the status of a
  // program stopped by Ctrl+C (STATUS_CONTROL_C_EXIT).
  return FALSE;
}

void setControlHandler() {
  initialiseInterrupts();
  if (controlHandlerSet) return;
  controlHandlerSet = SetConsoleCtrlHandler(onControl, TRUE) != 0;
}

}  // namespace

void catchInterrupts(void (*onInterrupt)()) {
  setControlHandler();
  interruptCleanup = onInterrupt;
}

// The handler stays, for the console's modes; it only stops cleaning up.
void releaseInterrupts() {
  initialiseInterrupts();
  EnterCriticalSection(&interruptLock);
  interruptCleanup = nullptr;
  LeaveCriticalSection(&interruptLock);
}

void holdInterrupts() {
  initialiseInterrupts();
  EnterCriticalSection(&interruptLock);
}

void letInterrupts() { LeaveCriticalSection(&interruptLock); }

// ---- Terminal -------------------------------------------------------------

ConsoleCalls consoleCalls = {
    GetConsoleMode,
    SetConsoleMode,
    GetConsoleOutputCP,
    WriteConsoleW,
};

namespace {

// The console and its mode before startTerminal changed it.
HANDLE changedConsole = nullptr;
DWORD savedMode = 0;

bool isConsole(HANDLE handle) {
  DWORD mode;
  return handle != nullptr && handle != INVALID_HANDLE_VALUE &&
         consoleCalls.getMode(handle, &mode) != 0;
}

}  // namespace

void restoreTerminal() {
  HANDLE console = changedConsole;
  if (console == nullptr) return;
  changedConsole = nullptr;
  consoleCalls.setMode(console, savedMode);
}

void prepareStandardStreams() {
  _setmode(0, _O_BINARY);
  _setmode(1, _O_BINARY);
  _setmode(2, _O_BINARY);
}

bool isTerminal(int fd) { return isConsole(handleOf(fd)); }

// The variables a POSIX shell on Windows sets speak first; then the
// language the user reads Windows in.
bool localeIsJapanese() {
  static const char* const Names[] = {"LC_ALL", "LC_MESSAGES", "LANG"};
  for (const char* name : Names) {
    const char* value = getenv(name);
    if (value != nullptr && *value != 0) return strncmp(value, "ja", 2) == 0;
  }
  return PRIMARYLANGID(GetUserDefaultUILanguage()) == LANG_JAPANESE;
}

int terminalColumns(int fd) {
  CONSOLE_SCREEN_BUFFER_INFO info;
  HANDLE console = handleOf(fd);
  if (!isConsole(console) || GetConsoleScreenBufferInfo(console, &info) == 0) return 0;
  return info.srWindow.Right - info.srWindow.Left + 1;
}

TerminalText startTerminal(int fd) {
  HANDLE console = handleOf(fd);
  DWORD mode = 0;
  if (console == INVALID_HANDLE_VALUE || consoleCalls.getMode(console, &mode) == 0)
    return TerminalText::AsTheyAre;
  if (changedConsole == nullptr) {
    DWORD wanted = mode | ENABLE_PROCESSED_OUTPUT | ENABLE_VIRTUAL_TERMINAL_PROCESSING;
    if (wanted != mode && consoleCalls.setMode(console, wanted) != 0) {
      changedConsole = console;
      savedMode = mode;
      setControlHandler();
      atexit(restoreTerminal);
    }
  }
  return consoleCalls.outputCodePage() == 932 ? TerminalText::AsTheyAre : TerminalText::Utf8;
}

int writeTerminal(int fd, const char* utf8, size_t size) {
  HANDLE console = handleOf(fd);
  if (!isConsole(console)) return writeAllBytes(fd, utf8, size);
  // A console in another code page shows the texts when they come as UTF-16.
  wchar_t wide[2048];
  while (size > 0) {
    // Cut between characters: never before a byte 10xxxxxx.
    size_t chunk = size < 1024 ? size : 1024;
    while (chunk < size && chunk > 0 && (static_cast<unsigned char>(utf8[chunk]) & 0xC0) == 0x80)
      --chunk;
    if (chunk == 0) chunk = size < 1024 ? size : 1024;
    int length = MultiByteToWideChar(CP_UTF8, 0, utf8, static_cast<int>(chunk), wide, 2048);
    DWORD done = 0;
    for (int at = 0; at < length; at += static_cast<int>(done)) {
      if (consoleCalls.writeWide(console, wide + at, static_cast<DWORD>(length - at), &done,
                                 nullptr) == 0)
        return lastError();
      if (done == 0) return EIO;
    }
    utf8 += chunk;
    size -= chunk;
  }
  return 0;
}

namespace {

// A stream written through callbacks: the C library of Windows has no
// stream of its own kind, so the stream writes into a pipe and a thread
// hands what comes out of it to the callbacks, in order.
struct StreamOver {
  void* user;
  StreamWrite write;
  StreamClose close;
  FILE* stream;
  HANDLE reader;
  HANDLE thread;
  bool open;
};

constexpr int StreamRoom = 8;
StreamOver streamsOver[StreamRoom];

DWORD WINAPI passOn(void* record) {
  auto& over = *static_cast<StreamOver*>(record);
  char bytes[4096];
  DWORD got = 0;
  bool failed = false;
  while (ReadFile(over.reader, bytes, sizeof bytes, &got, nullptr) != 0 && got > 0)
    if (!failed) failed = !over.write(over.user, bytes, got);
  if (over.close != nullptr) over.close(over.user);
  CloseHandle(over.reader);
  return 0;
}

// At the end of the program every such stream is closed and its thread has
// passed on the last bytes before the program goes.
void closeStreamsOver() {
  for (StreamOver& over : streamsOver) {
    if (!over.open) continue;
    over.open = false;
    fclose(over.stream);
    WaitForSingleObject(over.thread, INFINITE);
    CloseHandle(over.thread);
  }
}

}  // namespace

FILE* openStreamOver(void* user, StreamWrite write, StreamClose close) {
  static bool atEnd = false;
  for (StreamOver& over : streamsOver) {
    if (over.open) continue;
    HANDLE reader = nullptr, writer = nullptr;
    if (CreatePipe(&reader, &writer, nullptr, 1 << 16) == 0) return nullptr;
    int fd = _open_osfhandle(reinterpret_cast<intptr_t>(writer), _O_WRONLY | _O_BINARY);
    FILE* stream = fd >= 0 ? _fdopen(fd, "wb") : nullptr;
    if (stream == nullptr) {
      if (fd >= 0)
        _close(fd);
      else
        CloseHandle(writer);
      CloseHandle(reader);
      return nullptr;
    }
    over = StreamOver{user, write, close, stream, reader, nullptr, true};
    over.thread = CreateThread(nullptr, 0, passOn, &over, 0, nullptr);
    if (over.thread == nullptr) {
      over.open = false;
      fclose(stream);
      CloseHandle(reader);
      return nullptr;
    }
    if (!atEnd) atEnd = atexit(closeStreamsOver) == 0;
    return stream;
  }
  return nullptr;
}

// ---- Shift_JIS ------------------------------------------------------------

bool shiftJisConversionAvailable() { return IsValidCodePage(932) != 0; }

namespace {

// The bytes that start a double-byte character of code page 932, and those that end one.
bool isLead(unsigned char byte) {
  return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
}
bool isTrail(unsigned char byte) { return byte >= 0x40 && byte <= 0xFC && byte != 0x7F; }
// Single bytes the POSIX converter leaves unassigned, though Windows maps
// them to private characters: unknown here too, so both give the same bytes.
bool isUnassigned(unsigned char byte) { return byte == 0x80 || byte == 0xA0 || byte >= 0xFD; }

}  // namespace

size_t convertShiftJis(const char* in, size_t size, size_t& used, char* out, size_t room) {
  used = 0;
  size_t written = 0;
  while (used < size) {
    auto byte = static_cast<unsigned char>(in[used]);
    size_t length = 1;
    if (isUnassigned(byte)) break;
    if (isLead(byte)) {
      if (used + 1 >= size || !isTrail(static_cast<unsigned char>(in[used + 1]))) break;
      length = 2;
    }
    wchar_t wide[2];
    int units = MultiByteToWideChar(932, MB_ERR_INVALID_CHARS, in + used, static_cast<int>(length),
                                    wide, 2);
    if (units <= 0) break;
    char utf8[8];
    int bytes = WideCharToMultiByte(CP_UTF8, 0, wide, units, utf8, sizeof utf8, nullptr, nullptr);
    if (bytes <= 0 || written + static_cast<size_t>(bytes) > room) break;
    memcpy(out + written, utf8, static_cast<size_t>(bytes));
    written += static_cast<size_t>(bytes);
    used += length;
  }
  return written;
}

namespace {

// Windows hands a process one command line, which the C runtime splits again
// at blanks: an argument with blanks or quotes goes in quotes, its quotes and
// the backslashes before them escaped.
std::string quotedArgument(const char* argument) {
  if (*argument != 0 && strpbrk(argument, " \t\"") == nullptr) return argument;
  std::string quoted = "\"";
  size_t backslashes = 0;
  for (const char* c = argument; *c != 0; ++c) {
    if (*c == '\\') {
      ++backslashes;
      continue;
    }
    quoted.append(*c == '"' ? 2 * backslashes + 1 : backslashes, '\\');
    backslashes = 0;
    quoted += *c;
  }
  quoted.append(2 * backslashes, '\\');
  return quoted + "\"";
}

}  // namespace

int startProcess(const char* const* argv, intptr_t& process) {
  std::vector<std::string> quoted;
  for (const char* const* a = argv; *a != nullptr; ++a) quoted.push_back(quotedArgument(*a));
  std::vector<const char*> pointers;
  for (const std::string& q : quoted) pointers.push_back(q.c_str());
  pointers.push_back(nullptr);
  intptr_t handle = _spawnvp(_P_NOWAIT, argv[0], pointers.data());
  if (handle == -1) return errno;
  process = handle;
  return 0;
}

int waitForProcess(intptr_t process) {
  int status = 0;
  if (_cwait(&status, process, 0) == -1) return -1;
  return status;
}
