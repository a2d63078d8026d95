// The loop finder: closed outlines of solid lines become faces, in the order
// and with the vertices the walk gives, and the lines they use are marked.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "fixture.h"

namespace {

struct Point {
  float x, y, z;
  bool operator==(const Point&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Point& p) {
  return out << "(" << p.x << ", " << p.y << ", " << p.z << ")";
}

// A run ready for the loop finder: weights for the registry, the tolerance
// that prepareDrawing would set for a small drawing, hn values 0.
RunPtr loopRun() {
  auto run = freshRun();
  fillSignatureWeights(run->drawing);
  run->drawing.extents.tolerance = 0.00005f;
  return run;
}

int addLine3(Run& run, Point a, Point b, int lineType = 1, int colour = 1) {
  int k = addLine(run, a.x, a.y, b.x, b.y, lineType, colour);
  run.drawing.lines.z1[k] = a.z;
  run.drawing.lines.z2[k] = b.z;
  return k;
}

// Lines from each point to the next, the last back to the first.
void addOutline(Run& run, const std::vector<Point>& points, int colour = 1) {
  for (size_t i = 0; i < points.size(); ++i)
    addLine3(run, points[i], points[(i + 1) % points.size()], 1, colour);
}

std::vector<Point> faceVertices(const Run& run) {
  std::vector<Point> points;
  for (int i = 0; i < run.work.face.count; ++i)
    points.push_back(
        {run.work.face.vertex[i].x, run.work.face.vertex[i].y, run.work.face.vertex[i].z});
  return points;
}

std::vector<int> edgeUses(const Run& run) {
  std::vector<int> uses;
  for (int k = 0; k < run.drawing.lines.count; ++k) uses.push_back(run.drawing.lines.edgeUse[k]);
  return uses;
}

std::vector<int> faceNumbers(const Run& run) {
  std::vector<int> numbers;
  for (int k = 0; k < run.drawing.lines.count; ++k)
    numbers.push_back(run.drawing.lines.faceNumber[k]);
  return numbers;
}

std::vector<float> faceKeys(const Run& run) {
  return std::vector<float>(run.work.keys + 1, run.work.keys + 1 + run.work.face.count);
}

const std::vector<Point> UnitSquare = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};

}  // namespace

TEST(LoopFinder, DoesNothingWithFewerThanThreeLines) {
  auto run = loopRun();
  addLine(*run, 0, 0, 1, 0);
  addLine(*run, 1, 0, 0, 1);
  run->drawing.lines.faceNumber[0] = 7;
  findLayerFaces(*run);
  EXPECT_EQ(consoleOf(*run), "");
  EXPECT_EQ(run->drawing.lines.faceNumber[0], 7);
  EXPECT_EQ(run->drawing.stats.registeredFaces, 0);
}

TEST(LoopFinder, UnitSquareIsOneFaceWalkedCounterclockwiseFromItsLowestVertex) {
  auto run = loopRun();
  addOutline(*run, UnitSquare);
  findLayerFaces(*run);
  EXPECT_EQ(faceVertices(*run), (std::vector<Point>{{1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 0}}));
  EXPECT_EQ(faceKeys(*run), (std::vector<float>{0, 1, 2, 3}));
  EXPECT_EQ(run->drawing.stats.registeredFaces, 1);
  EXPECT_EQ(edgeUses(*run), (std::vector<int>{1, 1, 1, 1}));
  EXPECT_EQ(faceNumbers(*run), (std::vector<int>{0, 0, 0, 0}));
  // Lines 0 and 1 are first lines (4 lines: 25 and 50 per cent); the last two never are.
  EXPECT_EQ(consoleOf(*run), "\x1b[1;75H25.0\x1b[1;75H50.0");
  // The plane of the seed pair (0, 1) stays for the texture mapping.
  EXPECT_EQ(run->work.plane.c, 1.0f);
  EXPECT_EQ(run->drawing.warnings.edgeCount, 0);
}

TEST(LoopFinder, SeedLineCounterRunsOnOverLayers) {
  auto run = loopRun();
  addOutline(*run, UnitSquare);
  findLayerFaces(*run);
  clearOutput(*run);
  findLayerFaces(*run);
  // Counters 3 and 4 of 4 lines; the square is not registered twice.
  EXPECT_EQ(consoleOf(*run), "\x1b[1;75H25.0\x1b[1;75H50.0\x1b[1;75H75.0\x1b[1;75H100.0");
  EXPECT_EQ(run->drawing.stats.registeredFaces, 1);
  EXPECT_EQ(edgeUses(*run), (std::vector<int>{1, 1, 1, 1}));
}

TEST(LoopFinder, SquareWithDiagonalGivesTheSquareAndLeavesTheDiagonal) {
  auto run = loopRun();
  addOutline(*run, UnitSquare);
  addLine(*run, 0, 0, 1, 1);
  findLayerFaces(*run);
  EXPECT_EQ(faceVertices(*run), (std::vector<Point>{{1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 0}}));
  EXPECT_EQ(run->drawing.stats.registeredFaces, 1);
  EXPECT_EQ(edgeUses(*run), (std::vector<int>{1, 1, 1, 1, 0}));
  EXPECT_EQ(faceNumbers(*run), (std::vector<int>{0, 0, 0, 0, -1}));
  EXPECT_EQ(consoleOf(*run), "\x1b[1;75H20.0\x1b[1;75H40.0\x1b[1;75H60.0");
}

TEST(LoopFinder, TwoRoomsSharingAWallGiveTheirCommonOutline) {
  auto run = loopRun();
  addOutline(*run, {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {2, 1, 0}, {1, 1, 0}, {0, 1, 0}});
  addLine(*run, 1, 0, 1, 1);  // the shared wall
  findLayerFaces(*run);
  EXPECT_EQ(faceVertices(*run),
            (std::vector<Point>{{1, 0, 0}, {2, 0, 0}, {2, 1, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 0}}));
  EXPECT_EQ(run->drawing.stats.registeredFaces, 1);
  EXPECT_EQ(edgeUses(*run), (std::vector<int>{1, 1, 1, 1, 1, 1, 0}));
  EXPECT_EQ(consoleOf(*run),
            "\x1b[1;75H14.3\x1b[1;75H28.6\x1b[1;75H42.9\x1b[1;75H57.1\x1b[1;75H71.4");
}

TEST(LoopFinder, RectangleWithInnerRectangleGivesTheOuterFaceFirst) {
  auto run = loopRun();
  addOutline(*run, {{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 4, 0}});
  addOutline(*run, {{1, 1, 0}, {3, 1, 0}, {3, 3, 0}, {1, 3, 0}});
  findLayerFaces(*run);
  EXPECT_EQ(run->drawing.stats.registeredFaces, 2);
  EXPECT_EQ(faceNumbers(*run), (std::vector<int>{0, 0, 0, 0, 1, 1, 1, 1}));
  // The face written last is the inner one.
  EXPECT_EQ(faceVertices(*run), (std::vector<Point>{{3, 1, 0}, {3, 3, 0}, {1, 3, 0}, {1, 1, 0}}));
  EXPECT_EQ(faceKeys(*run), (std::vector<float>{4, 5, 6, 7}));
}

TEST(LoopFinder, OnlySolidLinesOfOneColourAndOfTheLayerJoinALoop) {
  struct Case {
    const char* name;
    int lineType, colour, layer;  // of the square's left side
    int faces;
  };
  const Case cases[] = {
      {"all alike", 1, 1, 0, 1},
      {"dashed side", 2, 1, 0, 0},
      {"side of colour 2", 1, 2, 0, 0},
      {"side on layer 1", 1, 1, 1, 0},
  };
  for (const Case& c : cases) {
    auto run = loopRun();
    addLine(*run, 0, 0, 1, 0);
    addLine(*run, 1, 0, 1, 1);
    addLine(*run, 1, 1, 0, 1);
    run->drawing.current.layer = c.layer;
    addLine(*run, 0, 1, 0, 0, c.lineType, c.colour);
    run->drawing.current.layer = 0;
    findLayerFaces(*run);
    EXPECT_EQ(run->drawing.stats.registeredFaces, c.faces) << c.name;
    EXPECT_EQ(edgeUses(*run), std::vector<int>(4, c.faces)) << c.name;
  }
}

TEST(LoopFinder, FaceTakesTheOutputColourOfItsLines) {
  auto run = loopRun();
  applyOption(*run, "/C654321");
  addOutline(*run, UnitSquare, 2);
  findLayerFaces(*run);
  EXPECT_EQ(run->drawing.stats.registeredFaces, 1);
  EXPECT_EQ(run->scene.materialKey.colour, 5);
}

TEST(LoopFinder, OutlineOf120LinesGivesA99VertexFaceAndTheEdgeCountWarning) {
  auto run = loopRun();
  // A 30 by 30 square in unit pieces, starting with the last piece of the left
  // side, so that lines 0 and 1 meet at the corner (0,0).
  addLine(*run, 0, 1, 0, 0);
  for (int s = 0; s < 30; ++s) addLine(*run, float(s), 0, float(s + 1), 0);
  for (int s = 0; s < 30; ++s) addLine(*run, 30, float(s), 30, float(s + 1));
  for (int s = 0; s < 30; ++s) addLine(*run, float(30 - s), 30, float(29 - s), 30);
  for (int s = 0; s < 29; ++s) addLine(*run, 0, float(30 - s), 0, float(29 - s));
  ASSERT_EQ(run->drawing.lines.count, 120);
  findLayerFaces(*run);

  EXPECT_EQ(run->drawing.stats.registeredFaces, 1);
  EXPECT_NE(run->drawing.warnings.edgeCount, 0);
  ASSERT_EQ(run->work.face.count, 99);
  // Far vertices of steps 1 to 98 (lines 1 to 98), then S, reached in step 120 by line 0.
  EXPECT_EQ(faceVertices(*run)[0], (Point{1, 0, 0}));
  EXPECT_EQ(faceVertices(*run)[29], (Point{30, 0, 0}));
  EXPECT_EQ(faceVertices(*run)[97], (Point{0, 22, 0}));
  EXPECT_EQ(faceVertices(*run)[98], (Point{0, 0, 0}));
  EXPECT_EQ(run->work.keys[98], 98.0f);
  EXPECT_EQ(run->work.keys[99], 0.0f);
  // Only the lines of the first 99 steps are marked.
  std::vector<int> uses = edgeUses(*run);
  EXPECT_EQ(uses[0], 0);
  for (int k = 1; k <= 99; ++k) EXPECT_EQ(uses[k], 1) << k;
  for (int k = 100; k < 120; ++k) EXPECT_EQ(uses[k], 0) << k;
}

TEST(LoopFinder, LooseLineAtACornerIsPeeledOffBeforeTheWalk) {
  auto run = loopRun();
  addLine(*run, 0, 0, 1, 0);
  addLine(*run, 1, 0, 1, 1);
  addLine(*run, 1, 1, 2, 2);  // sticks out; without peeling the walk would take it
  addLine(*run, 1, 1, 0, 1);
  addLine(*run, 0, 1, 0, 0);
  findLayerFaces(*run);
  EXPECT_EQ(faceVertices(*run), (std::vector<Point>{{1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 0}}));
  EXPECT_EQ(faceKeys(*run), (std::vector<float>{0, 1, 3, 4}));
  EXPECT_EQ(edgeUses(*run), (std::vector<int>{1, 1, 0, 1, 1}));
}

TEST(LoopFinder, TriangleOfTheLastThreeLinesIsFoundThroughItsFirstTwo) {
  auto run = loopRun();
  run->drawing.current.layer = 1;
  addLine(*run, 5, 5, 6, 5);  // another layer: never a first line here
  run->drawing.current.layer = 0;
  addLine(*run, 5, 5, 6, 6);  // a first line that meets nothing
  addOutline(*run, {{0, 0, 0}, {2, 0, 0}, {0, 2, 0}});
  findLayerFaces(*run);
  EXPECT_EQ(faceVertices(*run), (std::vector<Point>{{2, 0, 0}, {0, 2, 0}, {0, 0, 0}}));
  EXPECT_EQ(faceKeys(*run), (std::vector<float>{2, 3, 4}));
  EXPECT_EQ(edgeUses(*run), (std::vector<int>{0, 0, 1, 1, 1}));
  EXPECT_EQ(consoleOf(*run), "\x1b[1;75H20.0\x1b[1;75H40.0");
}

TEST(LoopFinder, SlopedOutlineIsAFaceOnlyWithinThePlaneTolerance) {
  // A roof rising 1 over 2 in y: the seed plane is -4y + 8z = 0. The far
  // corner (0,2) is lifted by 0.0005 (0.000447 off the plane, within 0.0005)
  // or by 0.001 (0.000894 off, outside).
  const struct {
    float lift;
    int faces;
  } cases[] = {{0.0f, 1}, {0.0005f, 1}, {0.001f, 0}};
  for (const auto& c : cases) {
    auto run = loopRun();
    float top = f32(1.0 + c.lift);
    addOutline(*run, {{0, 0, 0}, {4, 0, 0}, {4, 2, 1}, {0, 2, top}});
    findLayerFaces(*run);
    EXPECT_EQ(run->drawing.stats.registeredFaces, c.faces) << c.lift;
    if (c.faces == 1) {
      EXPECT_EQ(faceVertices(*run),
                (std::vector<Point>{{4, 0, 0}, {4, 2, 1}, {0, 2, top}, {0, 0, 0}}));
    }
  }
}

TEST(LoopFinder, BridgeWalkedBothWaysIsMarkedOnce) {
  auto run = loopRun();
  addOutline(*run, UnitSquare);
  addLine(*run, 1, 0, 2, 0);  // line 4 joins the two squares
  addOutline(*run, {{2, 0, 0}, {3, 0, 0}, {3, 1, 0}, {2, 1, 0}});
  findLayerFaces(*run);
  EXPECT_EQ(run->drawing.stats.registeredFaces, 1);
  EXPECT_EQ(faceKeys(*run), (std::vector<float>{0, 4, 5, 6, 7, 8, 4, 1, 2, 3}));
  EXPECT_EQ(faceVertices(*run)[5], (Point{2, 0, 0}));
  EXPECT_EQ(faceVertices(*run)[6], (Point{1, 0, 0}));
  EXPECT_EQ(edgeUses(*run), std::vector<int>(9, 1));
}

namespace {

// Two lines between S = (0,0) and U = (0,1), then three walls from U along +x,
// each drawn twice, ending at (1,1), (2,1) and (3,1). Back at U from the end of
// one wall, going on along another wall is a turn of 0 and always wins over
// the way down to S, so the walk bounces between the wall ends for ever.
void addTrap(Run& run) {
  addLine(run, 0, 0, 0, 1);
  addLine(run, 0, 1, 0, 0);
  for (int copy = 0; copy < 2; ++copy)
    for (int m = 1; m <= 3; ++m) addLine(run, 0, 1, float(m), 1);
}

}  // namespace

TEST(LoopFinder, WalkThatNeverClosesIsAbandonedAfter600Steps) {
  auto run = loopRun();
  addTrap(*run);
  LoopFinder& f = run->loops;
  for (int p = 0; p < 8; ++p) f.candidate[p] = static_cast<int16_t>(p);
  run->work.plane = FacePlane{0, 0, 1, 0};
  linkCandidates(*run, 8);
  int active = 8;
  float x = 1e35f, y = 1e35f, z = 0;
  findLowestVertex(*run, 8, x, y, z);
  EXPECT_EQ((Point{x, y, z}), (Point{0, 0, 0}));
  EXPECT_EQ(traceFace(*run, active, 8, x, y, z), 0);
  EXPECT_EQ(active, 8 - 600);
  // Walked: line 0 from S, then the first two walls, out and back, again and again.
  EXPECT_EQ(std::vector<int>(f.candidate, f.candidate + 8),
            (std::vector<int>{-1, 1, -1, -1, 4, 5, 6, 7}));
  EXPECT_EQ(run->drawing.stats.registeredFaces, 0);
  EXPECT_EQ(run->drawing.warnings.edgeCount, 0);

  auto whole = loopRun();
  addTrap(*whole);
  findLayerFaces(*whole);
  EXPECT_EQ(whole->drawing.stats.registeredFaces, 0);
  EXPECT_EQ(edgeUses(*whole), std::vector<int>(8, 0));
  EXPECT_EQ(whole->drawing.warnings.edgeCount, 0);
}

TEST(LoopFinder, WalkFromAVertexWithOnlyZeroLengthLinesRemovesNothing) {
  auto run = loopRun();
  addLine(*run, 0, 0, 0, 0);
  addLine(*run, 0, 0, 0, 0);
  LoopFinder& f = run->loops;
  f.candidate[0] = 0;
  f.candidate[1] = 1;
  linkCandidates(*run, 2);
  int active = 2;
  EXPECT_EQ(traceFace(*run, active, 2, 0, 0, 0), 0);
  EXPECT_EQ(active, 1);
  EXPECT_EQ(run->work.face.count, 1);
  EXPECT_EQ(f.candidate[0], 0);
  EXPECT_EQ(f.candidate[1], 1);
}

TEST(LoopFinder, DirectionAngleUsesTheAxesOfTheProjection) {
  EXPECT_DOUBLE_EQ(directionAngle(ProjectXY, 1, 1, 1, 1, 2, 5), atan2(1.0, 0.0));
  EXPECT_DOUBLE_EQ(directionAngle(ProjectXZ, 1, 1, 1, 0, 9, 1), atan2(0.0, -1.0));
  EXPECT_DOUBLE_EQ(directionAngle(ProjectYZ, 1, 1, 1, 9, 1, 0), atan2(-1.0, 0.0));
  EXPECT_EQ(directionAngle(ProjectXY, 1, 1, 1, 1, 1, 7), 0.0);
}

TEST(LoopFinder, EndpointsMatchWithinTheToleranceInAllThreeCoordinates) {
  auto run = loopRun();
  addLine3(*run, {0, 0, 0}, {1, 2, 3});
  EXPECT_TRUE(startMatches(*run, 0, 0.00005f, -0.00004f, 0));
  EXPECT_FALSE(startMatches(*run, 0, 0, 0, 0.0001f));
  EXPECT_TRUE(endMatches(*run, 0, 1, 2, 3));
  EXPECT_FALSE(endMatches(*run, 0, 1, 2, 0));
  EXPECT_FALSE(startMatches(*run, 0, 1, 2, 3));
}

TEST(LoopFinder, PeelingRemovesChainsOfLooseEnds) {
  auto run = loopRun();
  addOutline(*run, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}});
  addLine(*run, 1, 1, 2, 2);  // a tail of two lines off the triangle
  addLine(*run, 2, 2, 3, 3);
  LoopFinder& f = run->loops;
  for (int p = 0; p < 5; ++p) f.candidate[p] = static_cast<int16_t>(p);
  linkCandidates(*run, 5);
  int active = 5;
  pruneOpenEnds(*run, active, 5);
  EXPECT_EQ(active, 3);
  EXPECT_EQ(std::vector<int>(f.candidate, f.candidate + 5), (std::vector<int>{0, 1, 2, -1, -1}));
  // The corner (1,1) is met by two triangle sides.
  EXPECT_EQ(f.degrees.ofEnd[2][0], 2);
}

// The core is what peeling the whole layer leaves: a tail off a triangle goes,
// a line bridging two triangles stays (each of its ends meets two more
// lines), and so does a triangle whose corner closes only within the
// tolerance; a fan, whose far ends no other line meets, leaves nothing.
TEST(LoopFinder, CoreIsWhatPeelingTheWholeLayerLeaves) {
  struct Row {
    const char* name;
    std::vector<std::vector<Point>> lines;
    std::vector<int> core;
  } rows[] = {
      {"triangle with a tail",
       {{{0, 0, 0}, {1, 0, 0}},
        {{1, 0, 0}, {1, 1, 0}},
        {{1, 1, 0}, {0, 0, 0}},
        {{1, 1, 0}, {2, 2, 0}},
        {{2, 2, 0}, {3, 3, 0}}},
       {1, 1, 1, 0, 0}},
      {"triangles and a bridge",
       {{{0, 0, 0}, {1, 0, 0}},
        {{1, 0, 0}, {0, 1, 0}},
        {{0, 1, 0}, {0, 0, 0}},
        {{1, 0, 0}, {5, 0, 0}},
        {{5, 0, 0}, {6, 0, 0}},
        {{6, 0, 0}, {5, 1, 0}},
        {{5, 1, 0}, {5, 0, 0}}},
       {1, 1, 1, 1, 1, 1, 1}},
      {"triangle closed within the tolerance",
       {{{0, 0, 0}, {1, 0, 0}}, {{1, 0, 0}, {0, 1, 0}}, {{0, 1, 0}, {0.00004f, 0, 0}}},
       {1, 1, 1}},
      {"triangle left open by twice the tolerance",
       {{{0, 0, 0}, {1, 0, 0}}, {{1, 0, 0}, {0, 1, 0}}, {{0, 1, 0}, {0.0001f, 0, 0}}},
       {0, 0, 0}},
      {"fan", {{{0, 0, 0}, {1, 0, 0}}, {{0, 0, 0}, {0, 1, 0}}, {{0, 0, 0}, {1, 1, 0}}}, {0, 0, 0}},
      // Both ends of a line of no length meet it; alone it is not a loop.
      {"line of no length on a triangle's corner",
       {{{0, 0, 0}, {1, 0, 0}},
        {{1, 0, 0}, {0, 1, 0}},
        {{0, 1, 0}, {0, 0, 0}},
        {{0, 0, 0}, {0, 0, 0}},
        {{4, 4, 0}, {4, 4, 0}}},
       {1, 1, 1, 1, 0}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    auto run = loopRun();
    for (const auto& line : row.lines) addLine3(*run, line[0], line[1]);
    beginLayerSearch(*run);
    ASSERT_TRUE(run->loops.core.found);
    std::vector<int> core;
    for (int k = 0; k < run->drawing.lines.count; ++k) core.push_back(run->loops.core.holds[k]);
    EXPECT_EQ(core, row.core);
  }
}

namespace {

// The outline of a square of side pieces of 1, pieces a side, from (0, 0)
// along x first. Each piece starts exactly at its corner and ends at the next
// corner moved by `moved` tolerances along x and y, so that the two endpoints
// at a corner meet without lying at one point.
void drawMovedOutline(Run& run, int pieces, double moved) {
  const double t = run.drawing.extents.tolerance;
  std::vector<Point> corners;
  for (int s = 0; s < pieces; ++s) corners.push_back({float(s), 0, 0});
  for (int s = 0; s < pieces; ++s) corners.push_back({float(pieces), float(s), 0});
  for (int s = 0; s < pieces; ++s) corners.push_back({float(pieces - s), float(pieces), 0});
  for (int s = 0; s < pieces; ++s) corners.push_back({0, float(pieces - s), 0});
  for (size_t i = 0; i < corners.size(); ++i) {
    Point next = corners[(i + 1) % corners.size()];
    addLine3(run, corners[i], {f32(next.x + moved * t), f32(next.y + moved * t), 0});
  }
}

}  // namespace

// Over a full registry only a walk of more than 99 steps still shows. Where
// the endpoints fall into classes that meet each other and nothing else, and
// the directions from each class towards its neighbours stay apart whatever
// the points' last bits, a walk that closes passes each pair of neighbouring
// classes at most once, and once more its start: 49 pairs keep every walk
// within 99 steps, 50 do not.
TEST(LoopFinder, WalksBetweenClassesOfPointsAreBoundedByTheirPairs) {
  struct Row {
    const char* name;
    void (*draw)(::Run&);
    bool bounded;
  } rows[] = {
      {"square, corners moved", [](::Run& run) { drawMovedOutline(run, 1, 0.4); }, true},
      {"square drawn twice at exactly its corners",
       [](::Run& run) {
         addOutline(run, UnitSquare);
         addOutline(run, UnitSquare);
       },
       true},
      {"48 pieces: 48 pairs", [](::Run& run) { drawMovedOutline(run, 12, 0.4); }, true},
      // A piece across the corner (0, 0): 45 degrees from both sides.
      {"48 pieces and one across a corner: 49 pairs",
       [](::Run& run) {
         drawMovedOutline(run, 12, 0.4);
         addLine3(run, {1, 0, 0}, {0, 1, 0});
       },
       true},
      {"48 pieces and two across corners: 50 pairs",
       [](::Run& run) {
         drawMovedOutline(run, 12, 0.4);
         addLine3(run, {1, 0, 0}, {0, 1, 0});
         addLine3(run, {11, 0, 0}, {12, 1, 0});
       },
       false},
      {"52 pieces", [](::Run& run) { drawMovedOutline(run, 13, 0.4); }, false},
      {"square and a line of no length at a corner",
       [](::Run& run) {
         drawMovedOutline(run, 1, 0.4);
         addLine3(run, {0, 0, 0}, {f32(0.3 * run.drawing.extents.tolerance), 0, 0});
       },
       false},
      // Seen from (0, 0), (1, 0) and (2, 0) lie the same way.
      {"square and a line along a side beyond its corner",
       [](::Run& run) {
         drawMovedOutline(run, 1, 0.4);
         addLine3(run, {0, 0, 0}, {2, 0, 0});
       },
       false},
      // At (0, 0): 0 meets 0.6 t and 0.6 t meets 1.2 t, but 0 does not meet 1.2 t.
      {"square with a corner of points that do not all meet",
       [](::Run& run) {
         drawMovedOutline(run, 1, 0.6);
         addLine3(run, {f32(1.2 * run.drawing.extents.tolerance), 0, 0}, {1, 1, 0});
       },
       false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    auto run = loopRun();
    row.draw(*run);
    beginLayerSearch(*run);
    ASSERT_TRUE(run->loops.meetings.listed);
    run->work.plane = {0, 0, 1, 0};
    const int filled = run->drawing.lines.count;
    for (int p = 0; p < filled; ++p) run->loops.candidate[p] = static_cast<int16_t>(p);
    EXPECT_EQ(walksStayShort(*run, filled), row.bounded);
  }
}

namespace {

// runs[0] went through the indexes and runs[1] through the plain scans: what
// they leave must be the same.
void expectWhatThePlainScansLeave(const std::vector<RunPtr>& runs, int drawing,
                                  bool sameSceneFace) {
  EXPECT_EQ(edgeUses(*runs[0]), edgeUses(*runs[1])) << drawing;
  EXPECT_EQ(faceNumbers(*runs[0]), faceNumbers(*runs[1])) << drawing;
  EXPECT_EQ(runs[0]->drawing.stats.registeredFaces, runs[1]->drawing.stats.registeredFaces);
  if (sameSceneFace) {
    EXPECT_EQ(faceVertices(*runs[0]), faceVertices(*runs[1])) << drawing;
  }
  EXPECT_EQ(consoleOf(*runs[0]), consoleOf(*runs[1])) << drawing;
  EXPECT_EQ(outputOf(*runs[0]), outputOf(*runs[1])) << drawing;
  EXPECT_EQ(runs[0]->drawing.warnings.edgeCount, runs[1]->drawing.warnings.edgeCount);
  EXPECT_EQ(runs[0]->drawing.warnings.faceCount != 0, runs[1]->drawing.warnings.faceCount != 0);
  const FacePlane& p = runs[0]->work.plane;
  const FacePlane& q = runs[1]->work.plane;
  EXPECT_TRUE(p.a == q.a && p.b == q.b && p.c == q.c && p.d == q.d) << drawing;
}

// Random drawings on a small grid, with points moved by up to 1.5 tolerances so
// that equality is not transitive, converted through the indexes and again with
// the plain scans; prepare sets up the registry and warnings of both runs first.
// The SceneFace is compared too unless the registry fills up: the walks left
// out then would only leave vertices there that every later writer replaces.
// Returns the faces registered by the indexed runs.
int compareWithThePlainScans(unsigned seed, int drawings, void (*prepare)(Run&),
                             bool sameSceneFace = true) {
  std::mt19937 random(seed);
  int faces = 0;
  for (int drawing = 0; drawing < drawings; ++drawing) {
    std::vector<RunPtr> runs;
    runs.push_back(loopRun());
    runs.push_back(loopRun());
    runs[1]->plainLoopFinder = true;
    for (auto& run : runs) prepare(*run);
    int before = runs[0]->drawing.stats.registeredFaces;
    // Pieces of a lattice, across and along, some diagonal or longer, some
    // drawn twice or the other way round; every fifth drawing lies on a slope.
    bool sloped = drawing % 5 == 0;
    int lines = 3 + static_cast<int>(random() % 80);
    for (int n = 0; n < lines; ++n) {
      const int step[8][2] = {{1, 0}, {0, 1}, {1, 0}, {0, 1}, {1, 1}, {1, -1}, {2, 0}, {0, 2}};
      int x = static_cast<int>(random() % 5), y = static_cast<int>(random() % 5);
      int d = static_cast<int>(random() % 8);
      float c[6] = {float(x), float(y), 0, float(x + step[d][0]), float(y + step[d][1]), 0};
      if (sloped) {
        c[2] = c[1] / 2;
        c[5] = c[4] / 2;
      } else if (random() % 10 == 0) {
        c[2] = c[5] = 1;
      }
      for (float& v : c)
        if (random() % 4 == 0) v = f32(v + (double(random() % 7) - 3.0) * 0.000025);
      if (random() % 2 == 0) {
        std::swap(c[0], c[3]);
        std::swap(c[1], c[4]);
        std::swap(c[2], c[5]);
      }
      int type = random() % 12 == 0 ? 2 : 1;
      int colour = random() % 10 == 0 ? 2 : 1;
      for (auto& run : runs) addLine3(*run, {c[0], c[1], c[2]}, {c[3], c[4], c[5]}, type, colour);
    }
    for (auto& run : runs) findLayerFaces(*run);
    faces += runs[0]->drawing.stats.registeredFaces - before;
    expectWhatThePlainScansLeave(runs, drawing, sameSceneFace);
  }
  return faces;
}

}  // namespace

// The endpoint index must find exactly what the plain scans find.
TEST(LoopFinder, EndpointIndexFindsWhatThePlainScansFind) {
  int faces = compareWithThePlainScans(7, 300, [](::Run&) {});
  EXPECT_GT(faces, 300) << faces;  // the drawings do make faces
}

// A full registry rejects every face, so walks over a full registry may be cut
// short; what shows must stay as the plain search leaves it: the registry that
// fills up during the layer, the full one that has not yet said so, the one that
// has (where only the edge-count warning can still be raised), and the one with
// both warnings raised (where a seed pair leaves only its face plane).
TEST(LoopFinder, WalksOverAFullRegistryLeaveWhatThePlainSearchLeaves) {
  int faces = compareWithThePlainScans(
      11, 60, [](::Run& run) { run.drawing.stats.registeredFaces = MaxRegisteredFaces - 2; },
      false);
  EXPECT_GT(faces, 30) << faces;
  compareWithThePlainScans(
      12, 60, [](::Run& run) { run.drawing.stats.registeredFaces = MaxRegisteredFaces; }, false);
  compareWithThePlainScans(
      13, 60,
      [](::Run& run) {
        run.drawing.stats.registeredFaces = MaxRegisteredFaces;
        run.drawing.warnings.faceCount = 1;
      },
      false);
  compareWithThePlainScans(
      14, 60,
      [](::Run& run) {
        run.drawing.stats.registeredFaces = MaxRegisteredFaces;
        run.drawing.warnings.faceCount = 1;
        run.drawing.warnings.edgeCount = 1;
      },
      false);
}

namespace {

constexpr double Turn = 6.283184;

// n lines from the origin to a circle of radius 10. Sloped, the far ends rise
// from 0.5 to 2.5, so that every pair of lines spans a seed plane of its own.
void drawFan(Run& run, int n, bool sloped) {
  for (int k = 0; k < n; ++k)
    addLine3(run, {0, 0, 0},
             {f32(10 * cos(Turn * k / n)), f32(10 * sin(Turn * k / n)),
              sloped ? f32(0.5 + 2.0 * k / n) : 0.0f});
}

// Tiles of 1 by 1, a row of pieces along and then the pieces across, with a
// rosette of n joints and a ring of n pieces of radius 2.5 around the middle
// corner. Tilted, it all lies on the slope z = 0.3 x + 0.1 y.
void drawHall(Run& run, int tiles, int n, bool tilted) {
  auto at = [&](double x, double y) {
    return Point{f32(x), f32(y), tilted ? f32(0.3 * x + 0.1 * y) : 0.0f};
  };
  for (int r = 0; r <= tiles; ++r) {
    for (int c = 0; c < tiles; ++c) addLine3(run, at(c, r), at(c + 1, r));
    if (r == tiles) break;
    for (int c = 0; c <= tiles; ++c) addLine3(run, at(c, r), at(c, r + 1));
  }
  const double middle = tiles / 2;
  auto ring = [&](int k) {
    return at(middle + 2.5 * cos(Turn * k / n), middle + 2.5 * sin(Turn * k / n));
  };
  for (int k = 0; k < n; ++k) addLine3(run, at(middle, middle), ring(k));
  for (int k = 0; k < n; ++k) addLine3(run, ring(k), ring((k + 1) % n));
}

// Pieces of a lattice whose ends lie on, just inside and just outside the
// edge of the plane slab of z = 0, and somewhat farther: leaves that hold them
// are neither wholly inside nor wholly outside, and the plain test decides.
void drawSlabEdge(Run& run, unsigned seed, int n) {
  std::mt19937 random(seed);
  const float t = f32(double(run.drawing.settings.scaleFactor) * 0.5);
  const float heights[] = {
      0, t, -t, nextafterf(t, 0), nextafterf(t, 1), -nextafterf(t, 1), f32(2.0 * t), 0, 0};
  auto height = [&] { return heights[random() % 9]; };
  for (int k = 0; k < n; ++k) {
    float x = float(random() % 6), y = float(random() % 6);
    bool along = random() % 2 == 0;
    addLine3(run, {x, y, height()}, {along ? x + 1 : x, along ? y : y + 1, height()});
  }
}

// n copies of the unit square, each corner moved by up to 2 * step tolerances.
void drawMovedCopies(Run& run, int n, double step = 0.3) {
  const double t = run.drawing.extents.tolerance;
  for (int k = 0; k < n; ++k) {
    auto move = [&](float v, int at) { return f32(v + t * step * ((k + at) % 5 - 2)); };
    addOutline(run, {{move(0, 0), move(0, 1), 0},
                     {move(1, 2), move(0, 3), 0},
                     {move(1, 4), move(1, 0), 0},
                     {move(0, 1), move(1, 2), 0}});
  }
}

// The outline of a square of side pieces of 1, pieces a side.
void drawLongOutline(Run& run, int pieces) {
  std::vector<Point> corners;
  for (int s = 0; s < pieces; ++s) corners.push_back({float(s), 0, 0});
  for (int s = 0; s < pieces; ++s) corners.push_back({float(pieces), float(s), 0});
  for (int s = 0; s < pieces; ++s) corners.push_back({float(pieces - s), float(pieces), 0});
  for (int s = 0; s < pieces; ++s) corners.push_back({0, float(pieces - s), 0});
  addOutline(run, corners);
}

// A sloped fan of 100 lines with a unit square at every fifth far end.
void drawFanWithSquares(Run& run) {
  drawFan(run, 100, true);
  for (int k = 0; k < 100; k += 5) {
    const LineTable& lines = run.drawing.lines;
    Point end{lines.x2[k], lines.y2[k], lines.z2[k]};
    addOutline(
        run,
        {end, {end.x + 1, end.y, end.z}, {end.x + 1, end.y + 1, end.z}, {end.x, end.y + 1, end.z}});
  }
}

// The outline of the unit square drawn 16 times over.
void drawSquareCopies(Run& run) {
  for (int k = 0; k < 16; ++k) addOutline(run, UnitSquare);
}

}  // namespace

// Layers crowded with lines that meet at one point or lie on each other, as
// in the benchmark, lines on the edge of the plane slab, and a full LineTable:
// the slab index, the seed planes it does not gather again, the point groups,
// the walks left out over a full registry and the registry's hash must leave
// what the plain scans leave, with an empty registry, one that fills up, and a
// full one that has said so.
TEST(LoopFinder, SlabIndexFindsWhatThePlainScansFind) {
  struct Row {
    const char* name;
    void (*draw)(::Run&);
    int registered;  // registered faces before the layer
  } rows[] = {
      {"sloped fan", [](::Run& run) { drawFan(run, 200, true); }, 0},
      {"flat fan", [](::Run& run) { drawFan(run, 60, false); }, 0},
      // A core small enough to be looked through before each seed plane is
      // gathered, and one that is counted in the CandidateLists.
      {"sloped fan and a square",
       [](::Run& run) {
         drawFan(run, 100, true);
         addOutline(run, {{10, 0, 0.5f}, {11, 0, 0.5f}, {11, 1, 0.5f}, {10, 1, 0.5f}});
       },
       0},
      {"sloped fan with a square at every fifth far end", drawFanWithSquares, 0},
      {"square copies", drawSquareCopies, 0},
      {"square copies, registry filling up", drawSquareCopies, MaxRegisteredFaces - 40},
      {"hall", [](::Run& run) { drawHall(run, 6, 40, false); }, 0},
      {"tilted hall", [](::Run& run) { drawHall(run, 6, 40, true); }, 0},
      {"tilted hall, full registry", [](::Run& run) { drawHall(run, 6, 40, true); },
       MaxRegisteredFaces},
      {"square copies, full registry", drawSquareCopies, MaxRegisteredFaces},
      // Corners that meet within the tolerance but not exactly, and not all
      // of them meet each other.
      {"square copies moved within the tolerance", [](::Run& run) { drawMovedCopies(run, 16); }, 0},
      {"square copies moved within the tolerance, registry filling up",
       [](::Run& run) { drawMovedCopies(run, 16); }, MaxRegisteredFaces - 40},
      // 0 and -0 are equal, but angles towards them may differ by a full turn.
      {"square copies with signed zeros",
       [](::Run& run) {
         for (int k = 0; k < 8; ++k) {
           float zero = k % 2 == 0 ? 0.0f : -0.0f;
           addOutline(run, {{zero, zero, 0}, {1, zero, 0}, {1, 1, zero}, {zero, 1, 0}});
         }
       },
       0},
      // 120 ways round one outline: its walk is long enough to raise the warning.
      {"outline of 120 lines, full registry", [](::Run& run) { drawLongOutline(run, 30); },
       MaxRegisteredFaces},
      // Corners whose two endpoints meet a little apart: with 48 pairs of
      // them every walk is bounded, with 120 the walk raises the warning.
      {"outline of 48 lines with corners moved, full registry",
       [](::Run& run) { drawMovedOutline(run, 12, 0.4); }, MaxRegisteredFaces},
      {"outline of 120 lines with corners moved, full registry",
       [](::Run& run) { drawMovedOutline(run, 30, 0.4); }, MaxRegisteredFaces},
      {"square copies with corners moved, full registry",
       [](::Run& run) {
         for (int k = 0; k < 16; ++k) drawMovedOutline(run, 1, 0.1 * (k % 5));
       },
       MaxRegisteredFaces},
      {"slab edge", [](::Run& run) { drawSlabEdge(run, 5, 300); }, 0},
      {"full line table",
       [](::Run& run) {
         // Layer 1 first, then layer 0, which is searched, up to the last row.
         run.drawing.current.layer = 1;
         drawSlabEdge(run, 6, LineRows - 1 - 300);
         run.drawing.current.layer = 0;
         drawHall(run, 4, 16, true);
         drawFan(run, 60, true);
         drawSlabEdge(run, 7, LineRows - 1 - run.drawing.lines.count);
       },
       0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    std::vector<RunPtr> runs;
    runs.push_back(loopRun());
    runs.push_back(loopRun());
    runs[1]->plainLoopFinder = true;
    for (auto& run : runs) {
      run->drawing.stats.registeredFaces = row.registered;
      if (row.registered == MaxRegisteredFaces) run->drawing.warnings.faceCount = 1;
      row.draw(*run);
      findLayerFaces(*run);
    }
    EXPECT_TRUE(runs[0]->loops.slabs.built);
    expectWhatThePlainScansLeave(runs, 0, row.registered == 0);
  }
}

namespace {

// A flat grid of n by n unit squares, row after row: the pieces along a row,
// then the pieces across above it, each a line of its own.
void drawGrid(Run& run, int n) {
  for (int r = 0; r <= n; ++r) {
    for (int c = 0; c < n; ++c) addLine3(run, {float(c), float(r), 0}, {float(c + 1), float(r), 0});
    if (r == n) break;
    for (int c = 0; c <= n; ++c)
      addLine3(run, {float(c), float(r), 0}, {float(c), float(r + 1), 0});
  }
}

}  // namespace

// Each shortcut fires on the drawings it was made for, and the bytes stay
// those of the plain twin, which takes none. (A shortcut that stopped firing
// would leave every other test green.)
TEST(LoopFinder, EachShortcutFiresWhereItWasMadeTo) {
  struct Row {
    const char* name;
    void (*draw)(::Run&);
    int registered;  // registered faces before the layer; full: with its warning
    bool edgeWarned;
    std::vector<Shortcut> fires;
  } rows[] = {
      // Every corner a point of its own, bit for bit, and several walks a list.
      {"grid",
       [](::Run& run) { drawGrid(run, 12); },
       0,
       false,
       {LowestFromGroups, LinksFromOwners}},
      // Every seed pair spans z = 0, in leaves wholly inside its slab; 40
      // joints meet at the middle corner and lead to one point each.
      {"hall",
       [](::Run& run) { drawHall(run, 6, 40, false); },
       0,
       false,
       {SameGathering, RepeatedWalks, OnePointAhead, LowestFromGroups}},
      {"tilted hall, full registry",
       [](::Run& run) { drawHall(run, 6, 40, true); },
       MaxRegisteredFaces,
       false,
       {RegistryFull, RepeatedWalks, ShortWalks}},
      // A fan has no core: every line has a loose end.
      {"flat fan", [](::Run& run) { drawFan(run, 60, false); }, 0, false, {FewCoreLinesAhead}},
      // A core of 80 lines, too large to be looked through before gathering.
      {"sloped fan with a square at every fifth far end",
       drawFanWithSquares,
       0,
       false,
       {FewCoreLines}},
      // 32 ways on at each corner, to two points, each drawn 16 times over.
      {"square copies",
       drawSquareCopies,
       0,
       false,
       {RepeatedWalks, OnePointAhead, TurnAsLast, LowestFromGroups}},
      {"square copies, full registry",
       drawSquareCopies,
       MaxRegisteredFaces,
       false,
       {ShortLayerWalks}},
      {"square copies, full registry, both warnings",
       drawSquareCopies,
       MaxRegisteredFaces,
       true,
       {NothingLeft}},
      // Corners that meet within the tolerance but not at one point: no exact groups.
      {"square copies moved within the tolerance",
       [](::Run& run) { drawMovedCopies(run, 16); },
       0,
       false,
       {LowestAsBefore}},
      // Moved less, the points of each corner all meet each other: one closed list a corner.
      {"square copies moved a little",
       [](::Run& run) { drawMovedCopies(run, 16, 0.1); },
       0,
       false,
       {LowestAsBefore, LinksFromOwners}},
  };
  bool fired[ShortcutKinds] = {};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    std::vector<RunPtr> runs;
    runs.push_back(loopRun());
    runs.push_back(loopRun());
    runs[1]->plainLoopFinder = true;
    for (auto& run : runs) {
      run->drawing.stats.registeredFaces = row.registered;
      if (row.registered == MaxRegisteredFaces) run->drawing.warnings.faceCount = 1;
      if (row.edgeWarned) run->drawing.warnings.edgeCount = 1;
      row.draw(*run);
      findLayerFaces(*run);
    }
    for (Shortcut s : row.fires) {
      EXPECT_GT(runs[0]->loops.shortcutTaken[s], 0) << shortcutName(s);
      fired[s] = true;
    }
    expectWhatThePlainScansLeave(runs, 0, row.registered == 0);
  }
  for (int s = 0; s < ShortcutKinds; ++s)
    EXPECT_TRUE(fired[s]) << shortcutName(Shortcut(s)) << " is looked for in no row";
}

// 230 lines of no length at the square's corner: all at exactly the corner
// (they share one list of meeting endpoints), or spread along x within the
// tolerance (each meets all the others, so their lists, all alike, are shared
// too; EachLayerIsSearchedWithItsOwnRecords has lists that outgrow the
// table). The square is still found, and the walks from the corner that
// follow it (only lines of no length are left there) take no line away.
TEST(LoopFinder, LinesOfNoLengthAtACornerLeaveTheSquare) {
  for (float spread : {0.0f, 1e-7f}) {
    std::vector<RunPtr> runs;
    runs.push_back(loopRun());
    runs.push_back(loopRun());
    runs[1]->plainLoopFinder = true;
    for (auto& run : runs) {
      addOutline(*run, UnitSquare);
      for (int n = 0; n < 230; ++n) {
        float x = f32(double(spread) * (n + 1));
        addLine(*run, x, 0, x, 0);
      }
      findLayerFaces(*run);
    }
    for (auto& run : runs) {
      EXPECT_EQ(run->drawing.stats.registeredFaces, 1);
      // The last walk stepped back at once, recording no line over the square's keys.
      EXPECT_EQ(run->work.face.count, 1);
      EXPECT_EQ(std::vector<float>(run->work.keys + 1, run->work.keys + 5),
                (std::vector<float>{0, 1, 2, 3}));
      std::vector<int> uses(234, 0);
      uses[0] = uses[1] = uses[2] = uses[3] = 1;
      EXPECT_EQ(edgeUses(*run), uses);
    }
    EXPECT_EQ(consoleOf(*runs[0]), consoleOf(*runs[1]));
    EXPECT_EQ(outputOf(*runs[0]), outputOf(*runs[1]));
  }
}

// The loop finder's records of a layer are begun anew for each layer: a layer
// whose lines leave one of them unbuilt (coordinates too far out for the
// endpoint index, one that is not a number for the slab index, more meetings
// than the meeting table holds) or whose walks are long must not take over
// what the layer before left. Both layers are drawn first, as the driver
// reads them, and searched one after the other.
TEST(LoopFinder, EachLayerIsSearchedWithItsOwnRecords) {
  struct Row {
    const char* name;
    void (*first)(::Run&);
    void (*second)(::Run&);
    int registered;  // full: with its warning
  } rows[] = {
      {"squares too far out for the endpoint index", [](::Run& run) { drawGrid(run, 4); },
       [](::Run& run) {
         for (int k = 0; k < 3; ++k)
           addOutline(run, {{1e8, 0, 0}, {2e8, 0, 0}, {2e8, 1e8, 0}, {1e8, 1e8, 0}});
       },
       0},
      {"squares and a coordinate that is not a number", [](::Run& run) { drawGrid(run, 4); },
       [](::Run& run) {
         drawSquareCopies(run);
         addLine3(run, {0, 0, 0}, {std::nanf(""), 1, 0});
       },
       0},
      // Lines of no length 0.01 tolerances apart: each meets the 200
      // nearest, no two the same ones, before the square's endpoints are listed.
      {"more meetings than the meeting table holds", drawSquareCopies,
       [](::Run& run) {
         for (int n = 0; n < 1000; ++n) {
           const float x = f32(1e-3 + 5e-7 * n);
           addLine(run, x, 0, x, 0);
         }
         addOutline(run, UnitSquare);
       },
       0},
      // Over a full registry the copies' walks are all short; the outline's are not.
      {"a long outline after short walks, full registry", drawSquareCopies,
       [](::Run& run) {
         // Lines 0 and 1 of the layer meet at the corner (0, 0).
         addLine(run, 0, 1, 0, 0);
         for (int s = 0; s < 30; ++s) addLine(run, float(s), 0, float(s + 1), 0);
         for (int s = 0; s < 30; ++s) addLine(run, 30, float(s), 30, float(s + 1));
         for (int s = 0; s < 30; ++s) addLine(run, float(30 - s), 30, float(29 - s), 30);
         for (int s = 0; s < 29; ++s) addLine(run, 0, float(30 - s), 0, float(29 - s));
       },
       MaxRegisteredFaces},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    std::vector<RunPtr> runs;
    runs.push_back(loopRun());
    runs.push_back(loopRun());
    runs[1]->plainLoopFinder = true;
    for (auto& run : runs) {
      run->drawing.stats.registeredFaces = row.registered;
      if (row.registered == MaxRegisteredFaces) run->drawing.warnings.faceCount = 1;
      row.first(*run);
      run->drawing.current.layer = 1;
      row.second(*run);
      for (int layer : {0, 1}) {
        run->drawing.current.layer = layer;
        findLayerFaces(*run);
      }
    }
    expectWhatThePlainScansLeave(runs, 0, row.registered == 0);
  }
}

TEST(LoopFinder, WritesTheSquareAsADoubleSidedFaceSet) {
  auto run = loopRun();
  addOutline(*run, UnitSquare);
  findLayerFaces(*run);
  const std::string corners =
      "\t\t\t1.000000 0.000000 0.000000,\r\n\t\t\t1.000000 1.000000 0.000000,\r\n"
      "\t\t\t0.000000 1.000000 0.000000,\r\n\t\t\t0.000000 0.000000 0.000000,\r\n";
  const std::string face =
      "\tCoordinate3 {\r\n\t\tpoint [\r\n" + corners + corners +
      "\t\t\t]\r\n\t\t}\r\n"
      "\tIndexedFaceSet {\r\n\t\tcoordIndex [\r\n"
      "\t\t\t0, 1, 2, 3, -1,\r\n\t\t\t7, 6, 5, 4, -1 \r\n\t\t\t]\r\n\t\t} \r\n";
  std::string output = outputOf(*run);
  ASSERT_GE(output.size(), face.size());
  EXPECT_EQ(output.substr(output.size() - face.size()), face);
  EXPECT_EQ(output.find("IndexedFaceSet"), output.rfind("IndexedFaceSet"));
}

// A full registry that has said so rejects the 120-line outline, but the walk
// around it still raises the edge-count warning; nothing is written or marked.
TEST(LoopFinder, FullRegistryStillLetsALongWalkRaiseTheEdgeCountWarning) {
  auto run = loopRun();
  run->drawing.stats.registeredFaces = MaxRegisteredFaces;
  run->drawing.warnings.faceCount = 1;
  addLine(*run, 0, 1, 0, 0);
  for (int s = 0; s < 30; ++s) addLine(*run, float(s), 0, float(s + 1), 0);
  for (int s = 0; s < 30; ++s) addLine(*run, 30, float(s), 30, float(s + 1));
  for (int s = 0; s < 30; ++s) addLine(*run, float(30 - s), 30, float(29 - s), 30);
  for (int s = 0; s < 29; ++s) addLine(*run, 0, float(30 - s), 0, float(29 - s));
  findLayerFaces(*run);
  EXPECT_NE(run->drawing.warnings.edgeCount, 0);
  EXPECT_EQ(run->drawing.stats.registeredFaces, MaxRegisteredFaces);
  EXPECT_EQ(outputOf(*run), "");
  EXPECT_EQ(edgeUses(*run), std::vector<int>(120, 0));
}

// With the registry full and both warnings raised, the square and the upright
// triangle after it are not walked; the progress is shown for first lines 0 to
// 4 of 7, and the face plane is that of the last seed pair, lines 4 and 5:
// P3 = (5,0,1), P1 = (5,0,0), P2 = (5,1,0) give (1, 0, 0) and d = -5.
TEST(LoopFinder, FullRegistryWithBothWarningsLeavesTheProgressAndTheLastFacePlane) {
  for (bool scans : {false, true}) {
    auto run = loopRun();
    run->plainLoopFinder = scans;
    run->drawing.stats.registeredFaces = MaxRegisteredFaces;
    run->drawing.warnings.faceCount = 1;
    run->drawing.warnings.edgeCount = 1;
    addOutline(*run, UnitSquare);
    addOutline(*run, {{5, 0, 0}, {5, 1, 0}, {5, 0, 1}});
    findLayerFaces(*run);
    EXPECT_EQ(consoleOf(*run),
              "\x1b[1;75H14.3\x1b[1;75H28.6\x1b[1;75H42.9\x1b[1;75H57.1\x1b[1;75H71.4");
    EXPECT_EQ(outputOf(*run), "");
    EXPECT_EQ(edgeUses(*run), std::vector<int>(7, 0));
    EXPECT_EQ(faceNumbers(*run), std::vector<int>(7, -1));
    EXPECT_EQ(run->drawing.stats.registeredFaces, MaxRegisteredFaces);
    const FacePlane& p = run->work.plane;
    EXPECT_TRUE(p.a == 1 && p.b == 0 && p.c == 0 && p.d == -5)
        << p.a << " " << p.b << " " << p.c << " " << p.d;
  }
}

TEST(LoopFinder, SearchStopsWhenItHasSpentItsBudgetAndSaysSo) {
  // Two squares, each in a layer of its own. The budget is given as what the
  // search of the first layer spends (-1), or as a number.
  auto twoSquares = [](int64_t budget) {
    auto run = loopRun();
    addOutline(*run, UnitSquare);
    run->drawing.current.layer = 1;
    addOutline(*run, {{3, 0, 0}, {4, 0, 0}, {4, 1, 0}, {3, 1, 0}});
    run->loops.budget.limit = budget < 0 ? FaceSearchBudget : budget;
    for (int layer = 0; layer < 2; ++layer) {
      run->drawing.current.layer = layer;
      findLayerFaces(*run);
      if (budget < 0) run->loops.budget.limit = run->loops.budget.spent;
    }
    return run;
  };
  struct Row {
    int64_t budget;
    int faces;
    int warned;
  } rows[] = {
      {FaceSearchBudget, 2, 0},  // both squares, no warning
      {-1, 1, 1},                // the first square, then nothing
      {1, 0, 1},                 // looking for second lines already spends it
  };
  for (const Row& row : rows) {
    auto run = twoSquares(row.budget);
    EXPECT_EQ(run->drawing.stats.registeredFaces, row.faces) << row.budget;
    EXPECT_EQ(run->drawing.warnings.faceSearch, row.warned) << row.budget;
  }
}
