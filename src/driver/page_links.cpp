// Links between pages: which of a drawing's links lead to a page of its own,
// decided by name and by the files of the call and beside the page; the page
// follows the rewritten link under its usual rule.
#include "driver/page_links.h"

#include <cctype>

#include "platform/platform.h"

namespace {

bool endsWithExtension(const std::string& link, const char* extension) {
  size_t n = std::char_traits<char>::length(extension);
  if (link.size() <= n) return false;
  for (size_t i = 0; i < n; ++i)
    if (tolower(static_cast<unsigned char>(link[link.size() - n + i])) != extension[i])
      return false;
  // The name before the extension is not empty: "rooms/.wrl" is no drawing's.
  char before = link[link.size() - n - 1];
  return before != '/' && before != '\\';
}

bool hasScheme(const std::string& link) {
  if (link.empty() || !isalpha(static_cast<unsigned char>(link[0]))) return false;
  for (char c : link) {
    if (c == ':') return true;
    if (!isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '.' && c != '-') return false;
  }
  return false;
}

// "./a.html" and "a.html" are one name.
std::string withoutHere(std::string name) {
  while (name.size() > 2 && name[0] == '.' && (name[1] == '/' || name[1] == '\\')) name.erase(0, 2);
  return name;
}

}  // namespace

std::string pageLinkOf(const std::string& link, const std::string& pageName,
                       const std::vector<std::string>& callPages) {
  if (link.empty() || link[0] == '/' || link[0] == '\\' || hasScheme(link)) return "";
  for (unsigned char c : link)
    if (c < 0x20 || c == 0x7f || c == '?' || c == '#' || c == '%') return "";
  if (!endsWithExtension(link, ".wrl") && !endsWithExtension(link, ".txt")) return "";
  std::string page = link.substr(0, link.size() - 4) + ".html";
  std::string beside = withoutHere(pageName.substr(0, folderPartLength(pageName.c_str())) + page);
  for (const std::string& written : callPages)
    if (withoutHere(written) == beside) return page;
  FileIdentity standing;
  return identifyFile(beside.c_str(), standing) ? page : "";
}
