// Names and texts for glTF, whose strings are UTF-8: the scene's Shift_JIS
// bytes converted as the console on a UTF-8 terminal converts them.
#include <cstring>

#include "gltf/gltf.h"
#include "platform/platform.h"

std::string utf8FromShiftJis(const char* text) {
  static const char Replacement[] = "\xEF\xBF\xBD";  // U+FFFD
  std::string out;
  size_t left = strlen(text);
  bool convertible = shiftJisConversionAvailable();
  const char* in = text;
  while (left > 0) {
    auto byte = static_cast<unsigned char>(*in);
    if (byte < 0x80) {
      out += *in++;
      --left;
      continue;
    }
    if (!convertible) {
      out += Replacement;
      ++in;
      --left;
      continue;
    }
    // A lead byte and its trail byte, or one byte; whatever the converter takes of them.
    size_t used = 0;
    char bytes[8];
    size_t written = 0;
    for (size_t size = left >= 2 ? 2 : 1; size >= 1 && used == 0; --size)
      written = convertShiftJis(in, size, used, bytes, sizeof bytes);
    if (used == 0) {
      out += Replacement;
      used = 1;
    } else {
      out.append(bytes, written);
    }
    in += used;
    left -= used;
  }
  return out;
}
