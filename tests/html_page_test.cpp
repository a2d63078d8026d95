// The walk-through page's own pieces: base64, the facts as JSON that cannot
// end its script element, text as HTML, the file names, and the page around them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "html/html.h"

namespace {

TEST(HtmlPage, Base64OfEveryTailLength) {
  struct Row {
    const char* bytes;
    const char* text;
  };
  // The test vectors of the base64 standard, and bytes above 0x7F.
  const Row rows[] = {
      {"", ""},
      {"f", "Zg=="},
      {"fo", "Zm8="},
      {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="},
      {"fooba", "Zm9vYmE="},
      {"foobar", "Zm9vYmFy"},
      {"\xff\xfe\xfd", "//79"},
  };
  for (const Row& row : rows) {
    std::string bytes = row.bytes;
    EXPECT_EQ(base64(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()), row.text)
        << row.bytes;
  }
}

TEST(HtmlPage, FactsCannotEndTheirScriptElement) {
  HtmlFacts facts;
  facts.title = "a\"b\\</script><!--&\n";
  facts.version = "1.34";
  facts.statistics = SceneStatistics{};
  facts.statistics.lines = 43;
  facts.statistics.faces = 7;
  facts.statistics.texts = 39;
  facts.statistics.lights = 2;
  facts.shown = HtmlShownCounts{12, 1, 40, 30, 2};
  EXPECT_EQ(
      factsJson(facts),
      "{\"title\":\"a\\\"b\\\\\\u003c/script\\u003e\\u003c!--\\u0026\\u000a\",\"version\":\"1.34\","
      "\"counts\":{\"lines\":43,\"faces\":7,\"texts\":39,\"lights\":2},"
      "\"shown\":{\"faces\":12,\"solids\":1,\"lines\":40,\"labels\":30,\"lights\":2}}");
}

TEST(HtmlPage, TextAsHtml) {
  EXPECT_EQ(htmlText("<img src=x onerror=\"alert('1')\"> & more"),
            "&lt;img src=x onerror=&quot;alert(&#39;1&#39;)&quot;&gt; &amp; more");
  EXPECT_EQ(htmlText("\xe7\x8e\x84\xe9\x96\xa2"), "\xe7\x8e\x84\xe9\x96\xa2");
}

TEST(HtmlPage, NamesBesideTheScene) {
  struct Row {
    const char* scene;
    const char* page;
    const char* title;
  };
  const Row rows[] = {
      {"zaf_vrml.wrl", "zaf_vrml.html", "zaf_vrml"},
      {"out/house.wrl", "out/house.html", "house"},
      {"plan", "plan.html", "plan"},
      {"v1.0/plan", "v1.0/plan.html", "plan"},
      {"a.b.wrl", "a.b.html", "a.b"},
      // Shift_JIS 玄関 in the name: the title is UTF-8, the file name keeps its bytes.
      {"\x8c\xba\x8a\xd6.wrl", "\x8c\xba\x8a\xd6.html", "\xe7\x8e\x84\xe9\x96\xa2"},
      // A UTF-8 name (平面図, as typed on Linux) stays UTF-8, not read again as Shift_JIS.
      {"plans/\xe5\xb9\xb3\xe9\x9d\xa2\xe5\x9b\xb3.wrl",
       "plans/\xe5\xb9\xb3\xe9\x9d\xa2\xe5\x9b\xb3.html", "\xe5\xb9\xb3\xe9\x9d\xa2\xe5\x9b\xb3"},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(htmlNameFor(row.scene), row.page) << row.scene;
    EXPECT_EQ(htmlTitleFor(row.scene), row.title) << row.scene;
  }
}

TEST(HtmlPage, ThePageHoldsTitleFactsAndScene) {
  HtmlFacts facts;
  facts.title = "<house>";
  facts.version = "1.34";
  facts.statistics = SceneStatistics{};
  const std::string glb = "glTF";
  const std::string page = htmlPage(facts, glb);
  EXPECT_EQ(page.rfind("<!DOCTYPE html>", 0), 0u);
  EXPECT_NE(page.find("<title>&lt;house&gt;</title>"), std::string::npos);
  EXPECT_NE(page.find(">{\"title\":\"\\u003chouse\\u003e\",\"version\":\"1.34\""),
            std::string::npos);
  EXPECT_NE(page.find("id=\"scene-glb\">Z2xURg==</script>"), std::string::npos);
  // Nothing is left to fill in, and nothing is loaded from elsewhere.
  EXPECT_EQ(page.find('@' + std::string("TITLE@")), std::string::npos);
  EXPECT_EQ(page.find("src=\"http"), std::string::npos);
  EXPECT_EQ(page.find("href=\"http"), std::string::npos);
}

}  // namespace
