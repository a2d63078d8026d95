// The glTF writer's geometry: the frame change to +Y up, the tessellation of
// concave, collinear and crossing outlines, faces with flat normals, and the
// size and placement of spheres, cylinders and cones.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "gltf/gltf.h"

namespace {

constexpr double Pi = 3.14159265358979323846;

struct Document {
  GltfDocument d;
  Document() { openGltfDocument(d); }
  ~Document() { closeGltfDocument(d); }
};

// A node and a plain material to add geometry to.
int layerNode(GltfDocument& d) {
  SceneSink sink = gltfSink(d);
  sink.groupStart(sink.user, SceneGroup{0, "g", 0.0f});
  sink.layerStart(sink.user, SceneLayer{0, "l", nullptr, nullptr, nullptr, {}, 0});
  return d.layerNode;
}

int plainMaterial(GltfDocument& d) {
  return findMaterial(d, SceneMaterial{0, "l", 1, 0, 0, 0.75f, 0, false, "", false});
}

double triangleArea(const double* p, uint32_t a, uint32_t b, uint32_t c) {
  const double* A = p + TessStride * a;
  const double* B = p + TessStride * b;
  const double* C = p + TessStride * c;
  Vec3 n = cross(Vec3{B[0] - A[0], B[1] - A[1], B[2] - A[2]},
                 Vec3{C[0] - A[0], C[1] - A[1], C[2] - A[2]});
  return length(n) / 2.0;
}

// Points in the x-z plane (y = 0), as a floor lies in glTF.
std::vector<double> floorLoop(const std::vector<std::pair<double, double>>& xz) {
  std::vector<double> points;
  for (auto [x, z] : xz) points.insert(points.end(), {x, 0.0, z, 0.0, 0.0});
  return points;
}

TEST(GltfAxes, HeightsPointUpAndTheDrawingLiesOnTheGround) {
  Document doc;
  Vec3 p = gltfPoint(doc.d, Point3{1, 2, 3});
  EXPECT_EQ(p.x, 1);
  EXPECT_EQ(p.y, 3);   // the height
  EXPECT_EQ(p.z, -2);  // the drawing's +y is glTF's -z, so the frame stays right-handed
  // With /L the scene's heights are mirrored; the file turns them back.
  doc.d.handedness = -1;
  Vec3 q = gltfPoint(doc.d, Point3{1, 2, -3});
  EXPECT_EQ(q.x, 1);
  EXPECT_EQ(q.y, 3);
  EXPECT_EQ(q.z, -2);
}

TEST(GltfAxes, LookRotationTurnsMinusZOntoTheDirection) {
  struct Row {
    Vec3 forward, up;
  } rows[] = {{{0, -1, 0}, {0, 0, -1}},
              {{1, 0, 0}, {0, 1, 0}},
              {{0, 1, 0}, {0, 1, 0}},
              {{1, -1, 1}, {0, 1, 0}}};
  for (const Row& row : rows) {
    Quaternion q = lookRotation(row.forward, row.up);
    Vec3 f = rotate(q, Vec3{0, 0, -1});
    Vec3 want = normalised(row.forward);
    EXPECT_NEAR(f.x, want.x, 1e-12);
    EXPECT_NEAR(f.y, want.y, 1e-12);
    EXPECT_NEAR(f.z, want.z, 1e-12);
    EXPECT_NEAR(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w, 1.0, 1e-12);
  }
}

// Each loop: its points, the triangles it must give and the area they must cover.
struct LoopCase {
  const char* name;
  std::vector<std::pair<double, double>> xz;
  size_t triangles;  // with an area; 0: any number (collinear points may give thin ones or none)
  double area;
};

TEST(GltfTessellation, ConcaveCollinearAndCrossingLoops) {
  const LoopCase cases[] = {
      {"square", {{0, 0}, {2, 0}, {2, 2}, {0, 2}}, 2, 4.0},
      // An L-shaped floor of three unit squares: a fan from a corner would cover
      // the missing square; the tessellator must not.
      {"L-shaped floor", {{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}}, 4, 3.0},
      // Points in the middle of the edges, as where a wall meets the outline.
      {"collinear points",
       {{0, 0}, {1, 0}, {2, 0}, {2, 1}, {2, 2}, {1, 2}, {0, 2}, {0, 1}},
       0,
       4.0},
      // A bow tie crosses itself at (1, 1): two triangles of area 1 each.
      {"crossing outline", {{0, 0}, {2, 2}, {2, 0}, {0, 2}}, 2, 2.0},
  };
  for (const LoopCase& c : cases) {
    SCOPED_TRACE(c.name);
    Document doc;
    std::vector<double> points = floorLoop(c.xz);
    int n = int(c.xz.size());
    // Counterclockwise seen from -y for the first three (x right, z down the page).
    ASSERT_TRUE(tessellatePolygon(doc.d, points.data(), n, Vec3{0, -1, 0}));
    const std::vector<uint32_t>& t = doc.d.tessTriangles;
    const std::vector<double>& all = doc.d.tessPoints;
    double area = 0.0;
    size_t withArea = 0;
    for (size_t k = 0; k + 2 < t.size(); k += 3) {
      double a = triangleArea(all.data(), t[k], t[k + 1], t[k + 2]);
      area += a;
      if (a > 1e-12) ++withArea;
      // No triangle of the L covers the missing square (1..2, 1..2).
      const double* A = &all[TessStride * t[k]];
      const double* B = &all[TessStride * t[k + 1]];
      const double* C = &all[TessStride * t[k + 2]];
      double cx = (A[0] + B[0] + C[0]) / 3, cz = (A[2] + B[2] + C[2]) / 3;
      if (c.area == 3.0) {
        EXPECT_FALSE(cx > 1 && cz > 1) << cx << " " << cz;
      }
    }
    if (c.triangles > 0) {
      EXPECT_EQ(withArea, c.triangles);
    }
    EXPECT_NEAR(area, c.area, 1e-12);
  }
}

TEST(GltfFaces, AnLShapedFloorKeepsItsShapeWithFlatNormalsAndTiledTextureCoordinates) {
  Document doc;
  GltfDocument& d = doc.d;
  int node = layerNode(d);
  int material = plainMaterial(d);
  // The L in the drawing at height 0.5: x 0..2, y 0..2 less the square x 1..2, y 1..2.
  SceneFace face{};
  const float xy[6][2] = {{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}};
  face.count = 6;
  for (int i = 0; i < 6; ++i) face.vertex[i] = Point3{xy[i][0], xy[i][1], 0.5f};
  face.repeatU = face.repeatV = 1;
  addFaceTriangles(d, node, material, face);
  ASSERT_EQ(d.primitives.size(), 1u);
  const GltfPrimitive& p = d.primitives[0];
  EXPECT_EQ(p.index.size(), 12u);  // four triangles
  EXPECT_EQ(p.position.size(), 18u);
  // glTF x 0..2, y 0.5, z -2..0 (the drawing's y turned to -z).
  EXPECT_EQ(d.minimum.x, 0);
  EXPECT_EQ(d.maximum.x, 2);
  EXPECT_EQ(d.minimum.y, 0.5);
  EXPECT_EQ(d.maximum.y, 0.5);
  EXPECT_EQ(d.minimum.z, -2);
  EXPECT_EQ(d.maximum.z, 0);
  // Counterclockwise in the drawing seen from above: the normal points up.
  for (size_t i = 0; i < p.normal.size(); i += 3) {
    EXPECT_EQ(p.normal[i], 0.0f);
    EXPECT_EQ(p.normal[i + 1], 1.0f);
    EXPECT_EQ(p.normal[i + 2], 0.0f);
  }
  // Every triangle winds counterclockwise about its normal, as glTF's front faces do.
  for (size_t k = 0; k < p.index.size(); k += 3) {
    const float* a = &p.position[3 * p.index[k]];
    const float* b = &p.position[3 * p.index[k + 1]];
    const float* c = &p.position[3 * p.index[k + 2]];
    Vec3 n = cross(Vec3{b[0] - a[0], b[1] - a[1], b[2] - a[2]},
                   Vec3{c[0] - a[0], c[1] - a[1], c[2] - a[2]});
    EXPECT_GT(n.y, 0.0);
  }
  EXPECT_TRUE(p.uv.empty());  // an untextured material carries no texture coordinates
}

TEST(GltfFaces, PointsOnStraightEdgesAddNoTriangles) {
  Document doc;
  GltfDocument& d = doc.d;
  int node = layerNode(d);
  int material = plainMaterial(d);
  // A 2 m square with a point in the middle of each edge, where walls meet it,
  // and its last corner repeated.
  SceneFace face{};
  const float xy[9][2] = {{0, 0}, {1, 0}, {2, 0}, {2, 1}, {2, 2}, {1, 2}, {0, 2}, {0, 1}, {0, 1}};
  face.count = 9;
  for (int i = 0; i < 9; ++i) face.vertex[i] = Point3{xy[i][0], xy[i][1], 0};
  addFaceTriangles(d, node, material, face);
  ASSERT_EQ(d.primitives.size(), 1u);
  EXPECT_EQ(d.primitives[0].index.size(), 6u);  // the square's two triangles
  EXPECT_EQ(d.primitives[0].position.size(), 12u);
}

TEST(GltfFaces, FacesWithoutAreaGiveNoTriangles) {
  Document doc;
  GltfDocument& d = doc.d;
  int node = layerNode(d);
  int material = plainMaterial(d);
  SceneFace line{};
  line.count = 3;
  line.vertex[0] = Point3{0, 0, 0};
  line.vertex[1] = Point3{1, 0, 0};
  line.vertex[2] = Point3{2, 0, 0};
  addFaceTriangles(d, node, material, line);
  SceneFace two{};
  two.count = 2;
  two.vertex[1] = Point3{1, 1, 1};
  addFaceTriangles(d, node, material, two);
  EXPECT_TRUE(d.primitives.empty() || d.primitives[0].index.empty());
}

// A primitive as the circle pass sends it: radius rx, second radius ry, from z1 to z2.
ScenePrimitive shape(PrimitiveKind kind, float rx, float ry, float z1, float z2, float cx,
                     float cy) {
  ScenePrimitive s{};
  s.kind = kind;
  s.radius = rx;
  float h = std::fabs(z2 - z1);
  s.height = h;
  s.flipped = kind != SpherePrimitive && z2 < z1;
  // Upright: cylinders and cones are tilted up from their own y axis; spheres need no tilt.
  s.tilt = kind == SpherePrimitive ? 0.0f : 1.570796f;
  s.centre = Point3{cx, cy, (z1 + z2) / 2};
  s.scale = kind == SpherePrimitive ? Point3{1, ry / rx, h / 2 / rx} : Point3{1, ry / rx, 1};
  s.repeatU = s.repeatV = 1;
  return s;
}

struct Box {
  float lo[3], hi[3];
};

Box boxOf(const GltfPrimitive& p) {
  Box b{{HUGE_VALF, HUGE_VALF, HUGE_VALF}, {-HUGE_VALF, -HUGE_VALF, -HUGE_VALF}};
  for (size_t i = 0; i < p.position.size(); ++i) {
    b.lo[i % 3] = std::fmin(b.lo[i % 3], p.position[i]);
    b.hi[i % 3] = std::fmax(b.hi[i % 3], p.position[i]);
  }
  return b;
}

TEST(GltfPrimitives, SpheresCylindersAndConesHaveTheirSizeAndPlace) {
  struct Row {
    const char* name;
    ScenePrimitive s;
    Box box;  // glTF: x, height, -y
    int handedness = 1;
  } rows[] = {
      // An ellipsoid of radii 2 and 1 from height 0 to 3 at (0, 0).
      {"sphere", shape(SpherePrimitive, 2, 1, 0, 3, 0, 0), {{-2, 0, -1}, {2, 3, 1}}},
      // A column of radius 0.5 from 0 to 3 at (1, 2).
      {"cylinder",
       shape(CylinderPrimitive, 0.5f, 0.5f, 0, 3, 1, 2),
       {{0.5f, 0, -2.5f}, {1.5f, 3, -1.5f}}},
      // A tree's crown: radius 1 from 2 to 4 at (-1, 0).
      {"cone", shape(ConePrimitive, 1, 1, 2, 4, -1, 0), {{-2, 2, -1}, {0, 4, 1}}},
      // An elliptic cylinder hanging down from 3 to 1.
      {"cylinder downwards",
       shape(CylinderPrimitive, 1, 0.5f, 3, 1, 0, 0),
       {{-1, 1, -0.5f}, {1, 3, 0.5f}}},
      // A circle of negative radius is the circle of its magnitude.
      {"negative radius",
       shape(CylinderPrimitive, -0.5f, -0.5f, 0, 3, 1, 2),
       {{0.5f, 0, -2.5f}, {1.5f, 3, -1.5f}}},
      // The column as /L sends it, its heights mirrored (so upside down in its definition).
      {"left-handed column",
       shape(CylinderPrimitive, 0.5f, 0.5f, 0, -3, 1, 2),
       {{0.5f, 0, -2.5f}, {1.5f, 3, -1.5f}},
       -1},
      {"left-handed sphere",
       shape(SpherePrimitive, 2, 1, 0, -3, 0, 0),
       {{-2, 0, -1}, {2, 3, 1}},
       -1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Document doc;
    GltfDocument& d = doc.d;
    d.handedness = row.handedness;
    addShapeMesh(d, layerNode(d), plainMaterial(d), row.s);
    ASSERT_EQ(d.primitives.size(), 1u);
    const GltfPrimitive& p = d.primitives[0];
    Box b = boxOf(p);
    // Every triangle is wound counterclockwise seen from the side its normals point to.
    int against = 0;
    for (size_t t = 0; t + 2 < p.index.size(); t += 3) {
      Vec3 corner[3], normal{0, 0, 0};
      for (int k = 0; k < 3; ++k) {
        size_t v = 3 * size_t(p.index[t + size_t(k)]);
        corner[k] = Vec3{p.position[v], p.position[v + 1], p.position[v + 2]};
        normal =
            Vec3{normal.x + p.normal[v], normal.y + p.normal[v + 1], normal.z + p.normal[v + 2]};
      }
      Vec3 wound = cross(
          Vec3{corner[1].x - corner[0].x, corner[1].y - corner[0].y, corner[1].z - corner[0].z},
          Vec3{corner[2].x - corner[0].x, corner[2].y - corner[0].y, corner[2].z - corner[0].z});
      if (dot(wound, normal) <= 0.0) ++against;
    }
    EXPECT_EQ(against, 0) << "triangles wound against their normals";
    for (int k = 0; k < 3; ++k) {
      EXPECT_NEAR(b.lo[k], row.box.lo[k], 1e-5) << k;
      EXPECT_NEAR(b.hi[k], row.box.hi[k], 1e-5) << k;
    }
    // Round enough: dozens of triangles, each with an area, and unit normals.
    EXPECT_GE(p.index.size() / 3, 60u);
    ASSERT_EQ(p.normal.size(), p.position.size());
    for (size_t i = 0; i < p.normal.size(); i += 3)
      EXPECT_NEAR(std::sqrt(p.normal[i] * p.normal[i] + p.normal[i + 1] * p.normal[i + 1] +
                            p.normal[i + 2] * p.normal[i + 2]),
                  1.0, 1e-6);
  }
}

TEST(GltfPrimitives, NormalsPointOutwardsAndTheConeEndsInItsApex) {
  Document doc;
  GltfDocument& d = doc.d;
  // A sphere of radius 1 around (0, 0, 1): every normal points away from the centre.
  addShapeMesh(d, layerNode(d), plainMaterial(d), shape(SpherePrimitive, 1, 1, 0, 2, 0, 0));
  const GltfPrimitive& sphere = d.primitives[0];
  for (size_t i = 0; i < sphere.position.size(); i += 3) {
    Vec3 out{sphere.position[i], sphere.position[i + 1] - 1.0, sphere.position[i + 2]};
    Vec3 n{sphere.normal[i], sphere.normal[i + 1], sphere.normal[i + 2]};
    EXPECT_GT(dot(out, n), 0.99);
  }
  // A cone upside down (apex at the bottom, height 0): its widest ring is at the top.
  Document other;
  GltfDocument& e = other.d;
  addShapeMesh(e, layerNode(e), plainMaterial(e), shape(ConePrimitive, 1, 1, 2, 0, 0, 0));
  const GltfPrimitive& cone = e.primitives[0];
  for (size_t i = 0; i < cone.position.size(); i += 3) {
    double r = std::hypot(cone.position[i], cone.position[i + 2]);
    if (cone.position[i + 1] < 1e-6) {
      EXPECT_NEAR(r, 0.0, 1e-6);
    }
  }
}

TEST(GltfPrimitives, AFlatSphereIsADiscAndNoRadiusIsNothing) {
  Document doc;
  GltfDocument& d = doc.d;
  int node = layerNode(d);
  int material = plainMaterial(d);
  ScenePrimitive disc = shape(SpherePrimitive, 1, 1, 2, 2, 0, 0);
  addShapeMesh(d, node, material, disc);
  const GltfPrimitive& p = d.primitives[0];
  for (size_t i = 0; i < p.position.size(); i += 3) {
    EXPECT_EQ(p.position[i + 1], 2.0f);
    EXPECT_EQ(std::fabs(p.normal[i + 1]), 1.0f);  // every normal across the flat side
  }
  size_t before = p.position.size();
  addShapeMesh(d, node, material, shape(CylinderPrimitive, 0, 0, 0, 1, 0, 0));
  EXPECT_EQ(d.primitives[0].position.size(), before);
}

TEST(GltfLines, EachLineIsAPairOfPoints) {
  Document doc;
  GltfDocument& d = doc.d;
  int node = layerNode(d);
  int material = plainMaterial(d);
  addLineSegment(d, node, material, Point3{0, 0, 0}, Point3{1, 2, 3});
  addLineSegment(d, node, material, Point3{1, 2, 3}, Point3{4, 5, 6});
  ASSERT_EQ(d.primitives.size(), 1u);
  const GltfPrimitive& p = d.primitives[0];
  EXPECT_TRUE(p.lines);
  EXPECT_EQ(p.index, (std::vector<uint32_t>{0, 1, 2, 3}));
  EXPECT_EQ(p.position, (std::vector<float>{0, 0, 0, 1, 3, -2, 1, 3, -2, 4, 6, -5}));
  EXPECT_TRUE(p.normal.empty());
}

}  // namespace
