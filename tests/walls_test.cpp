// Walls from lines: lines lifted to their heights, top edges, verticals and
// wall faces, framed layers, and appending to a full LineTable.
#include <gtest/gtest.h>

#include "fixture.h"

namespace {

struct Line3 {
  float x1, y1, z1, x2, y2, z2;
  int lineType, colour;
};

void expectLine(::Run& run, int i, const Line3& e, double near = 0.0) {
  const LineTable& l = run.drawing.lines;
  const float got[6] = {l.x1[i], l.y1[i], l.z1[i], l.x2[i], l.y2[i], l.z2[i]};
  const float want[6] = {e.x1, e.y1, e.z1, e.x2, e.y2, e.z2};
  for (int k = 0; k < 6; ++k) {
    if (near == 0.0)
      EXPECT_EQ(got[k], want[k]) << "line " << i << " value " << k;
    else
      EXPECT_NEAR(got[k], want[k], near) << "line " << i << " value " << k;
  }
  EXPECT_EQ(l.lineType[i], e.lineType) << "line " << i;
  EXPECT_EQ(l.colour[i], e.colour) << "line " << i;
  EXPECT_EQ(l.group[i], run.drawing.current.group) << "line " << i;
  EXPECT_EQ(l.layer[i], run.drawing.current.layer) << "line " << i;
}

void expectCorner(const SceneFace& face, int k, float x, float y, float z, double near = 0.0) {
  if (near == 0.0) {
    EXPECT_EQ(face.vertex[k].x, x) << "corner " << k;
    EXPECT_EQ(face.vertex[k].y, y) << "corner " << k;
    EXPECT_EQ(face.vertex[k].z, z) << "corner " << k;
  } else {
    EXPECT_NEAR(face.vertex[k].x, x, near) << "corner " << k;
    EXPECT_NEAR(face.vertex[k].y, y, near) << "corner " << k;
    EXPECT_NEAR(face.vertex[k].z, z, near) << "corner " << k;
  }
}

RunPtr plan() {
  auto run = freshRun();
  run->drawing.extents.tolerance = 0.00001f;
  return run;
}

// Builds the walls of group 0, layer 0 as the second pass does; the layer
// mode as the builder leaves it.
LayerMode build(::Run& run) {
  run.drawing.current.group = 0;
  run.drawing.current.layer = 0;
  return buildWalls(run, LayerPass{false, setupLayerFrame(run)}).mode;
}

}  // namespace

TEST(Walls, WithoutHeightTextsLinesAreLiftedToTheGroupLevel) {
  for (int hand : {1, -1}) {
    auto run = plan();
    ::Run& r = *run;
    if (hand < 0) applyOption(r, "/L");
    r.drawing.groups[0].level = 1.5f;
    addLine(r, 0, 0, 4, 0, 1, 1);
    addLine(r, 0, 0, 0, 3, 2, 3);
    addLine(r, 9, 9, 8, 8, 9, 5);  // construction line
    r.drawing.current.layer = 1;
    addLine(r, 1, 1, 2, 2);
    r.drawing.current.group = 1;
    r.drawing.current.layer = 0;
    addLine(r, 1, 1, 2, 2);
    build(r);
    float z = float(hand) * 1.5f;
    expectLine(r, 0, {0, 0, z, 4, 0, z, 1, 1});
    expectLine(r, 1, {0, 0, z, 0, 3, z, 2, 3});
    const LineTable& l = r.drawing.lines;
    for (int i = 2; i < 5; ++i) EXPECT_EQ(l.z1[i], 0.0f) << hand << " line " << i;
    EXPECT_EQ(l.count, 5) << hand;
    EXPECT_EQ(l.edgeUse[0], 0) << hand;
    EXPECT_EQ(r.work.face.count, 0) << hand;
    EXPECT_EQ(consoleOf(r), "") << hand;
  }
}

// A wall 4 long on (1, 1)-(5, 1) with the height text 0,2.5 on both ends
// (or one height text per end as given), in group 0 at level `level`.
TEST(Walls, SolidLineWithSpannedEndsBecomesAWallFace) {
  struct Case {
    const char* name;
    const char* text1;
    const char* text2;
    float level;
    int hand;
    float b1, t1, b2, t2;  // expected, before the handedness
  };
  const float top = f32(0.0 + 0.000025 + 2.5);
  const Case cases[] = {
      {"one wall", "0,2.5", "0,2.5", 0, 1, 0, top, 0, top},
      {"on level 1", "0,2.5", "0,2.5", 1, 1, 1, f32(1.0 + 0.000025 + 2.5), 1,
       f32(1.0 + 0.000025 + 2.5)},
      {"left-handed", "0,2.5", "0,2.5", 1, -1, 1, f32(1.0 + 0.000025 + 2.5), 1,
       f32(1.0 + 0.000025 + 2.5)},
      {"trapezoid", "0.5,2", "0,3", 0, 1, 0.5f, f32(0.000025 + 2.0), 0, f32(0.000025 + 3.0)},
      {"thin wall of 0,0", "0,0", "0,0", 0, 1, 0, f32(0.000025), 0, f32(0.000025)},
  };
  for (const Case& c : cases) {
    auto run = plan();
    ::Run& r = *run;
    if (c.hand < 0) applyOption(r, "/L");
    applyOption(r, "/C125");  // colour 3 is written as 5
    r.drawing.groups[0].level = c.level;
    addLine(r, 1, 1, 5, 1, 1, 3);
    addText(r, '2', 1, 1, c.text1);
    addText(r, '2', 5, 1, c.text2);
    build(r);

    const float h = float(c.hand);
    const float b1 = h * c.b1, t1 = h * c.t1, b2 = h * c.b2, t2 = h * c.t2;
    const LineTable& l = r.drawing.lines;
    ASSERT_EQ(l.count, 2) << c.name;
    expectLine(r, 0, {1, 1, b1, 5, 1, b2, 1, 3});
    expectLine(r, 1, {1, 1, t1, 5, 1, t2, 1, 3});
    EXPECT_EQ(l.edgeUse[0], 1) << c.name;
    EXPECT_EQ(l.edgeUse[1], 1) << c.name;

    ASSERT_EQ(r.work.face.count, 4) << c.name;
    expectCorner(r.work.face, 0, 1, 1, b1);
    expectCorner(r.work.face, 1, 5, 1, b2);
    expectCorner(r.work.face, 2, 5, 1, t2);
    expectCorner(r.work.face, 3, 1, 1, t1);
    // The plane through (1, 1, b1), (5, 1, b2), (5, 1, t2): a = c = 0,
    // b = 4 (b2 - b1) - 4 (t2 - b1), d = -(b * 1).
    EXPECT_EQ(r.work.plane.a, 0.0f) << c.name;
    EXPECT_EQ(r.work.plane.b, f32((double(b2) - b1) * 4.0 - 4.0 * (double(t2) - b1))) << c.name;
    EXPECT_EQ(r.work.plane.c, 0.0f) << c.name;
    EXPECT_EQ(r.work.plane.d, f32(-double(r.work.plane.b))) << c.name;
    EXPECT_EQ(r.scene.materialKey.colour, 5) << c.name;
    EXPECT_EQ(consoleOf(r), "\x1b[1;53H2") << c.name;
  }
}

TEST(Walls, CoincidentEndsGiveADegenerateFace) {
  auto run = plan();
  ::Run& r = *run;
  addLine(r, 2, 2, 2, 2);
  addText(r, '2', 2, 2, "0,1");
  build(r);
  ASSERT_EQ(r.work.face.count, 4);
  EXPECT_EQ(r.drawing.lines.count, 2);
  EXPECT_EQ(r.work.plane.a, 0.0f);
  EXPECT_EQ(r.work.plane.b, 0.0f);
  EXPECT_EQ(r.work.plane.c, 0.0f);
  EXPECT_EQ(r.work.plane.d, 0.0f);
}

TEST(Walls, OneSpannedEndGetsAVerticalOfLineType2) {
  for (int hand : {1, -1}) {
    auto run = plan();
    ::Run& r = *run;
    if (hand < 0) applyOption(r, "/L");
    addLine(r, 0, 0, 4, 0, 3, 4);
    addText(r, '2', 0, 0, "1.25");  // bottom = top
    addText(r, '2', 4, 0, "0.5,3");
    build(r);
    const float h = float(hand);
    const LineTable& l = r.drawing.lines;
    ASSERT_EQ(l.count, 2) << hand;
    expectLine(r, 0, {0, 0, h * 1.25f, 4, 0, h * 0.5f, 3, 4});
    expectLine(r, 1, {4, 0, h * 0.5f, 4, 0, h * f32(0.000025 + 3.0), 2, 4});
    EXPECT_EQ(l.edgeUse[0], 0) << hand;
    EXPECT_EQ(l.edgeUse[1], 0) << hand;
    EXPECT_EQ(r.work.face.count, 0) << hand;
  }
}

TEST(Walls, OtherLineTypesBecomeWireFrames) {
  for (int lineType : {2, 3}) {
    auto run = plan();
    ::Run& r = *run;
    addLine(r, 0, 0, 4, 0, lineType, 2);
    addLine(r, 5, 1, 5, 3, lineType, 6);  // no heights: stays a lifted line
    addText(r, '2', 0, 0, "0,2");
    addText(r, '2', 4, 0, "0,3");
    build(r);
    const float t1 = f32(0.000025 + 2.0), t2 = f32(0.000025 + 3.0);
    const LineTable& l = r.drawing.lines;
    // Top edge, then the verticals; the appended lines are not visited again.
    ASSERT_EQ(l.count, 5) << lineType;
    expectLine(r, 0, {0, 0, 0, 4, 0, 0, lineType, 2});
    expectLine(r, 1, {5, 1, 0, 5, 3, 0, lineType, 6});
    expectLine(r, 2, {0, 0, t1, 4, 0, t2, lineType, 2});
    expectLine(r, 3, {0, 0, 0, 0, 0, t1, lineType, 2});
    expectLine(r, 4, {4, 0, 0, 4, 0, t2, lineType, 2});
    for (int i = 0; i < 5; ++i) EXPECT_EQ(l.edgeUse[i], 0) << lineType << " line " << i;
    EXPECT_EQ(r.work.face.count, 0) << lineType;
    EXPECT_EQ(consoleOf(r), "\x1b[1;53H3\x1b[1;53H4\x1b[1;53H5") << lineType;
  }
}

TEST(Walls, FullLineTableRefusesTheLinesAndRaisesTheWarning) {
  struct Case {
    int lineType;
    int before;  // lines stored before the wall is built, the wall included
    int after;
    int warnings;
    int topEdgeUse;  // edge use count of row 5998
  };
  const Case cases[] = {
      {1, 5998, 5999, 0, 1},  // the 5999th line, the top edge, is stored
      {1, 5999, 5999, 1, 0},  // the top edge is refused: only the wall is counted
      {2, 5998, 5999, 2, 0},  // the top edge fits, both verticals are refused
      {2, 5999, 5999, 3, 0},
  };
  for (const Case& c : cases) {
    auto run = plan();
    ::Run& r = *run;
    r.drawing.current.layer = 1;
    for (int i = 0; i < c.before - 1; ++i) addLine(r, 0, 0, 1, 1);
    r.drawing.current.layer = 0;
    int wall = addLine(r, 0, 0, 4, 0, c.lineType, 1);
    addText(r, '2', 0, 0, "0,2");
    addText(r, '2', 4, 0, "0,2");
    build(r);
    const LineTable& l = r.drawing.lines;
    EXPECT_EQ(l.count, c.after) << c.lineType << " " << c.before;
    EXPECT_EQ(r.drawing.warnings.lineCount, c.warnings) << c.lineType << " " << c.before;
    EXPECT_EQ(l.edgeUse[wall], c.lineType == 1 ? 1 : 0) << c.lineType << " " << c.before;
    if (wall != 5998) {
      EXPECT_EQ(l.edgeUse[5998], c.topEdgeUse) << c.lineType << " " << c.before;
    }
    EXPECT_EQ(l.edgeUse[5999], 0) << c.lineType << " " << c.before;
    EXPECT_EQ(r.work.face.count, c.lineType == 1 ? 4 : 0) << c.lineType << " " << c.before;
  }
}

// An elevation in layer 0: anchor (2, 3), direction +x, origin (1, 0.5).
// A point (x, y) of the drawing with height value z lands on
// (2 + x - 1, 3 - z, y - 0.5).
TEST(Walls, ElevationLayerStandsUp) {
  auto run = plan();
  ::Run& r = *run;
  addPoint(r, 2, 3, 5);
  addPoint(r, 1, 0.5f, 6);
  addLine(r, 2, 3, 6, 3, 9, 5);
  addLine(r, 1, 1.5f, 5, 2.5f, 1, 1);
  addLine(r, 3, 0.5f, 3, 1.5f, 1, 1);  // one spanned end
  addText(r, '2', 1, 1.5f, "0.25,0.75");
  addText(r, '2', 5, 2.5f, "0.25,0.75");
  addText(r, '2', 3, 0.5f, "0,1");
  EXPECT_EQ(build(r), Projected);
  const float back = f32(3.0 - double(f32(0.000025 + 0.75)));
  const LineTable& l = r.drawing.lines;
  expectLine(r, 0, {2, 3, 0, 6, 3, 0, 9, 5});  // construction lines stay
  expectLine(r, 1, {2, 2.75f, 1, 6, 2.75f, 2, 1, 1});
  // The spanned end's values became depths: both its points lie at height 0,
  // so no vertical is added.
  expectLine(r, 2, {4, 3, 0, 4, 3, 1, 1, 1});
  ASSERT_EQ(l.count, 4);
  expectLine(r, 3, {2, back, 1, 6, back, 2, 1, 1});
  EXPECT_EQ(l.edgeUse[1], 1);
  EXPECT_EQ(l.edgeUse[3], 1);
  ASSERT_EQ(r.work.face.count, 4);
  expectCorner(r.work.face, 0, 2, 2.75f, 1);
  expectCorner(r.work.face, 1, 6, 2.75f, 2);
  expectCorner(r.work.face, 2, 6, back, 2);
  expectCorner(r.work.face, 3, 2, back, 1);
}

// A slope layer: anchor and origin (0, 0), direction +x, slope line rising 4
// over 3 (sine 0.8, cosine 0.6) that crosses the origin's height at x = 4.
// The wall line (2, 0)-(2, 5) has the heights 0 and 1.000025 at both ends; a
// second line (6, 0)-(6, 5) has no height texts.
TEST(Walls, SlopeLayerProjectedAndRotated) {
  for (bool rotated : {false, true}) {
    auto run = plan();
    ::Run& r = *run;
    addPoint(r, 0, 0, 5);
    addPoint(r, 0, 0, 6);
    addLine(r, 0, 0, 10, 0, 9, 5);
    addLine(r, 4, 0, 7, 4, 9, 6);
    addLine(r, 2, 0, 2, 5, 1, 1);
    addLine(r, 6, 0, 6, 5, 1, 1);
    const char* text = rotated ? "0,1v" : "0,1";
    addText(r, '2', 2, 0, text);
    addText(r, '2', 2, 5, text);
    const LayerMode mode = build(r);
    const LineTable& l = r.drawing.lines;
    ASSERT_EQ(l.count, 5) << rotated;
    const double e = 1e-5;
    if (!rotated) {
      // d = (z - 0.6 (y - oy) / 0.8) - 4, h = y - oy; plan (x, -d).
      expectLine(r, 2, {2, 4, 0, 2, 7.75f, 5, 1, 1}, e);
      expectLine(r, 4, {2, 2.999975f, 0, 2, 6.749975f, 5, 1, 1}, e);
    } else {
      // d = (0.8 z - 0.6 (y - oy)) - 4, h = 0.6 z + 0.8 (y - oy).
      expectLine(r, 2, {2, 4, 0, 2, 7, 4, 1, 1}, e);
      expectLine(r, 4, {2, 3.19998f, 0.600015f, 2, 6.19998f, 4.600015f, 1, 1}, e);
    }
    // The next line starts again from Projected.
    expectLine(r, 3, {6, 4, 0, 6, 7.75f, 5, 1, 1}, e);
    EXPECT_EQ(mode, Projected) << rotated;
    EXPECT_EQ(l.edgeUse[2], 1) << rotated;
    EXPECT_EQ(l.edgeUse[4], 1) << rotated;
  }
}

// The road of one wall: the face is written once, double-sided, after one
// material block for its layer.
TEST(Walls, WallFaceIsWrittenDoubleSided) {
  auto run = plan();
  ::Run& r = *run;
  addLine(r, 1, 1, 5, 1, 1, 1);
  addText(r, '2', 1, 1, "0,2.5");
  addText(r, '2', 5, 1, "0,2.5");
  build(r);
  const std::string corners =
      "\t\t\t1.000000 1.000000 0.000000,\r\n"
      "\t\t\t5.000000 1.000000 0.000000,\r\n"
      "\t\t\t5.000000 1.000000 2.500025,\r\n"
      "\t\t\t1.000000 1.000000 2.500025,\r\n";
  const std::string face = "\tCoordinate3 {\r\n\t\tpoint [\r\n" + corners + corners +
                           "\t\t\t]\r\n\t\t}\r\n"
                           "\tIndexedFaceSet {\r\n\t\tcoordIndex [\r\n"
                           "\t\t\t0, 1, 2, 3, -1,\r\n"
                           "\t\t\t7, 6, 5, 4, -1 \r\n"
                           "\t\t\t]\r\n\t\t} \r\n";
  const std::string out = outputOf(r);
  const size_t material = out.find("Material {");
  ASSERT_NE(material, std::string::npos);
  EXPECT_EQ(out.find("Material {", material + 1), std::string::npos);
  const size_t at = out.find(face);
  ASSERT_NE(at, std::string::npos) << out;
  EXPECT_GT(at, material);
  EXPECT_EQ(out.substr(at), face);
}
