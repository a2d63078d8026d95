// The operating system as the converter uses it: files, interrupts, the
// terminal and the Shift_JIS character set, in the converter's own terms.
// posix.cpp is the side for Linux and other POSIX systems, windows.cpp the
// side for Windows; nothing else includes a header of one system.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

// The longest path a name may take, with its terminating zero.
constexpr int PathLimit = 4096;
// What ends each folder of a full path that resolvePath gives.
#ifdef _WIN32
constexpr char PathSeparator = '\\';
#else
constexpr char PathSeparator = '/';
#endif

// Failures are error numbers of <cerrno> (ENOENT, EACCES, EISDIR ...), 0 for
// none, so that both sides give the same causes; errorText gives the words.
const char* errorText(int error);

// ---- Files ----------------------------------------------------------------

// What makes a file the same file whatever name reaches it: the device and
// inode, or the volume serial number and file index.
struct FileIdentity {
  uint64_t volume;
  uint64_t index;
};

// What an open file is.
struct FileFacts {
  bool regular;  // a plain file on a disk, not a folder, device or pipe
  bool folder;
  FileIdentity identity;
  uint32_t permissions;  // the mode's 07777 bits; on Windows only 0200 (writable) is kept
  uint32_t owner, group;
};

// The identity of the file name reaches, through symbolic links; false when
// there is none (a missing file) or it cannot be looked at.
bool identifyFile(const char* name, FileIdentity& identity);
bool sameFile(const FileIdentity& a, const FileIdentity& b);
// True when the file is the one standard output writes to.
bool isStandardOutput(const FileIdentity& file);

enum class OpenFor {
  Reading,              // from the start
  Appending,            // without emptying it; it must exist
  AppendingOrCreating,  // created empty when missing
  Emptying,             // emptied for writing; it must exist
};

// Opens a file without blocking (a pipe that nobody holds open at the other
// end answers at once) and without handing it to programs started later.
// 0 with fd set, or the error number.
int openFile(const char* name, OpenFor purpose, int& fd);
int describeFile(int fd, FileFacts& facts);
// From now on reads and writes wait for a pipe or a device, as streams expect.
void makeBlocking(int fd);
// A C stream over fd, in binary mode ("rb", "wb", "ab"); nullptr, with the
// error number in error, leaving fd open.
FILE* streamOverFile(int fd, const char* mode, int& error);
// 0, or the error number of the close.
int closeFile(int fd);
// The descriptor a stream writes to, or -1.
int fileOfStream(FILE* stream);
// The descriptor of standard output.
int standardOutputFile();

// The length of the folder part of a path, up to and with its last
// separator ('/'; on Windows also '\\' and the ':' after a drive letter); 0
// for a bare name. On Windows the names are in the ANSI code page, whose
// double-byte characters may end in the byte of '\\': that one is no separator.
size_t folderPartLength(const char* path);
// The length of the folder part as a name of the folder itself: without its
// last separator, unless that one is the root ("/", "C:\\", "C:"); 0 for a
// bare name, whose folder is ".".
size_t folderNameLength(const char* path);
// Whether the path starts at a root ("/x"; on Windows also "\\x", "C:\\x", "C:x").
bool isAbsolutePath(const char* path);

// True when name is a symbolic link (followed or not).
bool isSymbolicLink(const char* name);
// The full path that name leads to through every symbolic link, in a
// PathLimit room; 0 or the error number.
int resolvePath(const char* name, char* resolved);

// Creates a new, empty file whose name starts with prefix, in the folder of
// target (the working folder for a bare name), for this run alone; its name
// goes to temporary (PathLimit + 64 room). 0 with fd set, or the error number.
constexpr int TemporaryNameRoom = PathLimit + 64;
int createFileBeside(const char* target, const char* prefix, char* temporary, int& fd);
// The new file takes the permission bits and, where the system allows, the
// owner of the file it replaces; without one, what creating a file gives.
void takeFileFacts(int fd, const FileFacts* replaced);
// Every byte written through fd reaches the disk before this returns; 0 or the error number.
int syncFile(int fd);
// Puts from in place of to, replacing it in one step; 0 or the error number.
int renameFile(const char* from, const char* to);
// Removes the file; 0 or the error number. Safe in an interrupt.
int removeFile(const char* name);
// Writes all size bytes, again after an interrupted write; 0 or the error
// number. Safe in an interrupt.
int writeAllBytes(int fd, const void* bytes, size_t size);

// The number of this run's process, and whether a process of that number
// exists now (one of another user counts as existing).
long processNumber();
bool processExists(long number);
// Calls each with the name of every entry of the folder but "." and "..";
// 0 or the error number.
int listFolder(const char* folder, void (*each)(void* user, const char* name), void* user);
// Creates the lock file name, or opens it, and waits until this run alone
// holds its lock (advisory: only the converter's runs take it); 0 with fd
// set, or the error number. unlockFile removes the file and lets it go; a
// run that finds the file it locked removed meanwhile locks the new one.
int lockFile(const char* name, int& fd);
void unlockFile(const char* name, int fd);

// ---- Interrupts -----------------------------------------------------------

// From catchInterrupts on, an interrupt (SIGINT, SIGTERM, SIGHUP and SIGPIPE,
// a console whose reader went away; on Windows Ctrl+C, Ctrl+Break and closing
// the console window) first calls onInterrupt, which may use only what is
// marked safe in an interrupt, and then ends the program as it would have
// ended without it. An interrupt that was ignored stays ignored. A file that
// grows past the size limit (SIGXFSZ) no longer ends the program: its write
// fails with EFBIG, as on a full disk.
void catchInterrupts(void (*onInterrupt)());
// Puts back what the interrupts did before catchInterrupts.
void releaseInterrupts();
// Between these two, interrupts wait: the run's own record of its files
// changes in between without an interrupt seeing half of it. They nest: the
// interrupts wait until the last letInterrupts.
void holdInterrupts();
void letInterrupts();

// ---- Terminal -------------------------------------------------------------

// Standard output and standard error write bytes as they are: on Windows
// nothing turns "\n" into "\r\n". Called once, first thing.
void prepareStandardStreams();
bool isTerminal(int fd);
// The width of the terminal at fd in columns; 0 when it is no terminal or
// does not say.
int terminalColumns(int fd);

// How a terminal shows the console's Shift_JIS texts.
enum class TerminalText {
  AsTheyAre,  // the bytes as they are: a terminal in Shift_JIS (code page 932), or one no converter
              // serves
  Utf8,       // converted to UTF-8 and written with writeTerminal
};
// Readies the terminal on fd for the console's escape sequences and says how
// it shows texts: a UTF-8 locale on POSIX (the program's own locale stays
// "C", so numbers keep their decimal point); on Windows virtual-terminal
// processing is turned on, and put back at the end and on an interrupt, and
// a console whose output code page is not 932 gets UTF-16 through writeTerminal.
TerminalText startTerminal(int fd);
// Writes UTF-8 text to fd: as bytes, or to a Windows console as UTF-16 with
// the console's own call; 0 or the error number.
int writeTerminal(int fd, const char* utf8, size_t size);
// Whether the language of messages that the environment names is Japanese
// (on POSIX the first of LC_ALL, LC_MESSAGES and LANG that is set, "ja...").
bool localeIsJapanese();
// The descriptor of standard error.
int standardErrorFile();
// Standard input as a stream of bytes (on Windows in binary mode).
FILE* standardInput();

// A C stream whose bytes go to write, which returns false when it failed;
// close is called once when the stream is closed. nullptr when the system
// cannot make one.
using StreamWrite = bool (*)(void* user, const char* bytes, size_t size);
using StreamClose = void (*)(void* user);
FILE* openStreamOver(void* user, StreamWrite write, StreamClose close);

// ---- Processes ------------------------------------------------------------

// Starts the program argv[0] (looked up as the shell would) with argv, which
// ends in nullptr; it shares the standard streams. 0 with process set, or
// the error number.
int startProcess(const char* const* argv, intptr_t& process);
// Waits for a started process to end: its exit status, or -1 when a signal
// ended it or it could not be waited for.
int waitForProcess(intptr_t process);

// ---- Shift_JIS ------------------------------------------------------------

// Whether convertShiftJis can convert at all (a C library without the
// character set cannot).
bool shiftJisConversionAvailable();
// Converts the longest run of whole Shift_JIS characters (code page 932) at
// the start of in[0, size) to UTF-8 in out, of room bytes; used tells how
// many bytes of in it took, 0 when the first character is unknown or cut off.
// Returns the number of UTF-8 bytes written.
size_t convertShiftJis(const char* in, size_t size, size_t& used, char* out, size_t room);
