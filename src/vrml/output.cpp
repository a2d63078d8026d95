// Text into the output file: formatted lines, and strings that stand between
// double quotes, escaped so that they end where they should. The numbers are
// formatted here as printf formats them, into a buffer the file gets in large pieces.
#include <charconv>
#include <cstdarg>
#include <cstring>

#include "vrml/vrml.h"

namespace {

// Room for the longest conversion: the largest double in fixed notation has
// 309 digits before the point, with its sign, the point and six decimals.
constexpr int NumberRoom = 330;
// The widths and decimals that the writer's formats use stay far below these.
constexpr int WidthLimit = 16;
constexpr int DecimalsLimit = 9;

char* roomFor(VrmlWriter& w, int bytes) {
  if (VrmlOutputRoom - w.pending < bytes) flushVrmlOutput(w);
  return w.buffer + w.pending;
}

void emitBytes(VrmlWriter& w, const char* bytes, size_t count) {
  while (count > 0) {
    size_t room = size_t(VrmlOutputRoom - w.pending);
    if (room == 0) {
      flushVrmlOutput(w);
      room = VrmlOutputRoom;
    }
    size_t piece = count < room ? count : room;
    memcpy(w.buffer + w.pending, bytes, piece);
    w.pending += int(piece);
    bytes += piece;
    count -= piece;
  }
}

// Right-aligns the text at [start, end) in a field of the given width, as
// printf's width does without flags.
char* padded(char* start, char* end, int width) {
  int length = int(end - start);
  if (length >= width) return end;
  int pad = width - length;
  memmove(start + pad, start, size_t(length));
  memset(start, ' ', size_t(pad));
  return start + width;
}

// The conversions the writer's formats use: %f with or without decimals given,
// %d and %ld with or without a width, %X and %s. std::to_chars in fixed
// notation with a precision is defined as printf's %f in the C locale, so
// the bytes are printf's. Anything else goes to printf itself, from the
// conversion on, with the arguments that are left.
__attribute__((format(printf, 2, 0))) void format(VrmlWriter& w, const char* text, va_list args) {
  for (;;) {
    const char* literal = text;
    while (*text != 0 && *text != '%') ++text;
    emitBytes(w, literal, size_t(text - literal));
    if (*text == 0) return;
    const char* conversion = text++;
    int width = 0, decimals = -1;
    bool isLong = false;
    if (*text >= '1' && *text <= '9')
      while (*text >= '0' && *text <= '9' && width < WidthLimit)
        width = 10 * width + (*text++ - '0');
    if (*text == '.') {
      ++text;
      decimals = 0;
      while (*text >= '0' && *text <= '9' && decimals <= DecimalsLimit)
        decimals = 10 * decimals + (*text++ - '0');
    }
    if (*text == 'l') {
      isLong = true;
      ++text;
    }
    const char kind = *text;
    const bool plain = width < WidthLimit && decimals <= DecimalsLimit &&
                       (kind == 'f' ? !isLong : decimals < 0 && (kind == 'd' || !isLong));
    if (plain && kind == 's' && width == 0) {
      const char* s = va_arg(args, const char*);
      emitBytes(w, s, strlen(s));
      ++text;
      continue;
    }
    if (!plain || (kind != 'f' && kind != 'd' && kind != 'X')) {
      flushVrmlOutput(w);
      vfprintf(w.out, conversion, args);
      return;
    }
    char* start = roomFor(w, NumberRoom);
    char* end = start;
    if (kind == 'f') {
      end = std::to_chars(start, start + NumberRoom, va_arg(args, double), std::chars_format::fixed,
                          decimals < 0 ? 6 : decimals)
                .ptr;
    } else if (kind == 'd') {
      long value = isLong ? va_arg(args, long) : long(va_arg(args, int));
      end = std::to_chars(start, start + NumberRoom, value).ptr;
    } else {
      end = std::to_chars(start, start + NumberRoom, va_arg(args, unsigned), 16).ptr;
      for (char* p = start; p < end; ++p)
        if (*p >= 'a') *p = char(*p - 'a' + 'A');
    }
    end = padded(start, end, width);
    w.pending += int(end - start);
    ++text;
  }
}

}  // namespace

void emit(VrmlWriter& w, const char* text, ...) {
  va_list args;
  va_start(args, text);
  format(w, text, args);
  va_end(args);
}

void emitLine(VrmlWriter& w, const char* text, ...) {
  va_list args;
  va_start(args, text);
  format(w, text, args);
  va_end(args);
  endLine(w);
}

void endLine(VrmlWriter& w) { emitBytes(w, w.lineEnd, strlen(w.lineEnd)); }

void emitByte(VrmlWriter& w, char byte) {
  if (w.pending == VrmlOutputRoom) flushVrmlOutput(w);
  w.buffer[w.pending++] = byte;
}

void flushVrmlOutput(VrmlWriter& w) {
  if (w.pending > 0) fwrite(w.buffer, 1, size_t(w.pending), w.out);
  w.pending = 0;
}

// VRML 1.0 knows one escape inside a string: a backslash before a character.
// A double quote is escaped (it can never be the second byte of a double-byte
// character), and a run of backslash bytes that would otherwise escape the
// closing quote or an escaped quote is doubled, whether its first byte is the
// second byte of a double-byte character or not. Every other byte, every
// other backslash included, stays as stored.
void emitQuoted(VrmlWriter& w, const char* text) {
  const char* p = text;
  while (*p != 0) {
    if (*p != '\\') {
      if (*p == '"') emitByte(w, '\\');
      emitByte(w, *p++);
      continue;
    }
    const char* after = p;
    while (*after == '\\') ++after;
    bool doubled = *after == 0 || *after == '"';
    for (; p < after; ++p) {
      emitByte(w, '\\');
      if (doubled) emitByte(w, '\\');
    }
  }
}
