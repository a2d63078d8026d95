// The page's file name beside the VRML file, and its title.
#include "gltf/gltf.h"
#include "html/html.h"
#include "platform/platform.h"

namespace {

// Whether the bytes are well-formed UTF-8: no stray continuation byte, no
// cut or overlong sequence, nothing past U+10FFFF or among the surrogates.
bool isUtf8(const std::string& text) {
  for (size_t i = 0; i < text.size();) {
    auto byte = static_cast<unsigned char>(text[i]);
    size_t length = byte < 0x80                    ? 1
                    : byte >= 0xc2 && byte <= 0xdf ? 2
                    : byte >= 0xe0 && byte <= 0xef ? 3
                    : byte >= 0xf0 && byte <= 0xf4 ? 4
                                                   : 0;
    if (length == 0 || i + length > text.size()) return false;
    for (size_t k = 1; k < length; ++k)
      if ((static_cast<unsigned char>(text[i + k]) & 0xc0) != 0x80) return false;
    auto second = static_cast<unsigned char>(text[i + 1 < text.size() ? i + 1 : i]);
    if ((byte == 0xe0 && second < 0xa0) || (byte == 0xed && second > 0x9f) ||
        (byte == 0xf0 && second < 0x90) || (byte == 0xf4 && second > 0x8f))
      return false;
    i += length;
  }
  return true;
}

size_t nameStart(const std::string& path) { return folderPartLength(path.c_str()); }

}  // namespace

std::string htmlNameFor(const char* vrmlName) {
  std::string name = vrmlName;
  size_t dot = name.rfind('.');
  // A dot in a folder name or at the start of the file name is no extension: "a.b/plan" becomes
  // "a.b/plan.html".
  if (dot != std::string::npos && dot > nameStart(name)) name.erase(dot);
  return name + ".html";
}

std::string htmlTitleFor(const char* vrmlName) {
  std::string name = vrmlName;
  name.erase(0, nameStart(name));
  size_t dot = name.rfind('.');
  if (dot != std::string::npos && dot > 0) name.erase(dot);
  // The name as the user gave it: a UTF-8 name stays as it is; a Shift_JIS
  // one (as a Japanese Windows hands it over) is read as Shift_JIS.
  return isUtf8(name) ? name : utf8FromShiftJis(name.c_str());
}
