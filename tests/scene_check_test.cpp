// The fuzz target's check of a written scene: the header, the last line end,
// braces outside strings and comments, numbers written as inf or nan, and
// negative radii and heights.
#include <gtest/gtest.h>

#include <string>

#include "scene_check.h"

namespace {

const char* faultOf(const std::string& body, const char* lineEnd = "\r\n") {
  std::string file = std::string("#VRML V1.0 ascii") + lineEnd + body;
  return sceneFault(file.data(), file.size(), lineEnd);
}

TEST(SceneCheck, FindsTheFaultsAReaderWouldMeet) {
  struct Row {
    const char* body;
    bool faulty;
  } rows[] = {
      {"Separator {\r\n\tCoordinate3 { point [ 1 2 3, -4 5 6 ] }\r\n}\r\n", false},
      {"DEF BackgroundColor Info { string \"0 0 1\" }\r\n", false},  // Info is no number
      {"Separator {\r\n", true},
      {"}\r\n", true},
      {"Separator { }", true},                           // no line end last
      {"AsciiText { string \"{ \\\" }\" }\r\n", false},  // braces and a quote inside a string
      {"#layer:3 {\r\nSeparator { }\r\n", false},        // a brace inside a comment
      {"AsciiText { string \"open\r\n", true},
      {"Translation { translation 1 inf 2 }\r\n", true},
      {"Translation { translation -inf 0 0 }\r\n", true},
      {"Translation { translation 0 -nan 0 }\r\n", true},
      {"Coordinate3 { point [ nan,\r\n] }\r\n", true},
      {"Coordinate3 { point [ 1 2 3,\r\n }\r\n", true},  // a bracket left open
      {"Coordinate3 { point ] }\r\n", true},
      {"AsciiText { string \"nan inf\" }\r\n", false},  // words of a text
      {"Sphere {\r\n\t\t\tradius -0.500000\r\n} \r\n", true},
      {"Cylinder { parts ALL radius -0.000001 height 2 }\r\n", true},
      {"Cone { bottomRadius -2.5 height 1 }\r\n", true},
      {"Cone { bottomRadius 0.5 height -1.000000 }\r\n", true},
      {"Cylinder { radius 0.000000 height -0.000000 }\r\n", false},  // zero is no negative size
      {"PerspectiveCamera { heightAngle -0.5 }\r\n", false},         // only the whole field name
      {"Translation { translation -1 0 0 } Sphere { radius 1 }\r\n", false},
      {"AsciiText { string \"radius -1\" }\r\n", false},
  };
  for (const Row& row : rows) EXPECT_EQ(faultOf(row.body) != nullptr, row.faulty) << row.body;
}

TEST(SceneCheck, TheHeaderLineEndsWithTheRunsLineEnd) {
  EXPECT_EQ(faultOf("Separator { }\r", "\r"), nullptr);
  std::string bareCr = "#VRML V1.0 ascii\rSeparator { }\r\n";
  EXPECT_NE(sceneFault(bareCr.data(), bareCr.size(), "\r\n"), nullptr);
  EXPECT_NE(sceneFault("", 0, "\r\n"), nullptr);
}

}  // namespace
