// Text into the output file: formatted lines, and strings that stand between
// double quotes, escaped so that they end where they should.
#include <cstdarg>
#include <cstring>

#include "vrml/vrml.h"

void emit(VrmlWriter& w, const char* format, ...) {
  va_list args;
  va_start(args, format);
  vfprintf(w.out, format, args);
  va_end(args);
}

void emitLine(VrmlWriter& w, const char* format, ...) {
  va_list args;
  va_start(args, format);
  vfprintf(w.out, format, args);
  va_end(args);
  fputs(w.lineEnd, w.out);
}

void endLine(VrmlWriter& w) { fputs(w.lineEnd, w.out); }

// VRML 1.0 knows one escape inside a string: a backslash before a character.
// A double quote is escaped (it can never be the second byte of a double-byte
// character), and a run of backslash bytes that would otherwise escape the
// closing quote or an escaped quote is doubled, whether its first byte is the
// second byte of a double-byte character or not. Every other byte, every
// other backslash included, stays as stored.
void emitQuoted(VrmlWriter& w, const char* text) {
  FILE* out = w.out;
  const char* p = text;
  while (*p != 0) {
    if (*p != '\\') {
      if (*p == '"') fputc('\\', out);
      fputc(*p++, out);
      continue;
    }
    const char* after = p;
    while (*after == '\\') ++after;
    bool doubled = *after == 0 || *after == '"';
    for (; p < after; ++p) {
      fputc('\\', out);
      if (doubled) fputc('\\', out);
    }
  }
}
