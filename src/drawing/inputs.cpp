// Opening an input file: only a regular file is read, so a pipe, a device or
// a folder given in its place can neither block the run nor feed it for ever.
// Reading it as text, one line piece at a time.
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "drawing/drawing.h"
#include "platform/platform.h"

FILE* openRegularFile(const char* path, const char** cause) {
  *cause = nullptr;
  // "-" is standard input, named by the user: a pipe is wanted there, and the
  // reader's size limit bounds it.
  if (strcmp(path, "-") == 0) return standardInput();
  // Without blocking, so that opening a pipe that nobody writes returns at once.
  int fd = -1;
  int error = openFile(path, OpenFor::Reading, fd);
  if (error != 0) {
    *cause = errorText(error);
    errno = error;
    return nullptr;
  }
  FileFacts file{};
  error = describeFile(fd, file);
  if (error != 0) {
    *cause = errorText(error);
  } else if (file.folder) {
    error = EISDIR;
    *cause = errorText(error);
  } else if (!file.regular) {
    error = EINVAL;
    *cause = "not a regular file";
  }
  FILE* stream = error == 0 ? streamOverFile(fd, "rb", error) : nullptr;
  if (stream == nullptr) {
    if (*cause == nullptr) *cause = errorText(error);
    closeFile(fd);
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
