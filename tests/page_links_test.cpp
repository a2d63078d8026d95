// Links between pages: which of a drawing's links lead to another page, by the
// pages of the call and the pages already standing beside the page.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "driver/page_links.h"

namespace {

namespace fs = std::filesystem;

TEST(PageLinks, ADrawingsLinkLeadsToItsPageWhenWrittenOrStanding) {
  const fs::path folder =
      fs::temp_directory_path() / ("zaf_page_links_" + std::to_string(getpid()));
  fs::remove_all(folder);
  fs::create_directories(folder / "rooms");
  std::ofstream(folder / "standing.html") << "a page";
  std::ofstream(folder / "rooms" / "kitchen.html") << "a page";
  const std::string page = (folder / "house.html").string();
  const std::string here = folder.string() + "/";
  const std::vector<std::string> call{here + "inside.html", "./plans/attic.html",
                                      here + "house.html"};
  struct Case {
    std::string link, page, expected;  // expected "" when the link stays as given
  } cases[] = {
      {"inside.wrl", page, "inside.html"},      // written by the call
      {"inside.txt", page, "inside.html"},      // the drawing's interchange file
      {"INSIDE.WRL", page, ""},                 // no such page: names keep their case
      {"standing.WRL", page, "standing.html"},  // already beside the page
      {"rooms/kitchen.wrl", page, "rooms/kitchen.html"},
      {"house.wrl", page, "house.html"},  // its own page
      {"attic.wrl", "plans/house.html", "attic.html"},
      {"garden.wrl", page, ""},   // neither written nor standing
      {"inside.gltf", page, ""},  // not a drawing's scene
      {"inside", page, ""},
      {".wrl", page, ""},
      {"rooms/.wrl", page, ""},
      {"", page, ""},
      // A scheme, a path from the top, a query, a fragment or an escape stays as given.
      {"http://example.org/inside.wrl", page, ""},
      {"file:inside.wrl", page, ""},
      {"C:inside.wrl", page, ""},
      {here + "inside.wrl", page, ""},
      {"\\inside.wrl", page, ""},
      {"inside.wrl#hall", page, ""},
      {"inside.wrl?x=1", page, ""},
      {"in%73ide.wrl", page, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(pageLinkOf(c.link, c.page, call), c.expected) << c.link;
  fs::remove_all(folder);
}

}  // namespace
