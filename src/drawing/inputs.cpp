// Opening an input file: only a regular file is read, so a pipe, a device or
// a folder given in its place can neither block the run nor feed it for ever.
// Reading it as text, one line piece at a time.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "drawing/drawing.h"

FILE* openRegularFile(const char* path, const char** cause) {
  *cause = nullptr;
  // Without blocking, so that opening a pipe that nobody writes returns at once.
  int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    *cause = strerror(errno);
    return nullptr;
  }
  struct stat file;
  int error = 0;
  if (fstat(fd, &file) != 0) {
    error = errno;
    *cause = strerror(error);
  } else if (S_ISDIR(file.st_mode)) {
    error = EISDIR;
    *cause = strerror(error);
  } else if (!S_ISREG(file.st_mode)) {
    error = EINVAL;
    *cause = "not a regular file";
  }
  FILE* stream = error == 0 ? fdopen(fd, "rb") : nullptr;
  if (stream == nullptr) {
    if (error == 0) {
      error = errno;
      *cause = strerror(error);
    }
    close(fd);
    errno = error;
  }
  return stream;
}

int readCharacter(FILE* file) {
  int c = getc(file);
  if (c != '\r') return c;
  int next = getc(file);
  if (next == '\n') return '\n';
  if (next != EOF) ungetc(next, file);
  return c;
}

int readPiece(FILE* file, char* piece, int limit) {
  int length = 0;
  while (length < limit) {
    int c = readCharacter(file);
    if (c == EOF) break;
    piece[length++] = static_cast<char>(c);
    if (c == '\n') break;
  }
  piece[length] = 0;
  return length;
}
