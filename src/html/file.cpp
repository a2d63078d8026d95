// The page's file: its name beside the VRML file, its title, and the write,
// every byte of it checked.
#include <cstdio>

#include "gltf/gltf.h"
#include "html/html.h"

namespace {

size_t nameStart(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? 0 : slash + 1;
}

}  // namespace

std::string htmlNameFor(const char* vrmlName) {
  std::string name = vrmlName;
  size_t dot = name.rfind('.');
  if (dot != std::string::npos && dot > nameStart(name)) name.erase(dot);
  return name + ".html";
}

std::string htmlTitleFor(const char* vrmlName) {
  std::string name = vrmlName;
  name.erase(0, nameStart(name));
  size_t dot = name.rfind('.');
  if (dot != std::string::npos && dot > 0) name.erase(dot);
  return utf8FromShiftJis(name.c_str());
}

bool writeHtmlFile(const HtmlFacts& facts, const std::vector<unsigned char>& glb, const char* path) {
  if (path == nullptr || path[0] == 0) return false;
  std::string page = htmlPage(facts, glb);
  if (page.empty()) return false;
  FILE* file = fopen(path, "wb");
  if (file == nullptr) return false;
  bool ok = fwrite(page.data(), 1, page.size(), file) == page.size();
  ok = fclose(file) == 0 && ok;
  return ok;
}
