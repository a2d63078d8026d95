// Checks a written VRML file as a reader sees it: the header line first, a
// line end last, braces and brackets that balance outside quoted strings and
// comments, no number written as inf or nan, and no negative radius or height.
#include "scene_check.h"

#include <cctype>
#include <cstdlib>
#include <cstring>

namespace {

bool isSeparator(char c) {
  return isspace(static_cast<unsigned char>(c)) || strchr("{}[],\"#", c) != nullptr;
}

// What printf writes for a value that is not finite: inf, -inf, nan, -nan.
bool isNonFinite(const char* token, size_t length) {
  if (length > 0 && (token[0] == '-' || token[0] == '+')) ++token, --length;
  if (length != 3 && length != 8) return false;
  char word[9] = {};
  for (size_t i = 0; i < length; ++i)
    word[i] = static_cast<char>(tolower(static_cast<unsigned char>(token[i])));
  return strcmp(word, "inf") == 0 || strcmp(word, "nan") == 0 || strcmp(word, "infinity") == 0;
}

// The fields of a sphere, cylinder or cone that a reader refuses below 0.
bool isSizeField(const char* token, size_t length) {
  static const char* const names[] = {"radius", "bottomRadius", "height"};
  for (const char* name : names)
    if (length == strlen(name) && memcmp(token, name, length) == 0) return true;
  return false;
}

// Whether a token is a number below 0 ("-0.000000" is none).
bool isNegative(const char* token, size_t length) {
  if (length == 0 || length > 63 || token[0] != '-') return false;
  char number[64] = {};
  memcpy(number, token, length);
  char* end = nullptr;
  double value = strtod(number, &end);
  return end == number + length && value < 0;
}

}  // namespace

const char* sceneFault(const char* bytes, size_t length, const char* lineEnd) {
  const char* header = "#VRML V1.0 ascii";
  size_t headerLength = strlen(header);
  size_t endLength = strlen(lineEnd);
  if (length < headerLength + endLength || memcmp(bytes, header, headerLength) != 0 ||
      memcmp(bytes + headerLength, lineEnd, endLength) != 0)
    return "the file does not begin with the VRML header line";
  if (memcmp(bytes + length - endLength, lineEnd, endLength) != 0)
    return "the file does not end with a line end";

  long depth = 0, brackets = 0;
  bool afterSizeField = false;
  size_t i = 0;
  while (i < length) {
    char c = bytes[i];
    if (c == '#') {  // a comment runs to the end of its line
      while (i < length && bytes[i] != '\r' && bytes[i] != '\n') ++i;
      continue;
    }
    if (c == '"') {  // a quoted string: a backslash takes the next byte with it
      for (++i; i < length && bytes[i] != '"'; ++i)
        if (bytes[i] == '\\') ++i;
      if (i >= length) return "a quoted string is not closed";
      ++i;
      continue;
    }
    if (c == '{') ++depth;
    if (c == '}' && --depth < 0) return "a closing brace has no opening brace";
    if (c == '[') ++brackets;
    if (c == ']' && --brackets < 0) return "a closing bracket has no opening bracket";
    if (isSeparator(c)) {
      ++i;
      continue;
    }
    size_t start = i;
    while (i < length && !isSeparator(bytes[i])) ++i;
    if (isNonFinite(bytes + start, i - start)) return "a number is written as inf or nan";
    if (afterSizeField && isNegative(bytes + start, i - start))
      return "a radius or height is negative";
    afterSizeField = isSizeField(bytes + start, i - start);
  }
  if (depth != 0) return "an opening brace is not closed";
  if (brackets != 0) return "an opening bracket is not closed";
  return nullptr;
}
