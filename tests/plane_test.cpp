// The face plane through three points and the projection it chooses.
#include <gtest/gtest.h>

#include "fixture.h"

namespace {

struct PlaneCase {
  float p[9];
  float a, b, c, d;
  int projection;
};

TEST(FacePlane, ThroughThreePointsWithItsProjection) {
  const PlaneCase cases[] = {
      // the floor z = 0
      {{0, 0, 0, 1, 0, 0, 0, 1, 0}, 0, 0, 1, 0, ProjectXY},
      // a wall in the plane y = 5
      {{0, 5, 0, 3, 5, 0, 0, 5, 2}, 0, -6, 0, 30, ProjectXZ},
      // a wall in the plane x = 0
      {{0, 0, 0, 0, 3, 0, 0, 0, 2}, 6, 0, 0, 0, ProjectYZ},
      // three points on one line: no plane, and the wall projection xz
      {{1, 1, 0, 2, 2, 0, 3, 3, 0}, 0, 0, 0, 0, ProjectXZ},
  };
  for (const PlaneCase& k : cases) {
    auto run = freshRun();
    const float* p = k.p;
    computeFacePlane(run->work.plane, {p[0], p[1], p[2]}, {p[3], p[4], p[5]}, {p[6], p[7], p[8]});
    EXPECT_EQ(run->work.plane.a, k.a);
    EXPECT_EQ(run->work.plane.b, k.b);
    EXPECT_EQ(run->work.plane.c, k.c);
    EXPECT_EQ(run->work.plane.d, k.d);
    EXPECT_EQ(chooseProjection(run->work.plane), k.projection);
  }
}

TEST(FacePlane, OffsetFromTheStoredNormal) {
  // A sloped plane away from the origin: the normal (0, -4, 8) through the
  // second point (5, 1, 3) gives d = -(0*5 - 4*1 + 8*3) = -20.
  auto run = freshRun();
  computeFacePlane(run->work.plane, {1, 1, 3}, {5, 1, 3}, {1, 3, 4});
  EXPECT_EQ(run->work.plane.a, 0.0f);
  EXPECT_EQ(run->work.plane.b, -4.0f);
  EXPECT_EQ(run->work.plane.c, 8.0f);
  EXPECT_EQ(run->work.plane.d, -20.0f);
  EXPECT_EQ(chooseProjection(run->work.plane), ProjectXY);
}

}  // namespace
