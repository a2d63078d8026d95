// Group and texture Separators, SpinGroups around spinning layers and
// WWWAnchors around the shapes of linked layers.
#include <gtest/gtest.h>

#include <string>

#include "fixture.h"

// Sets the drawing's current group, layer and keyword texts directly on a fresh run, calls the
// writing functions and compares the captured output byte for byte, tabs and line ends included.
// Keyword texts take effect through beginLayer, so a test stores the text first, then begins the
// layer, and only then writes shapes or ends the layer. The counters in the drawing's stats and
// the layer record in the scene are checked beside the text, since they change in the same calls.
TEST(Separator, EachKindWritesItsLine) {
  struct Case {
    SeparatorKind kind;
    const char* expected;
  } cases[] = {
      {GroupStart, "Separator {\t\t\t\t \t#Group B start\r\n"},
      {GroupEnd, "\t} \t\t\t\t\t#Group B end\r\n\r\n"},
      {TextureStart, "  Separator {\t\t\t \t#Texture Separater start\r\n"},
      {TextureEnd, "  } \t\t\t\t\t#Texture Separater end\r\n\r\n"},
  };
  for (const Case& c : cases) {
    auto run = freshRun();
    // Group numbers are written as one upper-case hexadecimal digit, so 11 must appear as B.
    run->drawing.current.group = 11;
    writeSeparator(*run, c.kind);
    EXPECT_EQ(outputOf(*run), c.expected) << c.kind;
  }
  auto run = freshRun();
  // With /A each CR LF comes out as a lone CR, so the two line ends after the closing comment
  // become two CRs.
  applyOption(*run, "/A");
  endGroup(*run);
  EXPECT_EQ(outputOf(*run), "\t} \t\t\t\t\t#Group 0 end\r\r");
}

// What follows the nine characters of the keyword is copied unchanged, blanks and tabs included,
// if it is exactly four decimal numbers parted by blanks or tabs. Anything else, such as three
// numbers, a fifth one, a comma, a brace, a hexadecimal number or a CR, gives the default 0 1 0
// 0.1.
TEST(SpinGroup, RotationIsWrittenOnlyWhenItIsAnAxisAndAnAngleAndSentAsNumbersToo) {
  struct Case {
    const char* text;
    const char* rotation;
    double x, y, z, angle;  // as the layer's record carries them beside the text
  } cases[] = {
      {"vrml:spin 0 0 1 1", " 0 0 1 1", 0, 0, 1, 1},
      {"VRML:SPIN 0 0 1 0.05", " 0 0 1 0.05", 0, 0, 1, 0.05},
      {"vrml:spin\t0 0\t\t1 1e-2 \t", "\t0 0\t\t1 1e-2 \t", 0, 0, 1, 0.01},
      {"vrml:spin1 0 0 -.5", "1 0 0 -.5", 1, 0, 0, -0.5},
      {"vrml:spin 0 1 0", "0 1 0 0.1", 0, 1, 0, 0.1},  // shorter than 7 characters
      {"vrml:spin", "0 1 0 0.1", 0, 1, 0, 0.1},
      {"vrml:spin abc def", "0 1 0 0.1", 0, 1, 0, 0.1},
      {"vrml:spin 0 0 1 0.05\\", "0 1 0 0.1", 0, 1, 0, 0.1},
      {"vrml:spin 0 0 1 0.05 }", "0 1 0 0.1", 0, 1, 0, 0.1},
      {"vrml:spin 0 0 1 0.05 7", "0 1 0 0.1", 0, 1, 0, 0.1},
      {"vrml:spin 0 0 1     ", "0 1 0 0.1", 0, 1, 0, 0.1},
      {"vrml:spin 1,0,0,1.5", "0 1 0 0.1", 0, 1, 0, 0.1},
      {"vrml:spin 0 0 1 0x1", "0 1 0 0.1", 0, 1, 0, 0.1},
      {"vrml:spin 0 0 1\r0.05", "0 1 0 0.1", 0, 1, 0, 0.1},
      {"vrml:spin 0 0 1 0.05\r", "0 1 0 0.1", 0, 1, 0, 0.1},
  };
  for (const Case& c : cases) {
    auto run = freshRun();
    run->drawing.current.layer = 12;
    run->drawing.keywords.spin = addText(*run, 'w', 0, 0, c.text);
    beginLayer(*run);
    EXPECT_EQ(outputOf(*run), std::string("SpinGroup {\t\t\t\t#SpinGroup C(layer) start\r\n") +
                                  "  rotation " + c.rotation + " \r\n  local TRUE\r\n")
        << c.text;
    // The numbers are compared exactly, so 0.05 and 0.1 must arrive in double precision; rounded
    // to single they would differ.
    const SceneLayer& l = run->scene.layer;
    EXPECT_EQ(l.spinAxis[0], c.x) << c.text;
    EXPECT_EQ(l.spinAxis[1], c.y) << c.text;
    EXPECT_EQ(l.spinAxis[2], c.z) << c.text;
    EXPECT_EQ(l.spinAngle, c.angle) << c.text;
    // The fallback rotation counts as a use of the keyword just as a valid one does.
    EXPECT_EQ(run->drawing.stats.keywordUses, 1);
  }
}

TEST(SpinGroup, ClosingCountsTooAndNothingIsWrittenWithoutTextOrWithNoSjis) {
  auto run = freshRun();
  run->drawing.current.layer = 3;
  beginLayer(*run);
  endLayer(*run);
  EXPECT_EQ(outputOf(*run), "");
  run->drawing.keywords.spin = addText(*run, 'w', 0, 0, "vrml:spin 0 0 1 1");
  beginLayer(*run);
  // Drops the opening lines, so that the next check sees the closing line alone.
  clearOutput(*run);
  endLayer(*run);
  EXPECT_EQ(outputOf(*run), "\t} \t\t\t\t\t#SpinGroup 3(layer) end\r\n\r\n");
  // One use for the opening and one for the closing.
  EXPECT_EQ(run->drawing.stats.keywordUses, 2);

  clearOutput(*run);
  applyOption(*run, "/J");
  beginLayer(*run);
  endLayer(*run);
  EXPECT_EQ(outputOf(*run), "");
  EXPECT_EQ(run->drawing.stats.keywordUses, 2);
}

TEST(Anchor, EnclosesEachShapeAndCountsEachShape) {
  auto run = freshRun();
  beginLayer(*run);
  writeAnchor(run->writer, true);
  writeAnchor(run->writer, false);
  addFace(run->scene, run->drawing, SceneFace{});
  EXPECT_EQ(outputOf(*run), "");
  EXPECT_EQ(run->drawing.stats.anchors, 0);
  // Ends the layer that had no link, so that the beginLayer after the keyword is set starts one
  // that has it.
  endLayer(*run);
  applyOption(*run, "/J");  // links are written all the same
  run->drawing.keywords.link = addText(*run, 'w', 0, 0, "LINK:Room.wrl");
  beginLayer(*run);
  const std::string opening =
      "  WWWAnchor {\r\n\tname \"Room.wrl\" \r\n\tdescription \"LINK:Room.wrl\" \r\n";
  const std::string closing = "  } \t\t\t\t\t#WWWAnchor end\r\n";
  for (int shape = 0; shape < 3; ++shape) {
    writeAnchor(run->writer, true);
    writeAnchor(run->writer, false);
    // A shape without vertices writes nothing, but counts as a shape of the layer.
    addFace(run->scene, run->drawing, SceneFace{});
  }
  EXPECT_EQ(outputOf(*run), opening + closing + opening + closing + opening + closing);
  EXPECT_EQ(run->drawing.stats.anchors, 3);
}

// A run of backslashes is doubled only before a quote or the end of the text, where it would
// otherwise escape the closing quote; a quote gets one backslash of its own. So a\"b becomes a,
// three backslashes, quote, b, while the backslash byte inside the fifth text stays single.
TEST(Anchor, NameAndDescriptionEndWhereTheyShould) {
  struct Case {
    const char* text;
    const char* name;
    const char* description;
  } cases[] = {
      // A double-byte character whose second byte is a backslash, ending the text.
      {"link:\x8f\\", "\x8f\\\\", "link:\x8f\\\\"},
      {"link:\x8f\\\\", "\x8f\\\\\\\\", "link:\x8f\\\\\\\\"},
      {"link:a\"b", "a\\\"b", "link:a\\\"b"},
      {"link:a\\\"b", "a\\\\\\\"b", "link:a\\\\\\\"b"},
      {"link:\x95\\\x8e\xa6.wrl", "\x95\\\x8e\xa6.wrl", "link:\x95\\\x8e\xa6.wrl"},
      {"link:", "", "link:"},
  };
  for (const Case& c : cases) {
    auto run = freshRun();
    run->drawing.keywords.link = addText(*run, 'w', 0, 0, c.text);
    beginLayer(*run);
    writeAnchor(run->writer, true);
    EXPECT_EQ(outputOf(*run), std::string("  WWWAnchor {\r\n\tname \"") + c.name +
                                  "\" \r\n\tdescription \"" + c.description + "\" \r\n")
        << c.text;
  }
}
