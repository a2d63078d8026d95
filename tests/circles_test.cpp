// Circle shapes: what a circle's height text makes of it (light, sphere,
// cylinder, cone or faceted solid), the reading of its values and the step rules.
#include <gtest/gtest.h>

#include <string>

#include "fixture.h"

namespace {

// Adds a circle record as the reader would store it, with the current attributes.
CircleRecord& addCircle(Run& run, float x, float y, float r, float start = 0, float end = 0,
                        float flattening = 1, float rotation = 0) {
  DrawingStore& d = run.drawing;
  CircleRecord& c = d.circles.record[d.circles.count++];
  c = CircleRecord{x,
                   y,
                   r,
                   start,
                   end,
                   flattening,
                   rotation,
                   static_cast<uint8_t>(d.current.group),
                   static_cast<uint8_t>(d.current.layer),
                   static_cast<uint8_t>(d.current.lineType),
                   static_cast<uint8_t>(d.current.colour)};
  return c;
}

// One circle of radius 1 at (2, 3), with its height text when one is given, built in the second
// pass.
RunPtr buildOne(const char* heights, int lineType, float start = 0, float end = 0,
                float flattening = 1, LayerMode layerMode = Off, Recording* recording = nullptr) {
  auto run = freshRun();
  if (recording != nullptr) listen(*run, *recording);
  fillSignatureWeights(run->drawing);
  run->drawing.current.lineType = lineType;
  addCircle(*run, 2, 3, 1, start, end, flattening);
  if (heights != nullptr) addText(*run, '2', 2, 3, heights);
  buildCircleShapes(*run, LayerPass{false, layerMode});
  return run;
}

}  // namespace

TEST(CircleShapes, HeightValuesGiveTheSolidItsHeightsAndStep) {
  struct Case {
    const char* text;
    float level;
    int lines;  // wire frame: bottom, top and vertical edge per segment
    float bottom, top;
  };
  const Case cases[] = {
      {"1,2", 0, 36, 1, 2.000025f},
      {"1,2", 10, 36, 11, 12.000025f},
      {"1.5", 0, 36, 1.5f, 1.500025f},
      // Without a first number nothing is read; the lookup's top is raised a second time.
      {",3", 0, 36, 0, 3.00005f},
      {" 0 ,\t3 ,\v12", 0, 90, 0, 3.000025f},
      {"0\r,3\f,12", 0, 90, 0, 3.000025f},
      {"0,3,abc,5", 0, 36, 0, 3.000025f},
      {"0,3 x,12", 0, 36, 0, 3.000025f},
      // Steps: too small is 30; 100 is 90; 3.6 and 2 are 3; 3.7 stays (98 segments).
      {"0,3,1", 0, 36, 0, 3.000025f},
      {"0,3,-5", 0, 36, 0, 3.000025f},
      {"0,3,100", 0, 12, 0, 3.000025f},
      {"0,3,200", 0, 12, 0, 3.000025f},
      {"0,3,3.6", 0, 360, 0, 3.000025f},
      {"0,3,2", 0, 360, 0, 3.000025f},
      {"0,3,3.7", 0, 294, 0, 3.000025f},
      // A top radius below 0.001 is none: no top edges. -1 is the bottom radius.
      {"0,3,30,0,0,0.0005", 0, 24, 0, 3.000025f},
      {"0,3,30,0,0,-1,-1", 0, 36, 0, 3.000025f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    auto run = freshRun();
    run->drawing.groups[0].level = c.level;
    run->drawing.current.lineType = 2;
    addCircle(*run, 2, 3, 1);
    addText(*run, '2', 2, 3, c.text);
    buildCircleShapes(*run);
    const LineTable& l = run->drawing.lines;
    ASSERT_EQ(l.count, c.lines);
    // The last line is the vertical edge of the last segment.
    EXPECT_EQ(l.z1[l.count - 1], c.bottom);
    EXPECT_EQ(l.z2[l.count - 1], c.top);
    EXPECT_EQ(l.lineType[0], 2);
  }
}

TEST(CircleShapes, PrimitiveOrSolidByLineTypeAnglesOffsetAndLayerMode) {
  struct Case {
    const char* text;  // nullptr: no height text
    int lineType;
    float start, end, flattening;
    LayerMode layerMode;
    int lines, registered;  // 0 lines: a sphere, cylinder or cone
  };
  const Case cases[] = {
      {nullptr, 1, 0, 0, 1, Off, 0, 0},
      {nullptr, 1, 90, 90, 1, Off, 0, 0},  // equal angles are a full circle
      {nullptr, 2, 0, 0, 1, Off, 12, 0},
      {nullptr, 1, 0, 45, 1, Off, 2, 0},
      {nullptr, 1, 180, 0, 1, Off, 6, 0},
      {nullptr, 1, 0, 0, 1, Projected, 12, 0},
      {"0,3,30,1,0", 1, 0, 0, 1, Off, 24, 0},
      {"0,3,12", 1, 0, 0, 1, Off, 60, 30},
      {"0,3,30,0,0,2,2", 1, 0, 0, 1, Off, 24, 0},
      {"0,3,30,0,0,2,2", 2, 0, 0, 1, Off, 36, 0},
      {"0,3,30,0,0,0,0", 1, 0, 0, 1, Off, 0, 0},
      {"0,3,360", 1, 0, 0, 0.5f, Off, 0, 0},
      // A turned slope layer: a round cylinder becomes a solid, an ellipse and a sphere stay.
      {"0,3v", 1, 0, 0, 1, Projected, 24, 12},
      {"0,3v", 1, 0, 0, 0.5f, Projected, 0, 0},
      {"0,3,30,0,0,0,0v", 1, 0, 0, 1, Projected, 12, 0},
      {"0,3,360v", 1, 0, 0, 1, Projected, 0, 0},
      {"0,3,360", 1, 0, 0, 1, Projected, 24, 12},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.text ? c.text : "-") << " type " << c.lineType << " "
                                    << c.start << ".." << c.end << " mode " << c.layerMode);
    auto run = buildOne(c.text, c.lineType, c.start, c.end, c.flattening, c.layerMode);
    EXPECT_EQ(run->drawing.lines.count, c.lines);
    EXPECT_EQ(run->drawing.stats.registeredFaces, c.registered);
  }
}

TEST(CircleShapes, ShapeAnglesOfCylinderAndSphere) {
  Recording cylinder, sphere;
  buildOne(nullptr, 1, 0, 0, 1, Off, &cylinder);
  ASSERT_EQ(cylinder.primitives.size(), 1u);
  EXPECT_EQ(cylinder.primitives[0].kind, CylinderPrimitive);
  EXPECT_EQ(cylinder.primitives[0].turn, 0.0f);
  EXPECT_EQ(cylinder.primitives[0].tilt, f32(1.570796));
  // float(1.570796) lowered by 1.570796 is not quite 0.
  buildOne("0,3,360", 1, 0, 0, 1, Off, &sphere);
  ASSERT_EQ(sphere.primitives.size(), 1u);
  EXPECT_EQ(sphere.primitives[0].kind, SpherePrimitive);
  EXPECT_EQ(sphere.primitives[0].turn, 0.0f);
  EXPECT_FLOAT_EQ(sphere.primitives[0].tilt, 1.2878418e-08f);
}

TEST(CircleShapes, ColourAndPlacementAngleAreSetForEveryCircle) {
  auto run = freshRun();
  applyOption(*run, "/C154321");
  run->drawing.current.lineType = 2;
  run->drawing.current.colour = 3;
  addCircle(*run, 0, 0, 1, 0, 0, 1, 90);
  // A light circle beside it shows the colour taken.
  addCircle(*run, 9, 9, 1);
  addText(*run, '2', 9, 9, "0,3,500");
  Recording recording;
  listen(*run, recording);
  buildCircleShapes(*run, LayerPass{true, Off});
  EXPECT_EQ(run->drawing.lines.count, 0);  // the first pass builds no shapes
  EXPECT_EQ(recording.lights.size(), 0u);  // a step above 400 lights its group only

  buildCircleShapes(*run);
  ASSERT_EQ(recording.lights.size(), 1u);
  // Colour 3 is mapped to 4, and colour 4 is green.
  EXPECT_EQ(recording.lights[0].red, 0.0f);
  EXPECT_EQ(recording.lights[0].green, 1.0f);
  EXPECT_EQ(recording.lights[0].blue, 0.0f);
  run->drawing.lines.count = 0;

  buildCircleShapes(*run);
  ASSERT_EQ(run->drawing.lines.count, 12);
  // Lines keep the drawing colour; the outline is turned by the placement angle.
  EXPECT_EQ(run->drawing.lines.colour[0], 3);
  EXPECT_NEAR(run->drawing.lines.x1[0], 0.0, 1e-5);
  EXPECT_NEAR(run->drawing.lines.y1[0], 1.0, 1e-5);
}

TEST(CircleShapes, OnlyCirclesOfTheCurrentGroupAndLayerAreBuilt) {
  auto run = freshRun();
  run->drawing.current.lineType = 2;
  run->drawing.current.layer = 1;
  addCircle(*run, 0, 0, 1);
  run->drawing.current.layer = 0;
  run->drawing.current.group = 1;
  addCircle(*run, 0, 0, 1);
  run->drawing.current.group = 0;
  addCircle(*run, 0, 0, 1, 0, 45);
  buildCircleShapes(*run);
  EXPECT_EQ(run->drawing.lines.count, 2);
}

TEST(CircleShapes, LayerModeStartsAgainFromProjectedForEachCircle) {
  auto run = freshRun();
  fillSignatureWeights(run->drawing);
  // Two round solid circles in a framed layer; only the first has a height text ending in v.
  addCircle(*run, 0, 0, 1);
  addText(*run, '2', 0, 0, "0,3v");
  addCircle(*run, 5, 0, 1);
  EXPECT_EQ(buildCircleShapes(*run, LayerPass{false, Projected}).mode, Projected);
  // The first is a solid of 12 faces; the second, in mode 1, an outline.
  EXPECT_EQ(run->drawing.lines.count, 24 + 12);
}

namespace {

// One circle with its height text at (x, y), built in one pass; the writers'
// output without a material block. The pass ends with the layer mode as the
// circle pass leaves it.
std::string writtenBy(Run& run, LayerPass& pass) {
  clearOutput(run);
  keepMaterial(run);
  pass = buildCircleShapes(run, pass);
  return outputOf(run);
}
// The same in a plan layer.
std::string writtenBy(Run& run, bool firstPass) {
  LayerPass pass{firstPass, Off};
  return writtenBy(run, pass);
}

RunPtr runWith(const char* heights, float x, float y, float r, float start = 0, float end = 0,
               float flattening = 1, const char* option = nullptr) {
  auto run = freshRun();
  if (option != nullptr) applyOption(*run, option);
  addCircle(*run, x, y, r, start, end, flattening);
  if (heights != nullptr) addText(*run, '2', x, y, heights);
  return run;
}

}  // namespace

TEST(CircleShapes, FullSolidCircleWithoutHeightTextIsAThinDisc) {
  auto run = runWith(nullptr, 2, 3, 1);
  EXPECT_EQ(writtenBy(*run, true), "");
  EXPECT_EQ(writtenBy(*run, false),
            crlf("\tSwitch { DEF CYL0 Separator {\n"
                 "\t\t\tRotation { rotation 1 0 0 1.570796 }\n"
                 "\t\tCylinder {\n\t\t\tparts ALL \n\t\t\tradius 1.000000 \n"
                 "\t\t\theight 0.002000 \n\t\t\t} } }\n"
                 "\tTransformSeparator {\n\t\tTransform {\n"
                 "\t\t\trotation\t0.000000 0.000000 1.000000 0.000000\n"
                 "\t\t\ttranslation\t2.000000 3.000000 0.001000\n"
                 "\t\t\tscaleFactor 1.000000 1.000000 1.000000\n"
                 "\t\t\t}\n\t\tUSE CYL0 \n\t\t}\n"));
}

TEST(CircleShapes, LeftHandedDiscHangsBelowAndIsTurnedOver) {
  auto run = runWith(nullptr, 2, 3, 1, 0, 0, 1, "/L");
  std::string out = writtenBy(*run, false);
  EXPECT_NE(out.find(crlf("\t\t\tRotation { rotation 1 0 0 1.570796 }\n"
                          "\t\t\tRotation { rotation 1 0 0 3.141592 }\n")),
            std::string::npos);
  EXPECT_NE(out.find(crlf("\t\t\theight 0.002000 \n")), std::string::npos);
  EXPECT_NE(out.find(crlf("\t\t\ttranslation\t2.000000 3.000000 -0.001000\n")), std::string::npos);
}

TEST(CircleShapes, EllipsoidFromZeroToThreeKeepsItsTiltRotation) {
  auto run = runWith("0,3,360", 2, 3, 1, 0, 0, 0.5f);
  EXPECT_EQ(writtenBy(*run, false), crlf("\tSwitch { DEF SPH0 Separator {\n"
                                         "\t\t\tRotation { rotation 1 0 0 0.000000 }\n"
                                         "\t\tSphere {\n\t\t\tradius 1.000000\n\t\t} } }\n"
                                         "\tTransformSeparator {\n\t\tTransform {\n"
                                         "\t\t\trotation\t0.000000 0.000000 1.000000 0.000000\n"
                                         "\t\t\ttranslation\t2.000000 3.000000 1.500013\n"
                                         "\t\t\tscaleFactor 1.000000 0.500000 1.500013\n"
                                         "\t\t\t}\n\t\tUSE SPH0 \n\t\t}\n"));
}

TEST(CircleShapes, CylinderAndConeFromZeroToThree) {
  auto cylinder = runWith("0,3", 2, 3, 1);
  std::string out = writtenBy(*cylinder, false);
  EXPECT_NE(out.find(crlf("\t\tCylinder {\n\t\t\tparts ALL \n\t\t\tradius 1.000000 \n"
                          "\t\t\theight 3.000025 \n")),
            std::string::npos);
  EXPECT_NE(out.find(crlf("\t\t\ttranslation\t2.000000 3.000000 1.500013\n")), std::string::npos);

  // The apex is at the top: no half-turn.
  auto cone = runWith("0,3,30,0,0,0,0", 2, 3, 1);
  out = writtenBy(*cone, false);
  EXPECT_NE(out.find(crlf("\t\tCone {\n\t\t\tparts ALL \n\t\t\tbottomRadius 1.000000 \n"
                          "\t\t\theight 3.000025 \n")),
            std::string::npos);
  EXPECT_EQ(out.find("3.141592"), std::string::npos);
  EXPECT_EQ(cone->drawing.lines.count, 0);
}

TEST(CircleShapes, LightsOfTheSceneInTheFirstPassAndOfTheGroupInTheSecond) {
  const std::string point =
      "\tPointLight {\n\t\ton\tTRUE\n\t\tintensity 0.750000\n"
      "\t\tlocation 1.000000 1.000000 2.000000\n"
      "\t\tcolor 0.000000 0.000000 1.000000\n\t\t}\n";
  const std::string scene = "#\tLight for All Group\n", group = "#\tLight for Group 0\n";
  struct Case {
    const char* text;
    float x, y, r, start, end;
    const char* option;
    std::string firstPass, secondPass;
  };
  const Case cases[] = {
      // Step 400 does not raise the top: the two points coincide.
      {"2,2,400", 1, 1, 0.5f, 0, 0, nullptr, scene + point, ""},
      {"2,2,500", 1, 1, 0.5f, 0, 0, nullptr, "", group + point},
      {"2,2,400", 1, 1, 0.5f, 180, 0, nullptr, scene + point, ""},
      {"2,2,400", 1, 1, 0.5f, 180, 360, nullptr, scene + point, ""},
      {"2,2,500", 1, 1, 0.5f, 0, 0, "/L", "",
       group + "\tPointLight {\n\t\ton\tTRUE\n\t\tintensity 0.750000\n"
               "\t\tlocation 1.000000 1.000000 -2.000000\n"
               "\t\tcolor 0.000000 0.000000 1.000000\n\t\t}\n"},
      // Below step 400 the top is 2.5e-05 higher, so the light shines upwards.
      {"2,2,380", 1, 1, 0.5f, 0, 0, nullptr,
       scene + "\tDirectionalLight {\n\t\ton\tTRUE\n\t\tintensity 0.750000\n"
               "\t\tcolor 0.000000 0.000000 1.000000\n"
               "\t\tdirection 0.000000 0.000000 0.000025\n\t\t}\n",
       ""},
      // Aimed by dx and dy; equal radii.
      {"2,2,500,1,-1", 1, 1, 0.5f, 0, 0, nullptr, "",
       group + "\tDirectionalLight {\n\t\ton\tTRUE\n\t\tintensity 0.750000\n"
               "\t\tcolor 0.000000 0.000000 1.000000\n"
               "\t\tdirection 1.000000 -1.000000 0.000000\n\t\t}\n"},
      // From 3 down to 0, radius 0.2 and top radius 1.
      {"3,0,500,0,0,1", 0, 0, 0.2f, 0, 0, nullptr, "",
       group + "\tSpotLight {\n\t\ton\tTRUE\n\t\tintensity 0.750000\n"
               "\t\tcolor 0.000000 0.000000 1.000000\n"
               "\t\tdirection 0.000000 0.000000 -0.100000\n"
               "\t\tlocation 0.000000 0.000000 3.000000\n"
               "\t\tdropOffRate 0 \n\t\tcutOffAngle 0.321751 \n\t\t}\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << c.text << " " << c.start << ".." << c.end << " " << (c.option ? c.option : ""));
    auto run = runWith(c.text, c.x, c.y, c.r, c.start, c.end, 1, c.option);
    EXPECT_EQ(writtenBy(*run, true), crlf(c.firstPass));
    EXPECT_EQ(writtenBy(*run, false), crlf(c.secondPass));
    EXPECT_EQ(run->drawing.stats.lights, 1);
    EXPECT_EQ(run->drawing.lines.count, 0);
  }
}

TEST(CircleShapes, ArcWithALightStepIsAnOutline) {
  auto run = runWith("2,2,400", 1, 1, 0.5f, 0, 45);
  EXPECT_EQ(writtenBy(*run, true), "");
  EXPECT_EQ(writtenBy(*run, false), "");
  EXPECT_EQ(run->drawing.stats.lights, 0);
  ASSERT_EQ(run->drawing.lines.count, 2);
  EXPECT_EQ(run->drawing.lines.z1[0], 2.0f);
}

namespace {

// An elevation layer: anchor (10, 20), origin (1, 1), direction a quarter turn
// (along +y, depth towards +x), no slope line; its second pass.
LayerPass frameLayer(Run& run) {
  run.frame = LayerFrame{10, 20, 1, 1, f32(1.570796), 1, 0, f32(1.570796), 1, 0, 0};
  return LayerPass{false, Projected};
}

}  // namespace

TEST(CircleShapes, FramedEllipseCylinderFollowsTheFrameDepth) {
  auto run = runWith("0,3v", 2, 3, 1, 0, 0, 0.5f);
  LayerPass pass = frameLayer(*run);
  // Turned by the plan angle, tilted by 3.141592 - (1.570796 - slope angle 1.570796).
  // Centre (2, 3) at depth 1.5000125: 2 - 1 along the direction, the depth in front, height 3 - 1.
  EXPECT_EQ(writtenBy(*run, pass), crlf("\tSwitch { DEF CYL0 Separator {\n"
                                        "\t\t\tRotation { rotation 0 0 1 1.570796 }\n"
                                        "\t\t\tRotation { rotation 1 0 0 3.141592 }\n"
                                        "\t\tCylinder {\n\t\t\tparts ALL \n\t\t\tradius 1.000000 \n"
                                        "\t\t\theight 3.000025 \n\t\t\t} } }\n"
                                        "\tTransformSeparator {\n\t\tTransform {\n"
                                        "\t\t\trotation\t0.000000 0.000000 1.000000 0.000000\n"
                                        "\t\t\ttranslation\t11.500012 21.000000 2.000000\n"
                                        "\t\t\tscaleFactor 1.000000 0.500000 1.000000\n"
                                        "\t\t\t}\n\t\tUSE CYL0 \n\t\t}\n"));
  EXPECT_EQ(pass.mode, Rotated);
}

TEST(CircleShapes, FramedLightIsMirroredBeforeItIsPlaced) {
  const struct {
    const char* option;
    const char* location;
  } cases[] = {
      {nullptr, "\t\tlocation 12.000000 21.000000 2.000000\r\n"},
      // Left-handed: the depth changes sides, the height stays.
      {"/L", "\t\tlocation 8.000000 21.000000 2.000000\r\n"},
  };
  for (const auto& c : cases) {
    auto run = runWith("2,2,500", 2, 3, 0.5f, 0, 0, 1, c.option);
    LayerPass pass = frameLayer(*run);
    std::string out = writtenBy(*run, pass);
    EXPECT_NE(out.find(c.location), std::string::npos) << out;
  }
}

TEST(CircleShapes, FramedOutlineIsPlacedThenMirrored) {
  auto run = runWith(nullptr, 2, 3, 1, 0, 0, 1, "/L");
  run->drawing.current.lineType = 2;
  run->drawing.circles.record[0].lineType = 2;
  LayerPass pass = frameLayer(*run);
  writtenBy(*run, pass);
  const LineTable& l = run->drawing.lines;
  ASSERT_EQ(l.count, 12);
  // (3, 3) at depth 0: the anchor, 2 along the direction, height 3 - 1, mirrored.
  EXPECT_EQ(l.x1[0], 10.0f);
  EXPECT_EQ(l.y1[0], 22.0f);
  EXPECT_EQ(l.z1[0], -2.0f);
}
