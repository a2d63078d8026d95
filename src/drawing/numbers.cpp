// Number scanning shared by every reader of records and texts. A real is the
// longest prefix that the C library's decimal conversion would read (no inf,
// nan or hexadecimal forms); one beyond RealLimit is no number, and one
// below RealFloor reads as 0.
#include "drawing/numbers.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "drawing/drawing.h"

namespace {

const char* skipBlanks(const char* p) {
  while (isBlank(*p)) ++p;
  return p;
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Length of the decimal real at p (after the blanks), 0 when there is none.
size_t realLength(const char* p) {
  const char* q = p;
  if (*q == '+' || *q == '-') ++q;
  int digits = 0;
  while (isDigit(*q)) ++q, ++digits;
  if (*q == '.') {
    ++q;
    while (isDigit(*q)) ++q, ++digits;
  }
  if (digits == 0) return 0;
  if (*q == 'e' || *q == 'E') {
    const char* e = q + 1;
    if (*e == '+' || *e == '-') ++e;
    if (isDigit(*e)) {
      while (isDigit(*e)) ++e;
      q = e;
    }
  }
  return static_cast<size_t>(q - p);
}

bool fitsInteger(long value) { return value >= -32768 && value <= 32767; }

}  // namespace

bool scanReal(const char*& p, double& value) {
  const char* start = skipBlanks(p);
  size_t length = realLength(start);
  if (length == 0) return false;
  // Convert a copy, so that the conversion sees exactly the decimal prefix.
  char copy[512];
  if (length >= sizeof copy) return false;
  memcpy(copy, start, length);
  copy[length] = 0;
  double v = strtod(copy, nullptr);
  if (!(std::fabs(v) <= RealLimit)) return false;
  value = std::fabs(v) < RealFloor ? 0.0 : v;
  p = start + length;
  return true;
}

bool scanInteger(const char*& p, int& value) {
  const char* q = skipBlanks(p);
  bool negative = *q == '-';
  if (*q == '+' || *q == '-') ++q;
  if (!isDigit(*q)) return false;
  long v = 0;
  while (isDigit(*q)) {
    if (v <= 100000) v = v * 10 + (*q - '0');
    ++q;
  }
  if (negative) v = -v;
  if (!fitsInteger(v)) return false;
  value = static_cast<int>(v);
  p = q;
  return true;
}

bool scanHexInteger(const char*& p, int& value) {
  const char* q = skipBlanks(p);
  bool negative = *q == '-';
  if (*q == '+' || *q == '-') ++q;
  if (q[0] == '0' && (q[1] == 'x' || q[1] == 'X') && isxdigit(static_cast<unsigned char>(q[2])))
    q += 2;
  if (!isxdigit(static_cast<unsigned char>(*q))) return false;
  long v = 0;
  while (isxdigit(static_cast<unsigned char>(*q))) {
    int digit = isDigit(*q) ? *q - '0' : (tolower(static_cast<unsigned char>(*q)) - 'a' + 10);
    if (v <= 100000) v = v * 16 + digit;
    ++q;
  }
  if (negative) v = -v;
  if (!fitsInteger(v)) return false;
  value = static_cast<int>(v);
  p = q;
  return true;
}

double numberInText(const char* text) {
  double value = 0.0;
  const char* p = text;
  return scanReal(p, value) ? value : 0.0;
}
