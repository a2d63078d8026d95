// Materials by layer name: #vr colour codes, configuration records and the
// colour table, and the material blocks written when the material key changes.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "fixture.h"

namespace {

// Writes into the slot of the current group and layer, so a test that wants another slot sets both
// before calling this. The name and its terminator must fit the layer's name array, as strcpy
// checks no length.
void nameLayer(Run& run, const char* name) {
  const CurrentAttributes& c = run.drawing.current;
  strcpy(run.drawing.layers[c.group][c.layer].name, name);
}

// The material block that follows the "#layer:" comment.
std::string block(const std::string& texture, const std::string& diffuse,
                  const std::string& shininess, const std::string& transparency,
                  const std::string& extra = "") {
  // The texture text goes in as it stands, with no blank before the closing brace, so callers pass
  // a whole field with its trailing blank, such as "filename \"wood.bmp\" ", or "" for none. Lines
  // end in CR LF, so this text does not suit a run that was given /A.
  return "\tTexture2 { " + texture + "}\r\n\tMaterial {\r\n" + extra + "\t\tdiffuseColor " +
         diffuse + "\r\n\t\tspecularColor 1.000000 1.000000 1.000000\r\n\t\tshininess     " +
         shininess + "\r\n\t\ttransparency  " + transparency + "\r\n\t\t}\r\n";
}

}  // namespace

// The rows walk the lookup's order: a #vr code first, then a record of exactly the same name, then
// the colour table. A row that falls through to the table expects record -1 and intensity 0.75.
TEST(MaterialLookup, ColourCodesRecordsAndTheColourTable) {
  struct Case {
    const char* name;
    // Decides the result only for names that are neither a code nor a record; "wood" with colour 1
    // still yields record 0.
    int colour;
    // Code digits give red, green and blue as digit/15, intensity as (digit + 1)/16 and
    // transparency as digit/16. "#VR0F0A8" therefore gives 0, 1, 0, 11/16 = 0.6875 and 8/16 = 0.5.
    // Blanks between digits are skipped, a character such as g ends the scan, a sixth digit is
    // ignored, and a missing digit counts as 0, which leaves intensity at 1/16 = 0.0625.
    Material expected;
    // The name buffer expected after the lookup; nullptr leaves it unchecked.
    const char* folded;
  } cases[] = {
      {"#VR0F0A8", 1, {0, 1, 0, 0.6875f, 0.5f, -1}, "#vr0f0a8"},
      {"#vrf00f0", 1, {1, 0, 0, 1.0f, 0, -1}, "#vrf00f0"},
      {"#vr", 1, {0, 0, 0, 0.0625f, 0, -1}, "#vr"},
      {"#vr 8\t8\r\n8", 1, {f32(8 / 15.0), f32(8 / 15.0), f32(8 / 15.0), 0.0625f, 0, -1}, nullptr},
      {"#vr12g45", 1, {f32(1 / 15.0), f32(2 / 15.0), 0, 0.0625f, 0, -1}, nullptr},
      {"#vr123456", 1, {f32(1 / 15.0), f32(2 / 15.0), 0.2f, 0.3125f, 0.3125f, -1}, nullptr},
      {"wood", 1, {0.6f, 0.4f, 0.2f, 0.3f, 0.5f, 0}, "wood"},
      {"WOOD", 2, {1, 0, 0, 0.75f, 0, -1}, "WOOD"},  // case matters without '#'
      {"wood ", 3, {1, 0, 1, 0.75f, 0, -1}, nullptr},
      {"woo", 4, {0, 1, 0, 0.75f, 0, -1}, nullptr},
      {"#MAT", 1, {0.1f, 0.1f, 0.1f, 0, 0, 2}, "#mat"},
      {"\x8c\x41", 1, {0.2f, 0.2f, 0.2f, 0, 0, 3}, nullptr},
      {"\x8c\x61", 6, {1, 1, 0, 0.75f, 0, -1}, nullptr},
      // The second byte of a double-byte character is never folded.
      {"#\x8c\x41", 1, {0.3f, 0.3f, 0.3f, 0, 0, 4}, "#\x8c\x41"},
      {"#\x8c\x41Z", 1, {0.4f, 0.4f, 0.4f, 0, 0, 5}, "#\x8c\x41z"},
      {"", 5, {0, 1, 1, 0.75f, 0, -1}, nullptr},
      {"other", 0, {0, 0, 0, 0.75f, 0, -1}, nullptr},
      {"other", 7, {1, 1, 1, 0.75f, 0, -1}, nullptr},
      {"other", 8, {0, 0, 0, 0.75f, 0, -1}, nullptr},
      {"other", 9, {0, 0, 0, 0.75f, 0, -1}, nullptr},
  };
  for (const Case& c : cases) {
    auto run = freshRun();
    // The order of these calls fixes the record numbers expected above: "wood" is 0, "#mat" 2 and
    // "#\x8c\x41z" 5. The second "wood" would be 6, but the first match wins.
    addConfigRecord(*run, "wood", 0.6f, 0.4f, 0.2f, 0.3f, 0.5f, "wood.bmp");
    addConfigRecord(*run, "Glass", 0.8f, 0.9f, 1.0f);
    addConfigRecord(*run, "#mat", 0.1f, 0.1f, 0.1f);
    addConfigRecord(*run, "\x8c\x41", 0.2f, 0.2f, 0.2f);
    addConfigRecord(*run, "#\x8c\x41", 0.3f, 0.3f, 0.3f);
    addConfigRecord(*run, "#\x8c\x41z", 0.4f, 0.4f, 0.4f);
    addConfigRecord(*run, "wood", 0.9f, 0.9f, 0.9f);  // a later record of the same name
    run->drawing.current.colour = c.colour;
    // The lookup lowers the letters of a '#' name in place, so it needs a writable copy and not
    // the literal in the table.
    char name[32];
    strcpy(name, c.name);
    Material m = lookupMaterial(*run, name);
    SCOPED_TRACE(c.name);
    EXPECT_EQ(m.red, c.expected.red);
    EXPECT_EQ(m.green, c.expected.green);
    EXPECT_EQ(m.blue, c.expected.blue);
    EXPECT_EQ(m.intensity, c.expected.intensity);
    EXPECT_EQ(m.transparency, c.expected.transparency);
    EXPECT_EQ(m.record, c.expected.record);
    if (c.folded != nullptr) {
      EXPECT_STREQ(name, c.folded);
    }
  }
}

// The lookup folds the name it is given, yet the comment in the output and the layer itself keep
// the capitals. Shininess is written as 1 - intensity, here 1 - 0.6875 = 0.3125.
TEST(MaterialBlock, LayerNamedByAColourCodeInCapitals) {
  auto run = freshRun();
  run->drawing.current.group = 2;
  run->drawing.current.layer = 3;
  nameLayer(*run, "#VR0F0A8");
  EXPECT_TRUE(useMaterial(*run));
  EXPECT_EQ(outputOf(*run), "#layer:3 #VR0F0A8\r\n" +
                                block("", "0.000000 1.000000 0.000000", "0.312500", "0.500000"));
  EXPECT_FALSE(run->writer.textured);
  // The key now holds the attributes the block was written for, which is what the next call
  // compares with. The test sets no colour, so the 1 is that of a fresh run.
  EXPECT_EQ(run->scene.materialKey.group, 2);
  EXPECT_EQ(run->scene.materialKey.layer, 3);
  EXPECT_EQ(run->scene.materialKey.colour, 1);
}

// Only the last key is remembered, not every material written so far: going back from colour 3 to
// colour 2 writes the colour 2 block again.
TEST(MaterialBlock, ANewBlockOnlyWhenGroupLayerOrColourChange) {
  auto run = freshRun();
  CurrentAttributes& c = run->drawing.current;
  // Group, layer and colour of each step. Every step that differs from the one before it expects a
  // block, and so does the first.
  const int steps[][3] = {{0, 0, 2}, {0, 0, 2}, {0, 0, 3}, {0, 0, 2},
                          {0, 1, 2}, {1, 1, 2}, {1, 1, 2}};
  const bool written[] = {true, false, true, true, true, true, false};
  for (int i = 0; i < 7; ++i) {
    c.group = steps[i][0];
    c.layer = steps[i][1];
    c.colour = steps[i][2];
    EXPECT_EQ(useMaterial(*run), written[i]) << i;
  }
  std::string out = outputOf(*run);
  // Counts the blocks in the output itself, so that the return values are checked against what was
  // really written. Five steps in the table expect true.
  size_t blocks = 0;
  for (size_t at = out.find("\tMaterial {"); at != std::string::npos;
       at = out.find("\tMaterial {", at + 1))
    ++blocks;
  EXPECT_EQ(blocks, 5u);
}

TEST(MaterialBlock, ColourTableMaterialWithAndWithoutAmbientAndEmissive) {
  auto run = freshRun();
  nameLayer(*run, "plain");
  run->drawing.current.colour = 2;
  useMaterial(*run);
  EXPECT_EQ(outputOf(*run),
            "#layer:0 plain\r\n" + block("", "1.000000 0.000000 0.000000", "0.250000", "0.000000"));

  // Clearing the output leaves the material key alone, so the colour has to change from 2 to 6
  // below for a second block to appear.
  clearOutput(*run);
  run->writer.ambientOn = true;
  run->writer.ambient[0] = 0.2f;
  run->writer.ambient[1] = 0.4f;
  run->writer.ambient[2] = 0.6f;
  // In a line set the diffuse colour is repeated as the emissive colour.
  run->scene.inLineSet = true;  // a material of lines
  run->drawing.current.colour = 6;
  // Switches the line end to a bare CR, which is why the expected text is spelled out here and not
  // built with block().
  applyOption(*run, "/A");
  useMaterial(*run);
  EXPECT_EQ(outputOf(*run),
            "#layer:0 plain\r"
            "\tTexture2 { }\r\tMaterial {\r"
            "\t\tambientColor 0.200000 0.400000 0.600000\r"
            "\t\tdiffuseColor 1.000000 1.000000 0.000000\r"
            "\t\tspecularColor 1.000000 1.000000 1.000000\r"
            "\t\temissiveColor 1.000000 1.000000 0.000000\r"
            "\t\tshininess     0.250000\r\t\ttransparency  0.000000\r\t\t}\r");
}

TEST(MaterialBlock, RecordTextureAndItsFlag) {
  struct Case {
    const char* texture;
    // Used for both red and green, with blue fixed at 0, so 0.0 makes the record black.
    float red;
    const char* texture2;
    const char* diffuse;
  } cases[] = {
      {"wood.bmp", 0.5f, "filename \"wood.bmp\" ", "0.500000 0.500000 0.000000"},
      // An empty texture name still sets the flag: a black record is shown white.
      {"", 0.0f, "", "1.000000 1.000000 1.000000"},
      {"a\"b\\", 0.0f, "filename \"a\\\"b\\\\\" ", "1.000000 1.000000 1.000000"},
  };
  for (const Case& c : cases) {
    auto run = freshRun();
    addConfigRecord(*run, "oak", c.red, c.red, 0.0f, 0.25f, 0.125f, c.texture);
    nameLayer(*run, "oak");
    useMaterial(*run);
    EXPECT_EQ(outputOf(*run),
              "#layer:0 oak\r\n" + block(c.texture2, c.diffuse, "0.750000", "0.125000"))
        << c.texture;
    EXPECT_TRUE(run->writer.textured);
    EXPECT_EQ(run->scene.materialRecord, 0);
    EXPECT_EQ(run->drawing.stats.keywordUses, 0);
  }
}

// The keyword text replaces the record's "oak.bmp" while the colours still come from the record.
// The keyword matches in either case and one separator after it is skipped. With no name left the
// texture field is empty; it does not fall back to the record's texture. In the last row the
// backslash is the second byte of a double-byte character and is doubled all the same.
TEST(MaterialBlock, TextureKeywordTextNamesTheTextureAndCounts) {
  struct Case {
    const char* text;
    const char* texture2;
  } cases[] = {
      {"vrml:texture=brick.gif", "filename \"brick.gif\" "},
      {"VRML:TEXTURE brick.gif", "filename \"brick.gif\" "},
      {"vrml:texture ", ""},
      {"vrml:texture", ""},
      {"vrml:texture:\x95\\", "filename \"\x95\\\\\" "},
  };
  for (const Case& c : cases) {
    auto run = freshRun();
    addConfigRecord(*run, "oak", 0.5f, 0.25f, 0.0f, 0.0f, 0.0f, "oak.bmp");
    nameLayer(*run, "oak");
    run->drawing.keywords.texture = addText(*run, 'w', 0, 0, c.text);
    useMaterial(*run);
    EXPECT_EQ(outputOf(*run), "#layer:0 oak\r\n" + block(c.texture2, "0.500000 0.250000 0.000000",
                                                         "1.000000", "0.000000"))
        << c.text;
    EXPECT_TRUE(run->writer.textured);
    EXPECT_EQ(run->drawing.stats.keywordUses, 1);
  }
  // Without a record the layer keeps its colour-table colour under the texture.
  auto run = freshRun();
  // Colour 0 is black in the table, and black under a texture is written as white. The table's
  // intensity of 0.75 gives shininess 0.25.
  run->drawing.keywords.texture = addText(*run, 'w', 0, 0, "vrml:texture brick.gif");
  run->drawing.current.colour = 0;
  useMaterial(*run);
  EXPECT_EQ(outputOf(*run),
            "#layer:0 \r\n" + block("filename \"brick.gif\" ", "1.000000 1.000000 1.000000",
                                    "0.250000", "0.000000"));
  EXPECT_EQ(run->scene.materialRecord, -1);
}

// The option affects what is written and not what is matched: record 0 is still found by the
// layer's Shift_JIS name and supplies the green.
TEST(MaterialBlock, NoSjisLeavesShiftJISNamesOutButStillLooksThemUp) {
  auto run = freshRun();
  applyOption(*run, "/J");
  addConfigRecord(*run, "\x95\x5c\x8e\xa6", 0.0f, 0.5f, 0.0f, 0.0f, 0.0f, "\x96\xd8.bmp");
  nameLayer(*run, "\x95\x5c\x8e\xa6");
  useMaterial(*run);
  // The Shift_JIS texture name is dropped; the flag stays set.
  EXPECT_EQ(outputOf(*run),
            "#layer:0 \r\n" + block("", "0.000000 0.500000 0.000000", "1.000000", "0.000000"));
  EXPECT_TRUE(run->writer.textured);
  EXPECT_EQ(run->scene.materialRecord, 0);
}

TEST(MaterialBlock, ControlBytesOfTheNameStayOutOfTheComment) {
  auto run = freshRun();
  // The literal is split because a hexadecimal escape takes every hex digit after it: "\x01c"
  // would be the single byte 0x1c.
  addConfigRecord(*run,
                  "a\rb\x01"
                  "c",
                  0.0f, 0.0f, 1.0f);
  nameLayer(*run,
            "a\rb\x01"
            "c");
  useMaterial(*run);
  // The lookup uses the raw name, control bytes included, and finds record 0. A CR copied into the
  // comment would end it and leave the rest of the name to be read as scene text.
  EXPECT_EQ(outputOf(*run),
            "#layer:0 abc\r\n" + block("", "0.000000 0.000000 1.000000", "1.000000", "0.000000"));
  EXPECT_EQ(run->scene.materialRecord, 0);
}

TEST(TextureTransform, RepeatPairOfNoSelectedRecordIsOne) {
  auto run = freshRun();
  float a = 0, b = 0;
  // Without a record there is no tile size to divide the spans 2 and 3 by, so both repeats are 1.
  // Starting a and b at 0 shows that the call sets them.
  textureRepeat(run->scene, run->drawing, 2.0f, 3.0f, a, b);
  writeTextureTransform(run->writer, a, b);
  EXPECT_EQ(outputOf(*run),
            "\tTexture2Transform {\r\n\t\tscaleFactor 1.000000 1.000000\r\n\t\t}\r\n");
}
