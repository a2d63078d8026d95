// Texture coordinates, spans and the texture repeat pair of faces in the face buffer.
#include <gtest/gtest.h>

#include <cmath>

#include "fixture.h"

namespace {

struct MappingCase {
  const char* name;
  int n;
  float vertex[4][3];
  bool ownPlane;  // false: the plane is set below instead of through the first three vertices
  float u[4], v[4];
  double uSpan, vSpan;
  double tolerance;  // 0: equal as floats
};

void fill(Run& run, const MappingCase& k) {
  run.work.face.count = k.n;
  for (int i = 0; i < k.n; ++i) {
    run.work.face.vertex[i].x = k.vertex[i][0];
    run.work.face.vertex[i].y = k.vertex[i][1];
    run.work.face.vertex[i].z = k.vertex[i][2];
  }
  if (k.ownPlane) {
    const float(*p)[3] = k.vertex;
    computeFacePlane(run.work.plane, {p[0][0], p[0][1], p[0][2]}, {p[1][0], p[1][1], p[1][2]},
                     {p[2][0], p[2][1], p[2][2]});
  } else {
    run.work.plane = FacePlane{0, 0, 1, 0};  // the plane of a floor written before
  }
}

void expectClose(double actual, double expected, double tolerance, const char* what,
                 const char* name) {
  if (tolerance == 0.0)
    EXPECT_FLOAT_EQ(float(actual), float(expected)) << name << " " << what;
  else
    EXPECT_NEAR(actual, expected, tolerance) << name << " " << what;
}

TEST(TextureCoordinates, SpreadOnceOverTheFace) {
  const double r2 = sqrt(2.0);
  const MappingCase cases[] = {
      {"floor",
       4,
       {{0, 0, 0}, {4, 0, 0}, {4, 2, 0}, {0, 2, 0}},
       true,
       {0, 1, 1, 0},
       {0, 0, 1, 1},
       4,
       2,
       0},
      {"wall along x",
       4,
       {{0, 5, 0}, {3, 5, 0}, {3, 5, 2.5f}, {0, 5, 2.5f}},
       true,
       {0, 1, 1, 0},
       {0, 0, 1, 1},
       3,
       2.5,
       0},
      {"wall along x = y",
       4,
       {{0, 0, 0}, {3, 3, 0}, {3, 3, 2}, {0, 0, 2}},
       true,
       {0, 1, 1, 0},
       {0, 0, 1, 1},
       sqrt(18.0),
       2,
       0},
      {"wall along x = -y",
       4,
       {{0, 0, 0}, {-3, 3, 0}, {-3, 3, 2}, {0, 0, 2}},
       true,
       {0, 1, 1, 0},
       {0, 0, 1, 1},
       sqrt(18.0),
       2,
       0},
      // rises 1 over 2 units of y; its lines of equal height run along x
      {"roof rising in y",
       4,
       {{0, 0, 0}, {4, 0, 0}, {4, 2, 1}, {0, 2, 1}},
       true,
       {0, 1, 1, 0},
       {0, 0, 1, 1},
       4,
       sqrt(5.0),
       0},
      // lines of equal height along (1, 1): turned by -45 degrees
      {"roof turned",
       4,
       {{0, 0, 0}, {2, 2, 0}, {1, 3, 1}, {-1, 1, 1}},
       true,
       {0, 1, 1, 0},
       {0, 0, 1, 1},
       2 * r2,
       sqrt(3.0),
       1e-6},
      // rises along x: not turned, the rise counts in v
      {"roof rising in x",
       4,
       {{0, 0, 0}, {2, 0, 1}, {2, 3, 1}, {0, 3, 0}},
       true,
       {0, 1, 1, 0},
       {0, 0, 1, 1},
       2,
       sqrt(10.0),
       0},
      // mapped with a floor plane computed for another face: no extent in u
      {"no extent in u",
       3,
       {{1, 0, 5}, {1, 2, 5}, {1, 3, 7}},
       false,
       {0, 0, 0},
       {0, 2.0f / 3.0f, 1},
       0,
       sqrt(13.0),
       0},
  };
  for (const MappingCase& k : cases) {
    auto run = freshRun();
    fill(*run, k);
    float spanU = 0, spanV = 0;
    computeTextureCoordinates(run->work.face, run->work.plane, spanU, spanV);
    for (int i = 0; i < k.n; ++i) {
      expectClose(run->work.face.u[i], k.u[i], k.tolerance, "u", k.name);
      expectClose(run->work.face.v[i], k.v[i], k.tolerance, "v", k.name);
    }
    expectClose(spanU, k.uSpan, k.tolerance, "u span", k.name);
    expectClose(spanV, k.vSpan, k.tolerance, "v span", k.name);
  }
}

TEST(TextureRepeat, FromTheTilesOfTheMaterialsRecord) {
  auto run = freshRun();
  float a = 0, b = 0;
  textureRepeat(run->scene, run->drawing, 2.0f, 3.0f, a, b);
  EXPECT_EQ(a, 1.0f);
  EXPECT_EQ(b, 1.0f);

  Configuration& config = run->drawing.config;
  config.count = 2;
  config.record[1].tileWidth = 0.5f;
  config.record[1].tileHeight = 0.0f;
  run->scene.materialRecord = 1;
  textureRepeat(run->scene, run->drawing, 2.0f, 3.0f, a, b);
  EXPECT_EQ(a, 4.0f);
  EXPECT_EQ(b, 1.0f);

  config.record[1].tileWidth = -1.0f;
  config.record[1].tileHeight = 1.5f;
  textureRepeat(run->scene, run->drawing, 2.0f, 3.0f, a, b);
  EXPECT_EQ(a, 1.0f);
  EXPECT_EQ(b, 2.0f);
}

TEST(PointDistance, InSpace) {
  EXPECT_EQ(pointDistance(1, 2, 3, 4, 6, 15), 13.0f);
  EXPECT_EQ(pointDistance(1, 2, 3, 1, 2, 3), 0.0f);
}

}  // namespace
