// Measuring and centring the drawing, the tolerance, the line ribbon width and
// the coordinate equality built on the tolerance.
#include <gtest/gtest.h>

#include "fixture.h"

namespace {

// The two measured lines span 0 to 10 and 0 to 8, so the centre is (5, 4) and every position moves
// by (-5, -4).
TEST(Extents, ADrawingIsMeasuredAndMovedToTheOrigin) {
  auto run = freshRun();
  DrawingStore& d = run->drawing;
  addLine(*run, 0, 0, 10, 0);
  addLine(*run, 10, 0, 10, 8);
  // A construction line far away is moved but not measured.
  addLine(*run, -100, -100, 200, 300, 9);
  // The radius of 100 does not widen the extents, which stay 10 by 8: a circle does not count with
  // its full outline.
  d.circles.record[0] = CircleRecord{3, 2, 100, 0, 0, 1, 0, 0, 0, 1, 1};
  // With 9 in the field where the first circle has 1, this circle is left out of the measuring
  // like the line above, but still moves: 500 becomes 495.
  d.circles.record[1] = CircleRecord{500, 500, 1, 0, 0, 1, 0, 0, 0, 9, 1};
  d.circles.count = 2;
  addText(*run, '2', 1, 1, "0,2.5", 1, 0.5f, 0.25f);
  // The point's y of 9 lies above the expected maximum of 8, so points are moved without being
  // measured.
  d.points.record[0] = PointRecord{7, 9, 0, 0, 5};
  d.points.count = 1;

  prepareDrawing(d);

  EXPECT_EQ(d.extents.maxX, 10.0f);
  EXPECT_EQ(d.extents.maxY, 8.0f);
  EXPECT_EQ(d.extents.minX, 0.0f);
  EXPECT_EQ(d.extents.minY, 0.0f);
  // 0.00005 × (18 / 100) and (18 / 3000) / (0.001 × 1000).
  EXPECT_EQ(d.extents.tolerance, f32(0.00005 * (18.0 / 100)));
  EXPECT_EQ(d.extents.ribbonWidth, f32((18.0 / 3000) / (double(0.001f) * 1000)));
  EXPECT_NEAR(d.extents.tolerance, 0.000009, 1e-12);
  EXPECT_NEAR(d.extents.ribbonWidth, 0.006, 1e-9);

  EXPECT_EQ(d.lines.x1[0], -5.0f);
  EXPECT_EQ(d.lines.y1[0], -4.0f);
  EXPECT_EQ(d.lines.x2[1], 5.0f);
  EXPECT_EQ(d.lines.y2[1], 4.0f);
  EXPECT_EQ(d.lines.x1[2], -105.0f);
  EXPECT_EQ(d.lines.y2[2], 296.0f);
  EXPECT_EQ(d.circles.record[0].x, -2.0f);
  EXPECT_EQ(d.circles.record[0].y, -2.0f);
  EXPECT_EQ(d.circles.record[0].radius, 100.0f);
  EXPECT_EQ(d.circles.record[1].x, 495.0f);
  EXPECT_EQ(d.texts.record[0].x, -4.0f);
  EXPECT_EQ(d.texts.record[0].y, -3.0f);
  // dx and dy are not positions, so the move must leave them as they were.
  EXPECT_EQ(d.texts.record[0].dx, 0.5f);
  EXPECT_EQ(d.texts.record[0].dy, 0.25f);
  EXPECT_EQ(d.points.record[0].x, 2.0f);
  EXPECT_EQ(d.points.record[0].y, 5.0f);
}

TEST(Extents, TheCentreIsRoundedToAFloatBeforeTheDrawingMoves) {
  auto run = freshRun();
  DrawingStore& d = run->drawing;
  // (0.1 + 0.2) / 2 in double is not a float: cx is rounded, then subtracted.
  addLine(*run, 0.1f, 0, 0.2f, 0);
  prepareDrawing(d);
  // The sum is formed in double and rounded once by f32. Leaving out that rounding could change
  // the last bit of the moved coordinates.
  float cx = f32((double(0.1f) + 0.2f) / 2);
  EXPECT_EQ(d.lines.x1[0], f32(double(0.1f) - cx));
  EXPECT_EQ(d.lines.x2[0], f32(double(0.2f) - cx));
}

TEST(Extents, WithDrawingUnitsTheRibbonIsThousandTimesNarrower) {
  auto run = freshRun();
  // The option replaces the factor 0.001 in the divisor by 1. The maxima add up to 3000, so the
  // width is 1 / 1000 = 0.001, where the default factor would give 1.
  applyOption(*run, "/M");
  addLine(*run, 0, 0, 1000, 2000);
  prepareDrawing(run->drawing);
  EXPECT_EQ(run->drawing.extents.ribbonWidth, f32((3000.0 / 3000) / (double(1.0f) * 1000)));
}

TEST(Extents, WithoutMeasuredElementsNothingMovesAndNothingIsEqual) {
  auto run = freshRun();
  DrawingStore& d = run->drawing;
  // Neither this line, of kind 9, nor the text counts as measured, so the limits keep their start
  // values of -1e35 and 1e35. Their sum of maxima makes the tolerance negative.
  addLine(*run, 1, 2, 3, 4, 9);
  addText(*run, '2', 1, 1, "1");
  prepareDrawing(d);
  EXPECT_EQ(d.extents.maxX, f32(-1e35));
  EXPECT_EQ(d.extents.minY, f32(1e35));
  EXPECT_LT(d.extents.tolerance, 0.0f);
  EXPECT_EQ(d.lines.x1[0], 1.0f);
  EXPECT_EQ(d.texts.record[0].y, 1.0f);
  EXPECT_FALSE(coordinatesEqual(d, 1.0f, 1.0f));
}

TEST(Extents, ADrawingAtNegativeCoordinatesGetsANegativeTolerance) {
  auto run = freshRun();
  addLine(*run, -10, -8, -2, -1);
  prepareDrawing(run->drawing);
  // The tolerance follows the sum of the maxima, not the drawing's size: -2 + -1 gives -0.0000015.
  // No difference fits within a negative tolerance, so even 0 and 0 compare as unequal.
  EXPECT_EQ(run->drawing.extents.tolerance, f32(0.00005 * ((-1.0 + -2.0) / 100)));
  EXPECT_FALSE(coordinatesEqual(run->drawing, 0.0f, 0.0f));
}

TEST(CoordinatesEqual, BothLimitsOfTheToleranceBelongToTheEqualRange) {
  auto run = freshRun();
  DrawingStore& d = run->drawing;
  // Set directly, without prepareDrawing, so that the limit is a value a float holds exactly and
  // the rows can land right on it.
  d.extents.tolerance = 0.5f;
  struct Row {
    float a, b;
    bool equal;
  } rows[] = {{1.0f, 1.0f, true},
              {1.5f, 1.0f, true},
              {1.0f, 1.5f, true},
              {1.5f, 0.99f, false},
              {0.99f, 1.5f, false},
              {-3.0f, -3.25f, true},
              // The difference 0.5 + 1e-10 is rounded to the float 0.5 before the test.
              {0.5f, -1e-10f, true},
              {-1e-10f, 0.5f, true}};
  // Pairs appear in both orders because the difference changes sign: 1.5 and 0.99 are 0.51 apart
  // and must fail either way.
  for (const Row& row : rows)
    EXPECT_EQ(coordinatesEqual(d, row.a, row.b), row.equal) << row.a << " " << row.b;
  // A tolerance of zero still accepts identical values, but refuses even the next float above 1.
  d.extents.tolerance = 0.0f;
  EXPECT_TRUE(coordinatesEqual(d, 1.0f, 1.0f));
  EXPECT_FALSE(coordinatesEqual(d, 1.0f, 1.0000001f));
}

}  // namespace
