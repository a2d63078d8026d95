// The page of a build with the viewer: the generated pieces of the page with
// the title, the facts and the scene put between them.
#include "html/html.h"
#include "html/viewer_page.h"

namespace {

void append(std::string& out, const unsigned char* bytes, size_t size) {
  out.append(reinterpret_cast<const char*>(bytes), size);
}

}  // namespace

bool htmlViewerBuilt() { return true; }

std::string htmlPage(const HtmlFacts& facts, const std::string& glb) {
  std::string out;
  out.reserve(sizeof PageBeforeTitle + sizeof PageBeforeFacts + sizeof PageBeforeScene +
              sizeof PageAfterScene + glb.size() / 3 * 4 + 1024);
  append(out, PageBeforeTitle, sizeof PageBeforeTitle);
  out += htmlText(facts.title);
  append(out, PageBeforeFacts, sizeof PageBeforeFacts);
  out += factsJson(facts);
  append(out, PageBeforeScene, sizeof PageBeforeScene);
  out += base64(reinterpret_cast<const unsigned char*>(glb.data()), glb.size());
  append(out, PageAfterScene, sizeof PageAfterScene);
  return out;
}
