// Text into the output file: formatted lines, and strings that stand between
// double quotes, escaped so that they end where they should. The numbers are
// formatted here as printf formats them, into a buffer the file gets in large pieces.
#include <bit>
#include <charconv>
#include <cstdarg>
#include <cstdint>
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

constexpr uint64_t TenTo[] = {1, 10, 100, 1000, 10000, 100000, 1000000};
constexpr int ExactDecimalsLimit = 6;
// An odd significand below this, times 10^6, still fits in 64 bits.
constexpr uint64_t ExactSignificandLimit = uint64_t(1) << 44;

// "00" to "99", for writing the decimals two at a time.
constexpr char DigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// %f and %.Nf (N up to 6) of a value m * 2^e whose odd significand m is below
// 2^44 and whose integer part fits in 64 bits: every float and every sum of a
// few of them in the scene's range. Then value * 10^N = m * 10^N / 2^-e is an
// exact fraction of 64-bit integers, rounded here as printf rounds the binary
// value: to the nearest, a tie to the even last decimal. Returns nullptr for
// any other value (infinities, NaNs, long significands, the huge and the
// subnormal doubles), which std::to_chars then formats. Inlined where the
// decimals are known, so that the digit loop unrolls.
[[gnu::always_inline]] inline char* writeExactFixed(char* p, double value, int decimals) {
  const uint64_t bits = std::bit_cast<uint64_t>(value);
  const int biased = int(bits >> 52) & 0x7ff;
  uint64_t significand = bits & ((uint64_t(1) << 52) - 1);
  if (biased == 0x7ff || (biased == 0 && significand != 0) || decimals > ExactDecimalsLimit)
    return nullptr;
  uint64_t whole = 0, fraction = 0;  // fraction in units of the last decimal
  if (biased != 0) {
    significand |= uint64_t(1) << 52;
    const int zeros = std::countr_zero(significand);
    significand >>= zeros;
    const int exponent = biased - 1075 + zeros;
    if (exponent >= 0) {
      if (int(std::bit_width(significand)) + exponent > 64) return nullptr;
      whole = significand << exponent;
    } else {
      if (significand >= ExactSignificandLimit) return nullptr;
      const uint64_t scaled = significand * TenTo[decimals];
      const int shift = -exponent;
      uint64_t units = 0;
      // Past 64 places the scaled value is below half a unit: zero.
      if (shift <= 64) {
        units = shift == 64 ? 0 : scaled >> shift;
        const uint64_t rest = shift == 64 ? scaled : scaled & ((uint64_t(1) << shift) - 1);
        const uint64_t half = uint64_t(1) << (shift - 1);
        if (rest > half || (rest == half && (units & 1) != 0)) ++units;
      }
      whole = units / TenTo[decimals];
      fraction = units % TenTo[decimals];
    }
  }
  // The sign is the value's, also where it rounds to zero: -0.000000.
  if ((bits >> 63) != 0) *p++ = '-';
  p = std::to_chars(p, p + 20, whole).ptr;
  if (decimals == 0) return p;
  *p++ = '.';
  // Two decimals at a time; below 10^6 the fraction fits in 32 bits.
  uint32_t digits = uint32_t(fraction);
  if (decimals == 6) {
    const uint32_t high = digits / 10000, low = digits % 10000;
    memcpy(p, DigitPairs + 2 * high, 2);
    memcpy(p + 2, DigitPairs + 2 * (low / 100), 2);
    memcpy(p + 4, DigitPairs + 2 * (low % 100), 2);
    return p + 6;
  }
  char* digit = p + decimals;
  int left = decimals;
  for (; left >= 2; left -= 2) {
    digit -= 2;
    memcpy(digit, DigitPairs + 2 * (digits % 100), 2);
    digits /= 100;
  }
  if (left == 1) *--digit = char('0' + digits);
  return p + decimals;
}

[[gnu::always_inline]] inline char* writeFixed(char* start, double value, int decimals) {
  char* end = writeExactFixed(start, value, decimals);
  if (end != nullptr) return end;
  return std::to_chars(start, start + NumberRoom, value, std::chars_format::fixed, decimals).ptr;
}

// The conversions the writer's formats use: %f with or without decimals given,
// %d and %ld with or without a width, %X and %s. The numbers are written as
// printf's %f writes them (writeExactFixed; std::to_chars in fixed notation
// with a precision is defined as printf's %f in the C locale), so the bytes
// are printf's. Anything else goes to printf itself, from the conversion on,
// with the arguments that are left. The plain %f and %d of the coordinates and
// indexes are taken first, and the text between conversions is copied as it
// is scanned.
__attribute__((format(printf, 2, 0))) void format(VrmlWriter& w, const char* text, va_list args) {
  for (;;) {
    while (*text != '%') {
      if (*text == 0) return;
      if (w.pending == VrmlOutputRoom) flushVrmlOutput(w);
      w.buffer[w.pending++] = *text++;
    }
    const char* conversion = text++;
    if (*text == 'f' || *text == 'd') {
      char* start = roomFor(w, NumberRoom);
      char* end = *text == 'f' ? writeFixed(start, va_arg(args, double), 6)
                               : std::to_chars(start, start + NumberRoom, va_arg(args, int)).ptr;
      w.pending += int(end - start);
      ++text;
      continue;
    }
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
      end = writeFixed(start, va_arg(args, double), decimals < 0 ? 6 : decimals);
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

void emitPointLine(VrmlWriter& w, const Point3& p) {
  char* start = roomFor(w, 3 * NumberRoom + 8);
  char* end = start;
  for (int tab = 0; tab < 3; ++tab) *end++ = '\t';
  end = writeFixed(end, double(p.x), 6);
  *end++ = ' ';
  end = writeFixed(end, double(p.y), 6);
  *end++ = ' ';
  end = writeFixed(end, double(p.z), 6);
  *end++ = ',';
  w.pending += int(end - start);
  endLine(w);
}

void emitIndex(VrmlWriter& w, int index) {
  char* start = roomFor(w, NumberRoom);
  char* end = std::to_chars(start, start + NumberRoom, index).ptr;
  *end++ = ',';
  *end++ = ' ';
  w.pending += int(end - start);
}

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

void endLine(VrmlWriter& w) {
  for (const char* end = w.lineEnd; *end != 0; ++end) emitByte(w, *end);
}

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
