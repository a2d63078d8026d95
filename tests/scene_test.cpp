// Scene settings: the background Info line, the camera, the ambient colour and
// the three kinds of light.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "fixture.h"

namespace {

// Builds the full line expected for a plain-colour background. The tests compare text, so rgb must
// already be spelled with six decimals, as the scene prints it.
std::string colourLine(const char* rgb) {
  return std::string("DEF BackgroundColor Info { string \"") + rgb + "\" }\r\n";
}

}  // namespace

// The keyword matches in either case, and its argument starts at a fixed place, after the 16
// characters of "vrml:background=". In "VRML:BACKGxxxxxxsea" the ten characters of "VRML:BACKG"
// and six fillers make up those 16, which leaves "sea". A colour code has one hex digit per
// channel, so "#VR0F0" gives 0/15, 15/15 and 0/15.
TEST(Background, FromTheKeywordTextOrTheGroundRecord) {
  struct Case {
    const char* text;  // nullptr: no background keyword text
    bool groundRecord;
    // When not empty, the texture takes precedence over the record's colour and turns the line
    // into a BackgroundImage; quotes and backslashes in it come out escaped.
    const char* groundTexture;
    std::string expected;
  } cases[] = {
      {nullptr, false, "", colourLine("0.000000 0.000000 1.000000")},
      {nullptr, true, "sky.jpg", "DEF BackgroundImage Info { string \"sky.jpg\" }\r\n"},
      {nullptr, true, "", colourLine("0.250000 0.500000 0.750000")},
      {nullptr, true, "a\"b\\", "DEF BackgroundImage Info { string \"a\\\"b\\\\\" }\r\n"},
      {"vrml:background=#VR0F0", false, "", colourLine("0.000000 1.000000 0.000000")},
      {"VRML:BACKGxxxxxxsea", false, "", colourLine("0.300000 0.600000 0.900000")},
      {"vrml:background=B_GROUND", true, "", colourLine("0.250000 0.500000 0.750000")},
      // An argument too short is empty, and matches nothing.
      {"vrml:backg", true, "", colourLine("0.000000 0.000000 1.000000")},
  };
  for (const Case& c : cases) {
    auto run = freshRun();
    if (c.groundRecord)
      addConfigRecord(*run, "B_GROUND", 0.25f, 0.5f, 0.75f, 0.0f, 0.0f, c.groundTexture);
    // Present in every case, so the rows that do not name "sea" also show that an unrelated record
    // is never picked up.
    addConfigRecord(*run, "sea", 0.3f, 0.6f, 0.9f);
    run->drawing.current.colour = 4;
    if (c.text != nullptr) run->drawing.keywords.background = addText(*run, 'w', 0, 0, c.text);
    addBackground(*run);
    EXPECT_EQ(outputOf(*run), c.expected) << (c.text ? c.text : "none");
    // The count rises even without a keyword text, because the default background is written and
    // counted too.
    EXPECT_EQ(run->drawing.stats.keywordUses, 1);
    EXPECT_FALSE(run->scene.materialSent);
  }
}

// A two-byte Shift_JIS name under /J suppresses the line altogether; there is no fallback to the
// default blue.
TEST(Background, NoSjisDropsAShiftJISNameWithoutCounting) {
  auto run = freshRun();
  applyOption(*run, "/J");
  run->drawing.keywords.background = addText(*run, 'w', 0, 0, "vrml:background=\x8b\xf3");
  addBackground(*run);
  EXPECT_EQ(outputOf(*run), "");
  EXPECT_EQ(run->drawing.stats.keywordUses, 0);

  // The option alone does not silence the background: with no keyword text the default is still
  // written.
  auto plain = freshRun();
  applyOption(*plain, "/J");
  addBackground(*plain);
  EXPECT_EQ(outputOf(*plain), colourLine("0.000000 0.000000 1.000000"));
}

// The text's own place gives x and y, its first number the height and its second the view angle,
// with 0 and 0.8 standing in for numbers that are not read. The numbers may touch the keyword, but
// in "vrml:persp 3 1" the extra p stops the reading, so both defaults apply. A y after both
// numbers adds the quarter turn about the x axis, which swings the view from -z to +y.
TEST(Camera, HeightViewAngleAndOrientationFromTheKeywordText) {
  struct Case {
    const char* text;
    bool leftHanded;
    std::string expected;
  } cases[] = {
      {"vrml:pers 1.6 0.6 y", false,
       "\tposition 2.500000 -1.250000 1.600000\r\n\torientation 1 0 0 1.5708\r\n"
       "\theightAngle 0.600000\r\n"},
      {"VRML:PERS 1.6 0.6 Y", true,
       "\tposition 2.500000 -1.250000 -1.600000\r\n\torientation 1 0 0 1.5708\r\n"
       "\theightAngle 0.600000\r\n"},
      {"vrml:pers1.6 0.6y", false,
       "\tposition 2.500000 -1.250000 1.600000\r\n\torientation 1 0 0 1.5708\r\n"
       "\theightAngle 0.600000\r\n"},
      {"vrml:pers 1.6 0.6", false,
       "\tposition 2.500000 -1.250000 1.600000\r\n\theightAngle 0.600000\r\n"},
      {"vrml:pers 1.6 0.6 x", false,
       "\tposition 2.500000 -1.250000 1.600000\r\n\theightAngle 0.600000\r\n"},
      {"vrml:pers 1.6", false,
       "\tposition 2.500000 -1.250000 1.600000\r\n\theightAngle 0.800000\r\n"},
      // The letter stands where the view angle should: neither is read.
      {"vrml:pers 1.6 y", false,
       "\tposition 2.500000 -1.250000 1.600000\r\n\theightAngle 0.800000\r\n"},
      {"vrml:pers", false, "\tposition 2.500000 -1.250000 0.000000\r\n\theightAngle 0.800000\r\n"},
      {"vrml:persp 3 1", false,
       "\tposition 2.500000 -1.250000 0.000000\r\n\theightAngle 0.800000\r\n"},
  };
  for (const Case& c : cases) {
    auto run = freshRun();
    // /L negates the height only: 1.6 becomes -1.6, while x, y and the orientation stay as they
    // are.
    if (c.leftHanded) applyOption(*run, "/L");
    run->drawing.keywords.camera = addText(*run, 'w', 2.5f, -1.25f, c.text);
    addCamera(*run);
    EXPECT_EQ(outputOf(*run), "PerspectiveCamera {\r\n" + c.expected + "\t}\r\n") << c.text;
    EXPECT_EQ(run->drawing.stats.keywordUses, 1);
  }
  // Unlike the background, a camera has no default: without a keyword text nothing is written or
  // counted.
  auto none = freshRun();
  addCamera(*none);
  EXPECT_EQ(outputOf(*none), "");
  EXPECT_EQ(none->drawing.stats.keywordUses, 0);
}

// A keyword text overrides the B_LIGHT record even when its argument matches nothing: "none"
// yields the default blue, not the record's 0.2 0.3 0.4.
TEST(AmbientColour, FromTheKeywordTextOrTheLightRecord) {
  struct Case {
    const char* text;
    bool lightRecord;
    float rgb[3];
    // True as soon as a text or the record exists, so the default blue appears with the flag both
    // off and on.
    bool on;
  } cases[] = {
      {nullptr, false, {0, 0, 1}, false},
      {nullptr, true, {0.2f, 0.3f, 0.4f}, true},
      {"vrml:backlight=#vr888", false, {f32(8 / 15.0), f32(8 / 15.0), f32(8 / 15.0)}, true},
      {"vrml:backlight=dim", true, {0.1f, 0.1f, 0.1f}, true},
      {"vrml:backlight=none", true, {0, 0, 1}, true},
      {"vrml:backl", false, {0, 0, 1}, true},
  };
  for (const Case& c : cases) {
    auto run = freshRun();
    addConfigRecord(*run, "dim", 0.1f, 0.1f, 0.1f);
    if (c.lightRecord) addConfigRecord(*run, "B_LIGHT", 0.2f, 0.3f, 0.4f);
    if (c.text != nullptr) run->drawing.keywords.ambient = addText(*run, 'w', 0, 0, c.text);
    addAmbient(*run);
    SCOPED_TRACE(c.text ? c.text : "none");
    EXPECT_EQ(run->writer.ambient[0], c.rgb[0]);
    EXPECT_EQ(run->writer.ambient[1], c.rgb[1]);
    EXPECT_EQ(run->writer.ambient[2], c.rgb[2]);
    EXPECT_EQ(run->writer.ambientOn, c.on);
    // The ambient colour is only stored in the writer at this point; no scene text comes of it
    // yet.
    EXPECT_EQ(outputOf(*run), "");
  }
}

// The light stands at the first point and aims at the second. Differing radii make a spot, whose
// cut-off angle is the arctangent of the top radius over the distance: atan(1/3) = 0.321751 and
// atan(5/5) = 0.785398. Its direction is the difference divided by m, so (3, 4, 0) over 40 gives
// 0.075 0.1 0. Equal radii make a directional light, which keeps the difference unscaled.
TEST(Light, PointSpotAndDirectionalLights) {
  struct Case {
    float p[6], radius, topRadius;
    std::string expected;
  } cases[] = {
      // Coinciding points: a point light, whatever the radii.
      {{1, 2, 3, 1, 2, 3},
       0.2f,
       1.0f,
       "\tPointLight {\r\n\t\ton\tTRUE\r\n\t\tintensity 0.750000\r\n"
       "\t\tlocation 1.000000 2.000000 3.000000\r\n"
       "\t\tcolor 1.000000 1.000000 0.000000\r\n\t\t}\r\n"},
      {{0, 0, 3, 0, 0, 0},
       0.2f,
       1.0f,
       "\tSpotLight {\r\n\t\ton\tTRUE\r\n\t\tintensity 0.750000\r\n"
       "\t\tcolor 1.000000 1.000000 0.000000\r\n"
       "\t\tdirection 0.000000 0.000000 -0.100000\r\n"
       "\t\tlocation 0.000000 0.000000 3.000000\r\n"
       "\t\tdropOffRate 0 \r\n\t\tcutOffAngle 0.321751 \r\n\t\t}\r\n"},
      // m is 10 times the largest difference, 40 here; the distance is 5.
      {{1, 1, 4, 4, 5, 4},
       1.0f,
       5.0f,
       "\tSpotLight {\r\n\t\ton\tTRUE\r\n\t\tintensity 0.750000\r\n"
       "\t\tcolor 1.000000 1.000000 0.000000\r\n"
       "\t\tdirection 0.075000 0.100000 0.000000\r\n"
       "\t\tlocation 1.000000 1.000000 4.000000\r\n"
       "\t\tdropOffRate 0 \r\n\t\tcutOffAngle 0.785398 \r\n\t\t}\r\n"},
      {{0, 0, 3, 0, 0, 0},
       1.0f,
       1.0f,
       "\tDirectionalLight {\r\n\t\ton\tTRUE\r\n\t\tintensity 0.750000\r\n"
       "\t\tcolor 1.000000 1.000000 0.000000\r\n"
       "\t\tdirection 0.000000 0.000000 -3.000000\r\n\t\t}\r\n"},
  };
  for (const Case& c : cases) {
    auto run = freshRun();
    run->drawing.current.colour = 6;
    // No record called "lamp" exists here, so the colour has to come from the current colour, 6.
    strcpy(run->drawing.layers[0][0].name, "lamp");
    addLight(*run, c.p[0], c.p[1], c.p[2], c.p[3], c.p[4], c.p[5], c.radius, c.topRadius, true);
    EXPECT_EQ(outputOf(*run), "#\tLight for All Group\r\n" + c.expected);
    EXPECT_EQ(run->drawing.stats.lights, 1);
  }
}

// The group is printed as a hex digit, 10 as A, and the digits 0, 0, F after "#VR" give the colour
// 0 0 1.
TEST(Light, GroupLightTakesTheColourCodeOfItsLayer) {
  auto run = freshRun();
  run->drawing.current.group = 10;
  run->drawing.current.layer = 4;
  run->drawing.current.colour = 2;
  strcpy(run->drawing.layers[10][4].name, "#VR00F30");
  addLight(*run, 0, 0, 3, 0, 0, 0, 1.0f, 1.0f);
  // Equal radii would make this a directional light, but coinciding points are decided first and
  // give a point light.
  addLight(*run, 1, 1, 1, 1, 1, 1, 1.0f, 1.0f);
  EXPECT_EQ(outputOf(*run),
            "#\tLight for Group A\r\n"
            "\tDirectionalLight {\r\n\t\ton\tTRUE\r\n\t\tintensity 0.250000\r\n"
            "\t\tcolor 0.000000 0.000000 1.000000\r\n"
            "\t\tdirection 0.000000 0.000000 -3.000000\r\n\t\t}\r\n"
            "#\tLight for Group A\r\n"
            "\tPointLight {\r\n\t\ton\tTRUE\r\n\t\tintensity 0.250000\r\n"
            "\t\tlocation 1.000000 1.000000 1.000000\r\n"
            "\t\tcolor 0.000000 0.000000 1.000000\r\n\t\t}\r\n");
  EXPECT_EQ(run->drawing.stats.lights, 2);
  // The layer name itself is not folded.
  EXPECT_STREQ(run->drawing.layers[10][4].name, "#VR00F30");
}

// The record's fourth value, 0.9, replaces the intensity of 0.25 that a group light has without a
// record.
TEST(Light, RecordOfTheLayerNameGivesColourAndIntensity) {
  auto run = freshRun();
  addConfigRecord(*run, "lamp", 1.0f, 0.5f, 0.25f, 0.9f);
  strcpy(run->drawing.layers[0][0].name, "lamp");
  addLight(*run, 0, 0, 3, 0, 0, 0, 1.0f, 1.0f);
  EXPECT_EQ(outputOf(*run),
            "#\tLight for Group 0\r\n"
            "\tDirectionalLight {\r\n\t\ton\tTRUE\r\n\t\tintensity 0.900000\r\n"
            "\t\tcolor 1.000000 0.500000 0.250000\r\n"
            "\t\tdirection 0.000000 0.000000 -3.000000\r\n\t\t}\r\n");
  // The light's lookup leaves the material of the shapes alone.
  EXPECT_FALSE(run->scene.materialSent);
}
