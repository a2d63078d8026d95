// The page's file name beside the VRML file, and its title.
#include "gltf/gltf.h"
#include "html/html.h"
#include "platform/platform.h"

namespace {

size_t nameStart(const std::string& path) {
  return folderPartLength(path.c_str());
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
