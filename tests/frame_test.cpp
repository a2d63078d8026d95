// The layer frame: which layers are stood up or tilted, the frame's anchor,
// origin, plan angle and slope, and where its points land in the plan.
#include <gtest/gtest.h>

#include <cmath>

#include "fixture.h"

namespace {

void placeCircle(Run& run, float x, float y, float radius, int lineType = 1) {
  CircleTable& c = run.drawing.circles;
  CircleRecord& r = c.record[c.count++];
  r = CircleRecord{x, y, radius, 0, 0, 1, 0, 0, 0, 0, 0};
  r.group = static_cast<uint8_t>(run.drawing.current.group);
  r.layer = static_cast<uint8_t>(run.drawing.current.layer);
  r.lineType = static_cast<uint8_t>(lineType);
}

void onLayer(Run& run, int group, int layer) {
  run.drawing.current.group = group;
  run.drawing.current.layer = layer;
}

struct Vec3 {
  float x, y, z;
};

Vec3 transformed(Run& run, LayerMode mode, Vec3 p) {
  frameTransform(run, mode, p.x, p.y, p.z);
  return p;
}

// Group 0, layer 1: an elevation with its anchor at (2, 3) and its direction
// line running from the anchor along +x; a wall line and a circle give the
// lower-left origin (1, 0.5). Layer 0 holds other lines far away.
RunPtr elevation() {
  auto run = freshRun();
  ::Run& r = *run;
  r.drawing.extents.tolerance = 0.00001f;
  addLine(r, -50, -50, -40, -50);
  onLayer(r, 0, 1);
  addPoint(r, 2, 3, 5);
  addLine(r, 2, 3, 6, 3, 9, 5);
  addLine(r, -100, -100, -90, -100, 9, 1);
  addLine(r, 1, 0.5f, 5, 2.5f);
  placeCircle(r, 3, 1, 0.25f);
  placeCircle(r, -20, -20, 1, 9);
  return run;
}

}  // namespace

TEST(LayerFrame, QuickExitLooksAtTheWholeDrawing) {
  struct Case {
    const char* name;
    int otherLines;    // solid lines in layer 0
    int otherCircles;  // circles in layer 0
    bool point;
    int expected;
  };
  const Case cases[] = {
      {"no point record", 2, 1, false, 0},
      {"one solid line, no circle", 1, 0, true, 0},
      {"one solid line and a circle elsewhere", 1, 1, true, 1},
      {"two solid lines elsewhere", 2, 0, true, 1},
  };
  for (const Case& c : cases) {
    auto run = freshRun();
    ::Run& r = *run;
    for (int i = 0; i < c.otherLines; ++i) addLine(r, 0, float(i), 1, float(i));
    for (int i = 0; i < c.otherCircles; ++i) placeCircle(r, 5, 5, 1);
    // Layer 1 holds only its frame: a point and construction lines.
    onLayer(r, 0, 1);
    if (c.point) addPoint(r, 0, 0, 5);
    addLine(r, 0, 0, 4, 0, 9, 5);
    addLine(r, 0, 0, 0, 4, 9, 5);
    addLine(r, 0, 0, 3, 3, 9, 6);
    EXPECT_EQ(setupLayerFrame(r), c.expected) << c.name;
  }
}

TEST(LayerFrame, NeedsAnAnchorAndADirectionLineOfItsOwnLayer) {
  struct Case {
    const char* name;
    int anchorNumber;       // point number of the layer's point
    int anchorLayer;        // layer of that point
    int directionColour;    // colour of the construction line
    int directionLineType;  // line type of that line
    int directionLayer;
    int expected;
  };
  const Case cases[] = {
      {"complete", 5, 1, 5, 9, 1, 1},
      {"only an origin point", 6, 1, 5, 9, 1, 0},
      {"anchor in another layer", 5, 2, 5, 9, 1, 0},
      {"slope line only", 5, 1, 6, 9, 1, 0},
      {"direction colour on a solid line", 5, 1, 5, 1, 1, 0},
      {"direction line in another layer", 5, 1, 5, 9, 2, 0},
  };
  for (const Case& c : cases) {
    auto run = freshRun();
    ::Run& r = *run;
    addLine(r, 0, 0, 1, 0);
    addLine(r, 0, 1, 1, 1);
    onLayer(r, 0, c.anchorLayer);
    addPoint(r, 0, 0, c.anchorNumber);
    onLayer(r, 0, c.directionLayer);
    addLine(r, 0, 0, 4, 0, c.directionLineType, c.directionColour);
    onLayer(r, 0, 1);
    EXPECT_EQ(setupLayerFrame(r), c.expected) << c.name;
  }
}

TEST(LayerFrame, DirectionColourIsTheColourAsRead) {
  auto run = elevation();
  applyOption(*run, "/C66666");  // maps colour 5 to 6
  EXPECT_EQ(setupLayerFrame(*run), 1);
  EXPECT_EQ(run->frame.slopeSin, 1.0f);  // no slope line found
}

TEST(LayerFrame, ElevationWithoutSlopeLine) {
  auto run = elevation();
  ::Run& r = *run;
  ASSERT_EQ(setupLayerFrame(r), 1);
  const LayerFrame& f = r.frame;
  EXPECT_EQ(f.anchorX, 2.0f);
  EXPECT_EQ(f.anchorY, 3.0f);
  // Lowest x of the wall line (1) and circle (3 - 0.25); lowest y of the
  // line (0.5) and circle (1 - 0.25); construction lines do not count.
  EXPECT_EQ(f.originX, 1.0f);
  EXPECT_EQ(f.originY, 0.5f);
  EXPECT_EQ(f.planAngle, 0.0f);
  EXPECT_EQ(f.planSin, 0.0f);
  EXPECT_EQ(f.planCos, 1.0f);
  EXPECT_EQ(f.slopeAngle, f32(1.570796));
  EXPECT_EQ(f.slopeSin, 1.0f);
  EXPECT_EQ(f.slopeCos, 0.0f);
  EXPECT_EQ(f.slopeOffset, 0.0f);

  // Both modes stand the drawing up: x along the direction from the anchor,
  // the third coordinate in front of the wall plane (clockwise side, -y here),
  // height y - 0.5.
  for (LayerMode mode : {Projected, Rotated}) {
    Vec3 p = transformed(r, mode, {5, 2.5f, 0.75f});
    EXPECT_EQ(p.x, 6.0f) << mode;
    EXPECT_EQ(p.y, 2.25f) << mode;
    EXPECT_EQ(p.z, 2.0f) << mode;
    p = transformed(r, mode, {1, 0.5f, 0});
    EXPECT_EQ(p.x, 2.0f) << mode;
    EXPECT_EQ(p.y, 3.0f) << mode;
    EXPECT_EQ(p.z, 0.0f) << mode;
  }
}

TEST(LayerFrame, ElevationAlongTheYAxis) {
  auto run = elevation();
  ::Run& r = *run;
  r.drawing.lines.x2[1] = 2;  // direction line (2, 3)-(2, 7)
  r.drawing.lines.y2[1] = 7;
  ASSERT_EQ(setupLayerFrame(r), 1);
  EXPECT_EQ(r.frame.planAngle, f32(M_PI / 2));
  EXPECT_EQ(r.frame.planSin, 1.0f);
  // Along +y from the anchor, depth on the clockwise side (+x).
  Vec3 p = transformed(r, Projected, {5, 2.5f, 0.75f});
  EXPECT_NEAR(p.x, 2.75, 1e-6);
  EXPECT_NEAR(p.y, 7.0, 1e-6);
  EXPECT_EQ(p.z, 2.0f);
}

TEST(LayerFrame, PlanAnglePointsAwayFromTheAnchor) {
  struct Case {
    const char* name;
    float x1, y1, x2, y2;  // direction line
    float anchorX;         // anchor at (anchorX, 3)
    float expected;
  };
  const float pi = f32(M_PI);
  const Case cases[] = {
      {"anchor at endpoint 1", 2, 3, 6, 3, 2, 0.0f},
      {"anchor at endpoint 2", 2, 3, 6, 3, 6, pi},
      {"line drawn towards the anchor", 6, 3, 2, 3, 2, 0.0f},
      {"anchor midway: from endpoint 2 to 1", 2, 3, 6, 3, 4, pi},
      {"zero length", 4, 3, 4, 3, 2, 0.0f},
  };
  for (const Case& c : cases) {
    auto run = elevation();
    ::Run& r = *run;
    LineTable& l = r.drawing.lines;
    l.x1[1] = c.x1;
    l.y1[1] = c.y1;
    l.x2[1] = c.x2;
    l.y2[1] = c.y2;
    r.drawing.points.record[0].x = c.anchorX;
    ASSERT_EQ(setupLayerFrame(r), 1) << c.name;
    EXPECT_EQ(r.frame.planAngle, c.expected) << c.name;
    EXPECT_EQ(r.frame.planCos, c.expected == 0.0f ? 1.0f : -1.0f) << c.name;
  }
}

TEST(LayerFrame, LastAnchorOriginAndDirectionLineWin) {
  auto run = elevation();
  ::Run& r = *run;
  onLayer(r, 0, 1);
  addPoint(r, 8, 9, 6);
  addPoint(r, 7, 7, 5);
  addPoint(r, 0, 0, 6);
  addLine(r, 7, 7, 7, 2, 9, 5);  // runs -y from the new anchor
  onLayer(r, 0, 2);
  addPoint(r, 50, 50, 5);
  addPoint(r, 50, 50, 6);
  addLine(r, 50, 50, 60, 50, 9, 5);
  onLayer(r, 0, 1);
  ASSERT_EQ(setupLayerFrame(r), 1);
  EXPECT_EQ(r.frame.anchorX, 7.0f);
  EXPECT_EQ(r.frame.anchorY, 7.0f);
  // The origin point wins over the lower-left corner.
  EXPECT_EQ(r.frame.originX, 0.0f);
  EXPECT_EQ(r.frame.originY, 0.0f);
  EXPECT_EQ(r.frame.planAngle, f32(-M_PI / 2));
}

TEST(LayerFrame, OriginStaysFarAwayWithoutElementsOfItsOwn) {
  auto run = freshRun();
  ::Run& r = *run;
  addLine(r, 0, 0, 1, 0);
  addLine(r, 0, 1, 1, 1);
  onLayer(r, 0, 1);
  addPoint(r, 0, 0, 5);
  addLine(r, 0, 0, 4, 0, 9, 5);
  ASSERT_EQ(setupLayerFrame(r), 1);
  EXPECT_EQ(r.frame.originX, f32(1e35));
  EXPECT_EQ(r.frame.originY, f32(1e35));
}

namespace {

// Slope layer: anchor and origin at (0, 0), direction +x, and a slope line
// rising 4 over 3 that crosses the origin's height at x = 4.
RunPtr slope(float x1, float y1, float x2, float y2) {
  auto run = freshRun();
  ::Run& r = *run;
  r.drawing.extents.tolerance = 0.00001f;
  addLine(r, 0, 0, 10, 0);
  addLine(r, 0, 0, 0, 10);
  addPoint(r, 0, 0, 5);
  addPoint(r, 0, 0, 6);
  addLine(r, 0, 0, 10, 0, 9, 5);
  addLine(r, x1, y1, x2, y2, 9, 6);
  return run;
}

}  // namespace

TEST(LayerFrame, SlopeLineDrawnEitherWay) {
  for (bool upwards : {true, false}) {
    auto run = upwards ? slope(4, 0, 7, 4) : slope(7, 4, 4, 0);
    ::Run& r = *run;
    ASSERT_EQ(setupLayerFrame(r), 1);
    EXPECT_EQ(r.frame.slopeAngle, f32(std::atan2(4.0, 3.0))) << upwards;
    EXPECT_EQ(r.frame.slopeOffset, 4.0f) << upwards;
    EXPECT_NEAR(r.frame.slopeSin, 0.8, 1e-7) << upwards;
    EXPECT_NEAR(r.frame.slopeCos, 0.6, 1e-7) << upwards;
  }
}

TEST(LayerFrame, SlopeTransforms) {
  auto run = slope(4, 0, 7, 4);
  ::Run& r = *run;
  ASSERT_EQ(setupLayerFrame(r), 1);
  // (5, 2) with depth 1: u = 5, y - oy = 2.
  // Projected: d = (1 + 0.6 * -2 / 0.8) - 4 = -4.5, h = 2.
  Vec3 p = transformed(r, Projected, {5, 2, 1});
  EXPECT_NEAR(p.x, 5.0, 1e-6);
  EXPECT_NEAR(p.y, 4.5, 1e-6);
  EXPECT_NEAR(p.z, 2.0, 1e-6);
  // Rotated: d = (0.8 * 1 + 0.6 * -2) - 4 = -4.4, h = 0.6 * 1 + 0.8 * 2 = 2.2.
  p = transformed(r, Rotated, {5, 2, 1});
  EXPECT_NEAR(p.x, 5.0, 1e-6);
  EXPECT_NEAR(p.y, 4.4, 1e-6);
  EXPECT_NEAR(p.z, 2.2, 1e-6);
}

TEST(LayerFrame, HorizontalSlopeLineLaysTheDrawingFlat) {
  // A drawing lying wholly at negative x and y has a negative tolerance, under
  // which even a sine of exactly 0 is not equal to 0.
  const struct {
    float tolerance;
    bool zeroLength;
  } cases[] = {{0.00001f, false}, {0.00001f, true}, {-0.5f, false}, {-0.5f, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << "tolerance " << c.tolerance << " zero length " << c.zeroLength);
    auto run = c.zeroLength ? slope(3, 2, 3, 2) : slope(9, 2, 3, 2);
    ::Run& r = *run;
    r.drawing.extents.tolerance = c.tolerance;
    ASSERT_EQ(setupLayerFrame(r), 1);
    EXPECT_EQ(r.frame.slopeAngle, 0.0f);
    EXPECT_EQ(r.frame.slopeOffset, 0.0f);
    EXPECT_EQ(r.frame.slopeSin, 0.0f);
    EXPECT_EQ(r.frame.slopeCos, 1.0f);
    // Rotated: d = -(y - oy) = -2, h = z: the plan point itself.
    Vec3 p = transformed(r, Rotated, {5, 2, 1});
    EXPECT_EQ(p.x, 5.0f);
    EXPECT_EQ(p.y, 2.0f);
    EXPECT_EQ(p.z, 1.0f);
    // Projected divides by 0.05 in place of the zero sine: d = 1 - 2 / 0.05 = -39.
    p = transformed(r, Projected, {5, 2, 1});
    EXPECT_EQ(p.x, 5.0f);
    EXPECT_EQ(p.y, 39.0f);
    EXPECT_EQ(p.z, 2.0f);
  }
}

TEST(LayerFrame, EveryLayerStartsFromTheDefaults) {
  auto run = slope(4, 0, 7, 4);
  ::Run& r = *run;
  ASSERT_EQ(setupLayerFrame(r), 1);
  onLayer(r, 0, 1);
  addPoint(r, 0, 0, 5);
  addLine(r, 0, 0, 0, 10, 9, 5);
  addLine(r, 0, 0, 4, 4);
  ASSERT_EQ(setupLayerFrame(r), 1);
  EXPECT_EQ(r.frame.planAngle, f32(M_PI / 2));
  EXPECT_EQ(r.frame.slopeAngle, f32(1.570796));
  EXPECT_EQ(r.frame.slopeSin, 1.0f);
  EXPECT_EQ(r.frame.slopeCos, 0.0f);
  EXPECT_EQ(r.frame.slopeOffset, 0.0f);
  // A layer without a frame resets the angles too.
  onLayer(r, 0, 3);
  EXPECT_EQ(setupLayerFrame(r), 0);
  EXPECT_EQ(r.frame.planAngle, 0.0f);
  EXPECT_EQ(r.frame.slopeSin, 1.0f);
}
