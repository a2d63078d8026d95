// Names and texts for glTF, whose strings are UTF-8: the scene's Shift_JIS
// bytes converted as the console on a UTF-8 terminal converts them.
#include <iconv.h>

#include <cstring>

#include "gltf/gltf.h"

namespace {

// One converter for the whole run; nullptr when the C library has none.
iconv_t shiftJisConverter() {
  static iconv_t cd = [] {
    iconv_t c = iconv_open("UTF-8", "CP932");
    if (c == reinterpret_cast<iconv_t>(-1)) c = iconv_open("UTF-8", "SHIFT_JIS");
    return c;
  }();
  return cd;
}

}  // namespace

std::string utf8FromShiftJis(const char* text) {
  static const char Replacement[] = "\xEF\xBF\xBD";  // U+FFFD
  std::string out;
  size_t left = strlen(text);
  iconv_t cd = shiftJisConverter();
  char* in = const_cast<char*>(text);
  while (left > 0) {
    auto byte = static_cast<unsigned char>(*in);
    if (byte < 0x80) {
      out += *in++;
      --left;
      continue;
    }
    if (cd == reinterpret_cast<iconv_t>(-1)) {
      out += Replacement;
      ++in;
      --left;
      continue;
    }
    // A lead byte and its trail byte, or one byte; whatever iconv takes of them.
    size_t used = 0;
    char bytes[8];
    char* to = bytes;
    for (size_t size = left >= 2 ? 2 : 1; size >= 1 && used == 0; --size) {
      char* from = in;
      size_t fromLeft = size;
      size_t room = sizeof bytes;
      to = bytes;
      if (iconv(cd, &from, &fromLeft, &to, &room) == static_cast<size_t>(-1))
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
      used = size - fromLeft;
    }
    if (used == 0) {
      out += Replacement;
      used = 1;
    } else {
      out.append(bytes, size_t(to - bytes));
    }
    in += used;
    left -= used;
  }
  return out;
}
