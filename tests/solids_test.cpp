// Faceted solids and the face registry: the angle walk, the edges and side
// faces it leaves, and the recognition of faces offered again.
#include <gtest/gtest.h>

#include <cmath>

#include "fixture.h"

namespace {

CircleRecord circleOf(int lineType, int colour = 1) {
  CircleRecord c{};
  c.lineType = static_cast<uint8_t>(lineType);
  c.colour = static_cast<uint8_t>(colour);
  c.flattening = 1.0f;
  return c;
}

// One end of line i: x and y near the point worked out, z exact.
void expectNear(const LineTable& l, int i, bool second, double x, double y, float z) {
  float lx = second ? l.x2[i] : l.x1[i], ly = second ? l.y2[i] : l.y1[i];
  float lz = second ? l.z2[i] : l.z1[i];
  EXPECT_NEAR(lx, x, 1e-5) << "line " << i;
  EXPECT_NEAR(ly, y, 1e-5) << "line " << i;
  EXPECT_EQ(lz, z) << "line " << i;
}

const double Cos30 = 0.8660254, Sin30 = 0.5;

void solid(Run& run, const CircleRecord& circle, const SolidOutline& outline, SolidSweep sweep) {
  LayerBuild b = layerBuild(run, currentAt(run), SecondPass);
  buildSolid(b, circle, outline, sweep);
}

}  // namespace

TEST(EllipsePoint, TurnsThePointAboutTheCentreByThePlacementAngle) {
  float px, py;
  ellipsePoint(1.0f, 1.0f, 2.0f, 1.0f, 0.0f, 0.0f, px, py);
  EXPECT_EQ(px, 3.0f);
  EXPECT_EQ(py, 1.0f);
  ellipsePoint(1.0f, 1.0f, 2.0f, 1.0f, 90.0f, 0.0f, px, py);
  EXPECT_NEAR(px, 1.0, 1e-6);
  EXPECT_NEAR(py, 2.0, 1e-6);
  // A quarter turn anticlockwise: the end of the long axis moves from +x to +y.
  ellipsePoint(1.0f, 1.0f, 2.0f, 1.0f, 0.0f, f32(1.570796), px, py);
  EXPECT_NEAR(px, 1.0, 1e-5);
  EXPECT_NEAR(py, 3.0, 1e-5);
}

TEST(BuildSolid, FrustumHasTwelveSideFacesAndTwentyFourUsedEdgesNoneRegistered) {
  auto run = freshRun();
  fillSignatureWeights(run->drawing);
  LineTable& l = run->drawing.lines;
  for (int i = 0; i < 5; ++i) addLine(*run, 0, 0, 1, 1);
  run->drawing.current.group = 2;
  run->drawing.current.layer = 3;
  solid(*run, circleOf(1, 4), SolidOutline{0, 0, 1, 1, 2, 2, 0, 0, 0, 3.000025f, 0.0f},
        SolidSweep{0, 360, 30});

  ASSERT_EQ(l.count, 5 + 24);
  for (int i = 5; i < l.count; ++i) {
    EXPECT_EQ(l.edgeUse[i], 1) << i;
    EXPECT_EQ(l.lineType[i], 1);
    EXPECT_EQ(l.colour[i], 4);
    EXPECT_EQ(l.group[i], 2);
    EXPECT_EQ(l.layer[i], 3);
  }
  // Bottom and top edge of each segment, in turn.
  expectNear(l, 5, false, 1, 0, 0.0f);
  expectNear(l, 5, true, Cos30, Sin30, 0.0f);
  expectNear(l, 6, false, 2, 0, 3.000025f);
  expectNear(l, 6, true, 2 * Cos30, 2 * Sin30, 3.000025f);
  // The ring closes exactly on its first points.
  EXPECT_EQ(l.x2[27], 1.0f);
  EXPECT_EQ(l.y2[27], 0.0f);
  EXPECT_EQ(l.x2[28], 2.0f);
  EXPECT_EQ(l.y2[28], 0.0f);
  EXPECT_EQ(run->drawing.stats.registeredFaces, 0);

  // The last side face: previous bottom, bottom, top, previous top.
  const SceneFace& f = run->work.face;
  ASSERT_EQ(f.count, 4);
  EXPECT_NEAR(f.vertex[0].x, Cos30, 1e-5);
  EXPECT_NEAR(f.vertex[0].y, -Sin30, 1e-5);
  EXPECT_EQ(f.vertex[1].x, 1.0f);
  EXPECT_EQ(f.vertex[1].y, 0.0f);
  EXPECT_EQ(f.vertex[1].z, 0.0f);
  EXPECT_EQ(f.vertex[2].x, 2.0f);
  EXPECT_EQ(f.vertex[2].z, 3.000025f);
  EXPECT_NEAR(f.vertex[3].x, 2 * Cos30, 1e-5);
  EXPECT_EQ(f.vertex[3].z, 3.000025f);
  // Face keys of segment 12 with five lines before the solid.
  EXPECT_EQ(run->work.keys[1], 38.0f);
  EXPECT_EQ(run->work.keys[2], 39.0f);
  EXPECT_EQ(run->work.keys[3], 40.0f);
  EXPECT_EQ(run->work.keys[4], 42.0f);
}

TEST(BuildSolid, StraightPrismRegistersEveryFaceAndMirrorsHeights) {
  auto run = freshRun();
  fillSignatureWeights(run->drawing);
  applyOption(*run, "/L");
  solid(*run, circleOf(1), SolidOutline{0, 0, 1, 0.5f, 1, 0.5f, 0, 0, 1, 2, 0.0f},
        SolidSweep{0, 360, 30});
  EXPECT_EQ(run->drawing.lines.count, 24);
  EXPECT_EQ(run->drawing.stats.registeredFaces, 12);
  EXPECT_EQ(run->drawing.lines.z1[0], -1.0f);
  EXPECT_EQ(run->drawing.lines.z1[1], -2.0f);
  EXPECT_EQ(run->work.face.vertex[2].z, -2.0f);
  // The same prism again, now after 24 lines: the keys of its first four segments
  // (24, 25, 26, 28 and on) are those of segments 9 to 12 before, so they are known.
  solid(*run, circleOf(1), SolidOutline{0, 0, 1, 0.5f, 1, 0.5f, 0, 0, 1, 2, 0.0f},
        SolidSweep{0, 360, 30});
  EXPECT_EQ(run->drawing.stats.registeredFaces, 20);
}

TEST(BuildSolid, WireFrameFrustumHasBottomTopAndVerticalEdgesWithoutClosingVertical) {
  auto run = freshRun();
  LineTable& l = run->drawing.lines;
  solid(*run, circleOf(2), SolidOutline{0, 0, 1, 1, 2, 2, 0, 0, 0, 3, 0.0f},
        SolidSweep{0, 360, 30});
  ASSERT_EQ(l.count, 36);
  EXPECT_EQ(run->work.face.count, 0);
  for (int i = 0; i < l.count; ++i) {
    EXPECT_EQ(l.edgeUse[i], 0);
    EXPECT_EQ(l.lineType[i], 2);
  }
  // Segment 1: the vertical stands at the start angle, from bottom to top.
  expectNear(l, 2, false, 1, 0, 0.0f);
  expectNear(l, 2, true, 2, 0, 3.0f);
  // Segment 12: its vertical stands at 330 degrees; the one at 360 is the first.
  expectNear(l, 35, false, Cos30, -Sin30, 0.0f);
  expectNear(l, 35, true, 2 * Cos30, -2 * Sin30, 3.0f);
}

TEST(BuildSolid, ArcsEndExactlyAtTheirEndAngle) {
  struct Case {
    int lineType;
    float start, end;
    int lines;
    double lastX, lastY;  // end of the last bottom edge
    int lastBottom;
    float step = 30;
  };
  const Case cases[] = {
      // 0..30 and a short 30..45; two faces, or three edges each plus the closing vertical.
      {1, 0, 45, 4, 0.7071068, 0.7071068, 2},
      {2, 0, 45, 7, 0.7071068, 0.7071068, 3},
      // The first angle 30 lies beyond the end: nothing.
      {2, 0, 20, 0, 0, 0, -1},
      // Six segments to the point at 360 degrees, closing vertical included.
      {2, 180, 360, 19, 1, 0, 15},
      {1, 180, 360, 12, 1, 0, 10},
      // Steps whose last stretch does not come back to the end angle in single
      // precision: 3.7, 7.4 and then 7.9, not ever nearer; 4.1, 8.2 and then 12.2.
      {2, 0, 7.9f, 10, 0.9905095, 0.1374445, 6, 3.7f},
      {1, 0, 7.9f, 6, 0.9905095, 0.1374445, 4, 3.7f},
      {2, 0, 12.2f, 10, 0.9774159, 0.2113248, 6, 4.1f},
      {1, 0, 12.2f, 6, 0.9774159, 0.2113248, 4, 4.1f},
  };
  for (const Case& c : cases) {
    auto run = freshRun();
    LineTable& l = run->drawing.lines;
    solid(*run, circleOf(c.lineType), SolidOutline{0, 0, 1, 1, 1, 1, 0, 0, 0, 1, 0.0f},
          SolidSweep{c.start, c.end, c.step});
    SCOPED_TRACE(testing::Message()
                 << "type " << c.lineType << " " << c.start << ".." << c.end << " step " << c.step);
    ASSERT_EQ(l.count, c.lines);
    if (c.lastBottom < 0) continue;
    expectNear(l, c.lastBottom, true, c.lastX, c.lastY, 0.0f);
    if (c.lineType == 2) {
      // The closing vertical at the end angle.
      expectNear(l, c.lines - 1, false, c.lastX, c.lastY, 0.0f);
      expectNear(l, c.lines - 1, true, c.lastX, c.lastY, 1.0f);
    }
  }
}

TEST(BuildSolid, ArcToThreeSixtyEndsAtTheComputedPointNotTheFirstOne) {
  auto run = freshRun();
  solid(*run, circleOf(2), SolidOutline{0, 0, 1, 1, 1, 1, 0, 0, 0, 0, 0.0f},
        SolidSweep{180, 360, 30});
  const LineTable& l = run->drawing.lines;
  ASSERT_EQ(l.count, 6);
  // sin of float(6.283184) is about -1.3e-6: only a full ring closes exactly.
  EXPECT_NE(l.y2[5], 0.0f);
  EXPECT_NEAR(l.y2[5], 0.0, 1e-5);
}

// Each outline point is rounded to single precision before the placement turns
// it, so the turned point comes from the stored point, not from the exact one.
// Worked out step by step in single and double precision: the exact point would
// give y = -5.40266514 where the rounded one gives -5.40266562.
TEST(BuildSolid, TurnsTheRoundedOutlinePoint) {
  auto run = freshRun();
  LineTable& l = run->drawing.lines;
  const float cx = -0x1.36499p-2f, cy = -0x1.6b7384p+2f, placement = 0x1.a4db24p+3f;
  solid(*run, circleOf(1), SolidOutline{cx, cy, 0.5f, 1, 0.5f, 1, 0, 0, 0, 0, placement},
        SolidSweep{-720, -690, 30});
  ASSERT_EQ(l.count, 1);
  EXPECT_EQ(l.x1[0], 0x1.d1db94p-4f);
  EXPECT_EQ(l.y1[0], -0x1.59c546p+2f);
  EXPECT_EQ(l.x2[0], -0x1.bf324p-3f);
  EXPECT_EQ(l.y2[0], -0x1.4177a2p+2f);
}

TEST(BuildSolid, EqualBottomAndTopGiveTheOutlineOnly) {
  auto run = freshRun();
  LineTable& l = run->drawing.lines;
  solid(*run, circleOf(1), SolidOutline{0, 0, 1, 1, 1, 1, 0, 0, 0.5f, 0.5f, 0.0f},
        SolidSweep{0, 360, 30});
  ASSERT_EQ(l.count, 12);
  EXPECT_EQ(run->work.face.count, 0);
  for (int i = 0; i < 12; ++i) {
    EXPECT_EQ(l.edgeUse[i], 0);
    EXPECT_EQ(l.z1[i], 0.5f);
    EXPECT_EQ(l.z2[i], 0.5f);
  }
}

TEST(BuildSolid, ConeHasThirtyFacesMeetingAtTheTopCentreAndNoTopEdges) {
  auto run = freshRun();
  LineTable& l = run->drawing.lines;
  solid(*run, circleOf(1), SolidOutline{5, 7, 1, 1, 0, 0, 0, 0, 0, 3.000025f, 0.0f},
        SolidSweep{0, 360, 12});
  ASSERT_EQ(l.count, 30);
  for (int i = 0; i < 30; ++i) EXPECT_EQ(l.edgeUse[i], 1);
  expectNear(l, 0, false, 6, 7, 0.0f);
  expectNear(l, 29, true, 6, 7, 0.0f);
  EXPECT_EQ(run->work.face.vertex[2].x, 5.0f);
  EXPECT_EQ(run->work.face.vertex[2].y, 7.0f);
  EXPECT_EQ(run->work.face.vertex[3].x, 5.0f);
  EXPECT_EQ(run->work.face.vertex[3].y, 7.0f);
  EXPECT_EQ(run->work.face.vertex[3].z, 3.000025f);
  EXPECT_EQ(run->drawing.stats.registeredFaces, 0);
  // Keys of segment 30: 3 * 30 - 3 and on.
  EXPECT_EQ(run->work.keys[1], 87.0f);
  EXPECT_EQ(run->work.keys[4], 91.0f);
}

TEST(BuildSolid, SkewedTopIsMovedByTheOffset) {
  auto run = freshRun();
  LineTable& l = run->drawing.lines;
  solid(*run, circleOf(1), SolidOutline{0, 0, 1, 1, 1, 1, 0.5f, -2, 0, 1, 0.0f},
        SolidSweep{0, 360, 90});
  ASSERT_EQ(l.count, 8);
  expectNear(l, 1, false, 1.5, -2, 1.0f);
  expectNear(l, 1, true, 0.5, -1, 1.0f);
  EXPECT_EQ(run->drawing.stats.registeredFaces, 0);
}

TEST(BuildSolid, StepOfAWholeTurnBecomesThirty) {
  auto run = freshRun();
  solid(*run, circleOf(2), SolidOutline{0, 0, 1, 1, 1, 1, 0, 0, 0, 0, 0.0f},
        SolidSweep{0, 360, 360});
  EXPECT_EQ(run->drawing.lines.count, 12);
}

TEST(BuildSolid, RunawayArcStopsAfterSevenHundredTwentySegments) {
  auto run = freshRun();
  solid(*run, circleOf(2), SolidOutline{0, 0, 1, 1, 1, 1, 0, 0, 0, 1, 0.0f},
        SolidSweep{0, 1e30f, 30});
  // Bottom, top and vertical edge per segment; no closing vertical.
  EXPECT_EQ(run->drawing.lines.count, 3 * 720);
}

TEST(BuildSolid, FullLineTableRefusesEdgesAndRaisesOnlyAppendedEdgeUse) {
  auto run = freshRun();
  LineTable& l = run->drawing.lines;
  l.count = MaxLines - 1;
  solid(*run, circleOf(1), SolidOutline{0, 0, 1, 1, 2, 2, 0, 0, 0, 1, 0.0f},
        SolidSweep{0, 360, 30});
  EXPECT_EQ(l.count, MaxLines);
  EXPECT_EQ(l.edgeUse[MaxLines - 1], 1);
  EXPECT_EQ(l.edgeUse[MaxLines], 0);
  EXPECT_NE(run->drawing.warnings.lineCount, 0);
  // Faces are still written.
  EXPECT_EQ(run->work.face.count, 4);
}

TEST(RegisterFace, RecognisesTheSameKeysAndRefusesTooFewVertices) {
  auto run = freshRun();
  fillSignatureWeights(run->drawing);
  Statistics& stats = run->drawing.stats;
  run->work.face.count = 3;
  run->work.keys[1] = 1;
  run->work.keys[2] = 2;
  run->work.keys[3] = 3;
  EXPECT_EQ(registerFace(run->drawing, run->work, 2), 0);
  EXPECT_EQ(stats.registeredFaces, 0);
  EXPECT_EQ(run->drawing.faceSignatures[0], 0.0f);

  EXPECT_EQ(registerFace(run->drawing, run->work, 3), 1);
  EXPECT_EQ(stats.registeredFaces, 1);
  // W1 + 2 W2 + 3 W3 = 5758 + 20226 + 52545.
  EXPECT_EQ(run->drawing.faceSignatures[0], 78529.0f);
  EXPECT_EQ(registerFace(run->drawing, run->work, 3), 0);
  EXPECT_EQ(stats.registeredFaces, 1);

  run->work.keys[3] = 4;
  EXPECT_EQ(registerFace(run->drawing, run->work, 3), 1);
  EXPECT_EQ(stats.registeredFaces, 2);
}

TEST(RegisterFace, FullRegistryRaisesTheFaceCountWarningForEachNewFace) {
  auto run = freshRun();
  fillSignatureWeights(run->drawing);
  DrawingStore& d = run->drawing;
  run->work.face.count = 3;
  run->work.keys[1] = 1;
  run->work.keys[2] = 1;
  for (int i = 0; i < MaxRegisteredFaces - 1; ++i) d.faceSignatures[i] = -1.0f - float(i);
  d.stats.registeredFaces = MaxRegisteredFaces - 1;

  run->work.keys[3] = 1;
  EXPECT_EQ(registerFace(run->drawing, run->work, 3), 1);
  EXPECT_EQ(d.stats.registeredFaces, MaxRegisteredFaces);
  EXPECT_EQ(d.warnings.faceCount, 0);
  for (int k = 2; k <= 3; ++k) {
    run->work.keys[3] = float(k);
    EXPECT_EQ(registerFace(run->drawing, run->work, 3), 0);
    EXPECT_EQ(d.stats.registeredFaces, MaxRegisteredFaces);
    EXPECT_EQ(d.warnings.faceCount, k - 1);
  }
  // A registered face is still recognised, without a warning.
  run->work.keys[3] = 1;
  EXPECT_EQ(registerFace(run->drawing, run->work, 3), 0);
  EXPECT_EQ(d.warnings.faceCount, 2);
}
