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
  c = CircleRecord{x, y, r, start, end, flattening, rotation,
                   static_cast<uint8_t>(d.current.group), static_cast<uint8_t>(d.current.layer),
                   static_cast<uint8_t>(d.current.lineType), static_cast<uint8_t>(d.current.colour)};
  return c;
}

// One circle of radius 1 at (2, 3), with its height text when one is given, built in the second pass.
std::unique_ptr<Run> buildOne(const char* heights, int lineType, float start = 0, float end = 0,
                              float flattening = 1, int layerMode = Off) {
  auto run = freshRun();
  fillSignatureWeights(run->drawing);
  run->drawing.current.lineType = lineType;
  addCircle(*run, 2, 3, 1, start, end, flattening);
  if (heights != nullptr) addText(*run, '2', 2, 3, heights);
  run->drawing.firstPass = false;
  run->drawing.layerMode = layerMode;
  buildCircleShapes(*run);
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
    run->drawing.firstPass = false;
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
    int layerMode;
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
  auto cylinder = buildOne(nullptr, 1);
  EXPECT_EQ(cylinder->angles.turn, 0.0f);
  EXPECT_EQ(cylinder->angles.tilt, f32(1.570796));
  // float(1.570796) lowered by 1.570796 is not quite 0.
  auto sphere = buildOne("0,3,360", 1);
  EXPECT_EQ(sphere->angles.turn, 0.0f);
  EXPECT_FLOAT_EQ(sphere->angles.tilt, 1.2878418e-08f);
}

TEST(CircleShapes, ColourAndPlacementAngleAreSetForEveryCircle) {
  auto run = freshRun();
  applyOption(*run, "/C154321");
  run->drawing.current.lineType = 2;
  run->drawing.current.colour = 3;
  addCircle(*run, 0, 0, 1, 0, 0, 1, 90);
  run->drawing.firstPass = true;
  buildCircleShapes(*run);
  EXPECT_EQ(run->drawing.current.colour, 4);
  EXPECT_EQ(run->angles.placement, f32(1.570796));
  EXPECT_EQ(run->drawing.lines.count, 0);  // the first pass builds no shapes

  run->drawing.firstPass = false;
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
  run->drawing.firstPass = false;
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
  run->drawing.firstPass = false;
  run->drawing.layerMode = Projected;
  buildCircleShapes(*run);
  EXPECT_EQ(run->drawing.layerMode, Projected);
  // The first is a solid of 12 faces; the second, in mode 1, an outline.
  EXPECT_EQ(run->drawing.lines.count, 24 + 12);
}
