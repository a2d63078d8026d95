// The glTF file's and the page's checks: a .glb's header, length and JSON
// chunk, a .gltf's JSON, and a page that begins and ends as one.
#include "model_check.h"

#include <cstdint>
#include <cstring>

namespace {

// JSON whose braces and brackets balance outside strings and that writes no
// number as inf or nan.
const char* jsonFault(const std::string& text, size_t from, size_t to) {
  int depth = 0;
  bool quoted = false;
  for (size_t i = from; i < to; ++i) {
    const char c = text[i];
    if (quoted) {
      if (c == '\\') ++i;
      if (c == '"') quoted = false;
      continue;
    }
    if (c == '"') quoted = true;
    if (c == '{' || c == '[') ++depth;
    if (c == '}' || c == ']') --depth;
    if (depth < 0) return "glTF JSON that closes what it did not open";
    if ((c == 'n' || c == 'i') &&
        (text.compare(i, 3, "nan") == 0 || text.compare(i, 3, "inf") == 0))
      return "glTF JSON that writes a number as inf or nan";
  }
  if (depth != 0 || quoted) return "glTF JSON that does not balance";
  return nullptr;
}

}  // namespace

const char* glbFault(const std::string& glb) {
  auto word = [&](size_t at) {
    uint32_t w = 0;
    memcpy(&w, glb.data() + at, sizeof w);
    return w;
  };
  if (glb.size() < 20 || glb.compare(0, 4, "glTF") != 0 || word(4) != 2)
    return "a .glb without its header";
  if (word(8) != glb.size()) return "a .glb whose length is not its size";
  const size_t length = word(12);
  if (length > glb.size() - 20 || glb.compare(16, 4, "JSON") != 0) return "a .glb without its JSON";
  return jsonFault(glb, 20, 20 + length);
}

const char* gltfJsonFault(const std::string& json) {
  if (json.empty() || json[0] != '{') return "a .gltf that does not begin as JSON";
  return jsonFault(json, 0, json.size());
}

const char* pageFault(const std::string& page) {
  const std::string end = "</html>\n";
  if (page.compare(0, 15, "<!DOCTYPE html>") != 0) return "a page that does not begin as one";
  if (page.size() < end.size() || page.compare(page.size() - end.size(), end.size(), end) != 0)
    return "a page that does not end as one";
  return nullptr;
}
