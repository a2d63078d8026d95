// The layer's lines as a line set or as line ribbons, and its text items.
#include <gtest/gtest.h>

#include "fixture.h"

namespace {

// Expected text with plain newlines, which the test passes through crlf before comparing. Line n
// owns points 2n and 2n+1, so (1,2,0) appears twice although two lines meet there: endpoints are
// not merged.
const char* lineSetOfThree =
    "\n#----- LINES -----\n"
    "\tCoordinate3 {\n\t\tpoint [\n"
    "\t\t\t0.000000 0.000000 0.000000,\n"
    "\t\t\t1.000000 0.000000 0.500000,\n"
    "\t\t\t1.000000 0.000000 0.000000,\n"
    "\t\t\t1.000000 2.000000 0.000000,\n"
    "\t\t\t1.000000 2.000000 0.000000,\n"
    "\t\t\t-3.000000 2.500000 0.000000,\n"
    "\t\t\t]\n\t\t}\n"
    "\tIndexedLineSet {\n\t\tcoordIndex [\n"
    "\t\t\t0, 1, -1,\n"
    "\t\t\t2, 3, -1,\n"
    "\t\t\t4, 5, -1,\n"
    "\t\t\t]\n"
    "\t\t}\t#IndexedLineSet end \n";

// Six lines go in and three come out. The line of type 9, the one already used as an edge and the
// one on layer 1 take no points, so the indices of the rest run on without a gap.
TEST(LineSet, OnePointListAndOneSetForOneMaterial) {
  auto run = freshRun();
  int a = addLine(*run, 0, 0, 1, 0);
  // addLine takes x and y alone, so a height is written into the table afterwards, through the row
  // number it returns.
  run->drawing.lines.z2[a] = 0.5f;
  addLine(*run, 4, 4, 5, 5, 9);  // construction line
  int used = addLine(*run, 7, 7, 8, 8);
  raiseEdgeUse(run->drawing.lines, used);  // already an edge of a face
  addLine(*run, 1, 0, 1, 2);
  // addLine files a line under the current layer and buildLineSet picks lines by it, so the layer
  // must be back at 0 before the last line and the build.
  run->drawing.current.layer = 1;
  addLine(*run, 9, 9, 9, 8);  // another layer
  run->drawing.current.layer = 0;
  addLine(*run, 1, 2, -3, 2.5f);
  // Makes the kept material match these lines. Without this call a material block would come
  // before the set, as in NewSetAfterEveryMaterialBlock.
  keepMaterial(*run);
  buildLineSet(*run);
  EXPECT_EQ(outputOf(*run), crlf(lineSetOfThree));
  EXPECT_FALSE(run->scene.inLineSet);
  EXPECT_EQ(run->scene.materialKey.colour, 1);
}

// Three cases in turn: an empty table, a current layer without lines, and a layer whose two lines
// are both passed over. Even the LINES heading must stay away, so the output is compared with the
// empty string.
TEST(LineSet, NothingWithoutLinesOfTheLayer) {
  auto run = freshRun();
  buildLineSet(*run);
  buildLineRibbons(*run);
  addLine(*run, 0, 0, 1, 0, 9);
  int used = addLine(*run, 0, 0, 1, 1);
  raiseEdgeUse(run->drawing.lines, used);
  run->drawing.current.layer = 1;
  buildLineSet(*run);
  buildLineRibbons(*run);
  run->drawing.current.layer = 0;
  buildLineSet(*run);
  buildLineRibbons(*run);
  EXPECT_EQ(outputOf(*run), "");
}

// The face set of one ribbon, with the two copies of its four corners.
std::string ribbon(const char* corners) {
  std::string points = corners;
  // The second face lists the copied corners backwards, 7 to 4, so it faces the other way and the
  // ribbon shows from both sides.
  return "\tCoordinate3 {\n\t\tpoint [\n" + points + points +
         "\t\t\t]\n\t\t}\n"
         "\tIndexedFaceSet {\n\t\tcoordIndex [\n"
         "\t\t\t0, 1, 2, 3, -1,\n"
         "\t\t\t7, 6, 5, 4, -1 \n"
         "\t\t\t]\n"
         "\t\t} \n";
}

// The corners run start, end, shifted end, shifted start. With width 0.25, the first line's end
// (0,0,0) moves to (-0.25,-0.25,0.25). The second line falls in x only, so its end (0,1,0) moves
// by plus 0.25 in x and y, to (0.25,1.25,0.25). Height rises by 0.25 in both.
TEST(LineRibbons, OffsetUpAndAwayFromTheLine) {
  auto run = freshRun();
  run->drawing.extents.ribbonWidth = 0.25f;
  int down = addLine(*run, 1, 1, 0, 0);  // falls in x and in y: offset to the other side
  run->drawing.lines.z1[down] = 0.5f;
  addLine(*run, 1, 0, 0, 1);  // falls in x only
  keepMaterial(*run);
  buildLineRibbons(*run);
  EXPECT_EQ(outputOf(*run), crlf("\n#----- LINES -----\n" +
                                 ribbon("\t\t\t1.000000 1.000000 0.500000,\n"
                                        "\t\t\t0.000000 0.000000 0.000000,\n"
                                        "\t\t\t-0.250000 -0.250000 0.250000,\n"
                                        "\t\t\t0.750000 0.750000 0.750000,\n") +
                                 ribbon("\t\t\t1.000000 0.000000 0.000000,\n"
                                        "\t\t\t0.000000 1.000000 0.000000,\n"
                                        "\t\t\t0.250000 1.250000 0.250000,\n"
                                        "\t\t\t1.250000 0.250000 0.250000,\n") +
                                 "#Line end \n"));
}

// The rotation is an axis followed by an angle in radians. The string goes in as given, so a
// caller must pass a quote already escaped.
std::string placedText(const char* rotation, const char* translation, const char* scale,
                       const char* string) {
  // The first piece has to be a std::string, because two character pointers cannot be joined with
  // +.
  return std::string("\tTransformSeparator {\n\t\tTransform {\n") + "\t\t\trotation\t" + rotation +
         "\n\t\t\ttranslation\t" + translation + "\n\t\t\tscaleFactor " + scale +
         "\n\t\t\t}\n"
         "\t\tAsciiText {\n\t\t\tstring \"" +
         string + "\" \n\t\t\tjustification LEFT\n\t\t\twidth 0\n\t\t\t}\n\t\t}\n";
}

// The size stays 1 for every font; the real text size is in the scaleFactor of the text's own
// Transform.
const char* fontStyle = "\tFontStyle {\n\t\tsize 1\n\t\t}\n";

// The expected scale is font height times group scale over 1000: 5 * 100 gives 0.5 for font 1, and
// 2.5 * 100 gives 0.25 for font 2. Font numbers start at 1 while the header arrays start at 0.
TEST(Texts, FontStyleOnFontChangeAndSizeFromFontAndGroup) {
  auto run = freshRun();
  DrawingStore& d = run->drawing;
  d.groups[0].scale = 100;
  d.header.fontHeight[0] = 5;
  d.header.fontHeight[1] = 2.5f;
  d.header.fontColour[0] = 1;
  d.header.fontColour[1] = 1;
  addText(*run, 'h', 1, 2, "A");
  addText(*run, '2', 1, 2, "0,2.5");
  // The last two arguments are the text's direction: (0, 1) points along y, hence the angle
  // 1.570796. The font is still 1, so no second FontStyle comes before B.
  addText(*run, 'h', 3, 4, "B", 1, 0, 1);
  addText(*run, 'w', 0, 0, "vrml:spin");
  addText(*run, 'h', 5, 6, "C\"", 2);
  d.current.layer = 1;
  addText(*run, '2', 0, 0, "1");
  addText(*run, 'h', 0, 0, "other layer");
  d.current.layer = 0;
  keepMaterial(*run);
  buildTexts(*run);
  EXPECT_EQ(outputOf(*run),
            crlf(std::string("\n#----- AsciiText -----\n") + fontStyle +
                 placedText("0.000000 0.000000 1.000000 0.000000", "1.000000 2.000000 0.000000",
                            "0.500000 0.500000 0.500000", "A") +
                 placedText("0.000000 0.000000 1.000000 1.570796", "3.000000 4.000000 0.000000",
                            "0.500000 0.500000 0.500000", "B") +
                 fontStyle +
                 placedText("0.000000 0.000000 1.000000 0.000000", "5.000000 6.000000 0.000000",
                            "0.250000 0.250000 0.250000", "C\\\"")));
  // The height text on layer 1 is not counted, because the layer was set back to 0 before the
  // build.
  EXPECT_EQ(d.stats.heightTexts, 1);
}

// Font 0 reads the same header entries as font 1: height 4 with group scale 50 gives 0.2, and
// colour 3 goes into the material block. That block is expected because keepMaterial is not called
// here.
TEST(Texts, FreeSizeTextIsAFontOneText) {
  auto run = freshRun();
  DrawingStore& d = run->drawing;
  d.groups[0].scale = 50;
  d.header.fontHeight[0] = 4;
  d.header.fontColour[0] = 3;
  addText(*run, 'h', 0, 0, "free", 0);
  buildTexts(*run);
  EXPECT_EQ(outputOf(*run),
            crlf(std::string("\n#----- AsciiText -----\n") +
                 "#layer:0 \n\tTexture2 { }\n\tMaterial {\n"
                 "\t\tdiffuseColor 1.000000 0.000000 1.000000\n"
                 "\t\tspecularColor 1.000000 1.000000 1.000000\n"
                 "\t\tshininess     0.250000\n\t\ttransparency  0.000000\n\t\t}\n" +
                 fontStyle +
                 placedText("0.000000 0.000000 1.000000 0.000000", "0.000000 0.000000 0.000000",
                            "0.200000 0.200000 0.200000", "free")));
  EXPECT_EQ(run->scene.materialKey.colour, 3);
}

TEST(Texts, HeightTextsAloneAreCountedAndNothingIsWritten) {
  auto run = freshRun();
  addText(*run, '2', 0, 0, "0,2.5");
  addText(*run, '2', 1, 0, "0,3");
  buildTexts(*run);
  EXPECT_EQ(outputOf(*run), "");
  EXPECT_EQ(run->drawing.stats.heightTexts, 2);
}

// The material block of an unnamed layer with no configuration record, as a line set writes it.
std::string lineMaterial(const char* colour) {
  // A line set's block repeats the colour as emissiveColor, which the block written for a text
  // does not have.
  return std::string("#layer:0 \n\tTexture2 { }\n\tMaterial {\n\t\tdiffuseColor ") + colour +
         "\n\t\tspecularColor 1.000000 1.000000 1.000000\n\t\temissiveColor " + colour +
         "\n\t\tshininess     0.250000\n\t\ttransparency  0.000000\n\t\t}\n";
}

// The point list is written once, ahead of the first material block, so the second set goes on
// with points 4 and 5. Colours 1, 1, 2 give two blocks, and the set that is open when the colour
// changes is closed without the end remark.
TEST(LineSet, NewSetAfterEveryMaterialBlock) {
  auto run = freshRun();  // the material key differs from the layer's first line
  addLine(*run, 0, 0, 1, 0, 1, 1);
  addLine(*run, 1, 0, 1, 2, 1, 1);
  addLine(*run, 1, 2, 0, 0, 1, 2);
  buildLineSet(*run);
  EXPECT_EQ(outputOf(*run), crlf("\n#----- LINES -----\n"
                                 "\tCoordinate3 {\n\t\tpoint [\n"
                                 "\t\t\t0.000000 0.000000 0.000000,\n"
                                 "\t\t\t1.000000 0.000000 0.000000,\n"
                                 "\t\t\t1.000000 0.000000 0.000000,\n"
                                 "\t\t\t1.000000 2.000000 0.000000,\n"
                                 "\t\t\t1.000000 2.000000 0.000000,\n"
                                 "\t\t\t0.000000 0.000000 0.000000,\n"
                                 "\t\t\t]\n\t\t}\n" +
                                 lineMaterial("0.000000 0.000000 1.000000") +
                                 "\tIndexedLineSet {\n\t\tcoordIndex [\n"
                                 "\t\t\t0, 1, -1,\n"
                                 "\t\t\t2, 3, -1,\n"
                                 "\t\t\t]\n\t\t}\n" +
                                 lineMaterial("1.000000 0.000000 0.000000") +
                                 "\tIndexedLineSet {\n\t\tcoordIndex [\n"
                                 "\t\t\t4, 5, -1,\n"
                                 "\t\t\t]\n"
                                 "\t\t}\t#IndexedLineSet end \n"));
}

// The line and the font both have colour 2, so the material key left by buildLineSet already fits
// the text. This depends on the line set being built first.
TEST(Texts, TextAfterALineReusesItsBlock) {
  auto run = freshRun();
  DrawingStore& d = run->drawing;
  d.groups[0].scale = 1000;
  d.header.fontHeight[0] = 1;
  d.header.fontColour[0] = 2;
  addLine(*run, 0, 0, 1, 0, 1, 2);
  addText(*run, 'h', 0, 0, "T");
  buildLineSet(*run);
  buildTexts(*run);
  std::string out = outputOf(*run);
  EXPECT_EQ(out.find("#layer:"), out.rfind("#layer:"));  // one block, from the line set
  // The comparison above would also hold with no block at all. Finding an emissiveColor shows that
  // there is one and that the line set wrote it.
  EXPECT_NE(out.find("emissiveColor 1.000000 0.000000 0.000000"), std::string::npos);
}

}  // namespace
