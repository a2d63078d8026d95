// The geometry of the scene's records as glTF vertices: faces as triangles
// with flat normals, spheres, cylinders and cones as round meshes with a
// normal per vertex, lines as pairs of points. Each goes into the node's
// primitive of its material.
#include <cmath>

#include "gltf/gltf.h"

namespace {

// Full precision: the 3.141592 of drawing.h is the one the VRML output computes with.
constexpr double ExactPi = 3.14159265358979323846;
// Facets around a sphere, cylinder or cone, and from pole to pole of a sphere:
// enough that the outline looks round at the size of a column or a tree.
constexpr int Around = 32;
constexpr int PoleToPole = 16;

GltfPrimitive& primitiveOf(GltfDocument& document, int node, int material, bool lines) {
  GltfNode& n = document.nodes[size_t(node)];
  for (int p : n.primitives) {
    GltfPrimitive& primitive = document.primitives[size_t(p)];
    if (primitive.material == material && primitive.lines == lines) return primitive;
  }
  n.primitives.push_back(int(document.primitives.size()));
  document.primitives.push_back(GltfPrimitive{material, lines, {}, {}, {}, {}});
  return document.primitives.back();
}

bool isTextured(const GltfDocument& document, int material) {
  return material >= 0 && document.materials[size_t(material)].image >= 0;
}

void widenBox(GltfDocument& document, float x, float y, float z) {
  Vec3& lo = document.minimum;
  Vec3& hi = document.maximum;
  lo = Vec3{std::fmin(lo.x, x), std::fmin(lo.y, y), std::fmin(lo.z, z)};
  hi = Vec3{std::fmax(hi.x, x), std::fmax(hi.y, y), std::fmax(hi.z, z)};
}

// Appends one vertex and returns its index.
uint32_t addVertex(GltfDocument& document, GltfPrimitive& primitive, const Vec3& p,
                   const Vec3* normal, double u, double v) {
  auto index = static_cast<uint32_t>(primitive.position.size() / 3);
  float x = float(p.x), y = float(p.y), z = float(p.z);
  primitive.position.insert(primitive.position.end(), {x, y, z});
  widenBox(document, x, y, z);
  if (normal != nullptr)
    primitive.normal.insert(primitive.normal.end(),
                            {float(normal->x), float(normal->y), float(normal->z)});
  if (isTextured(document, primitive.material)) {
    // glTF's images start at the top edge, the scene's texture coordinates at the bottom.
    primitive.uv.insert(primitive.uv.end(), {float(u), float(1.0 - v)});
  }
  return index;
}

// A triangle of the points as they will be stored has an area (the validator
// and the renderers count a degenerate one as a fault).
bool hasArea(const Vec3& a, const Vec3& b, const Vec3& c) {
  auto stored = [](const Vec3& p) { return Vec3{float(p.x), float(p.y), float(p.z)}; };
  Vec3 sa = stored(a), sb = stored(b), sc = stored(c);
  Vec3 n = cross(Vec3{sb.x - sa.x, sb.y - sa.y, sb.z - sa.z},
                 Vec3{sc.x - sa.x, sc.y - sa.y, sc.z - sa.z});
  return length(n) > 0.0;
}

// Newell's normal: the face's orientation from all its points, so that
// collinear neighbours and a slight warp do not mislead it.
Vec3 newellNormal(const double* points, int n) {
  Vec3 sum{0, 0, 0};
  for (int i = 0; i < n; ++i) {
    const double* a = points + TessStride * i;
    const double* b = points + TessStride * ((i + 1) % n);
    sum.x += (a[1] - b[1]) * (a[2] + b[2]);
    sum.y += (a[2] - b[2]) * (a[0] + b[0]);
    sum.z += (a[0] - b[0]) * (a[1] + b[1]);
  }
  return sum;
}

// A 3 by 3 linear map as its columns, and a point of a shape's own frame.
struct Frame {
  Vec3 c0, c1, c2;
  Vec3 origin;
};

Vec3 apply(const Frame& f, const Vec3& p) {
  return Vec3{f.c0.x * p.x + f.c1.x * p.y + f.c2.x * p.z + f.origin.x,
              f.c0.y * p.x + f.c1.y * p.y + f.c2.y * p.z + f.origin.y,
              f.c0.z * p.x + f.c1.z * p.y + f.c2.z * p.z + f.origin.z};
}

double determinant(const Frame& f) { return dot(f.c0, cross(f.c1, f.c2)); }

// Normals go through the cofactor matrix, which also serves a shape squashed
// flat (a sphere of no height): its normals then all point across the flat side.
// The cofactors of a mirroring frame (a negative radius) turn a normal inwards;
// it is turned back out, as the triangles of such a frame are.
Vec3 applyToNormal(const Frame& f, const Vec3& n) {
  Vec3 r0 = cross(f.c1, f.c2), r1 = cross(f.c2, f.c0), r2 = cross(f.c0, f.c1);
  double side = determinant(f) < 0.0 ? -1.0 : 1.0;
  Vec3 m{side * (r0.x * n.x + r1.x * n.y + r2.x * n.z),
         side * (r0.y * n.x + r1.y * n.y + r2.y * n.z),
         side * (r0.z * n.x + r1.z * n.y + r2.z * n.z)};
  return normalised(m);
}

// (x, y, z) of a matrix product, column by column.
Vec3 times(const Vec3 (&m)[3], const Vec3& v) {
  return Vec3{m[0].x * v.x + m[1].x * v.y + m[2].x * v.z,
              m[0].y * v.x + m[1].y * v.y + m[2].y * v.z,
              m[0].z * v.x + m[1].z * v.y + m[2].z * v.z};
}

void rotateAboutZ(Vec3 (&m)[3], double angle) {
  double c = std::cos(angle), s = std::sin(angle);
  for (Vec3& column : m)
    column = Vec3{c * column.x - s * column.y, s * column.x + c * column.y, column.z};
}

void rotateAboutX(Vec3 (&m)[3], double angle) {
  double c = std::cos(angle), s = std::sin(angle);
  for (Vec3& column : m)
    column = Vec3{column.x, c * column.y - s * column.z, s * column.y + c * column.z};
}

// The shape's own frame (its axis along y, as the VRML primitives stand) into
// glTF: upside down when flipped, tilted about x, turned about z, scaled,
// turned about z by the placement and moved to the centre. The file is that of
// the run without /L: with it the heights are mirrored, which turned a standing
// cylinder or cone upside down in its definition; here it stands as without
// /L, and only its centre's mirrored height is turned back, so that the
// vertices, normals and winding are those of that run, not its mirror image.
Frame shapeFrame(const GltfDocument& document, ScenePrimitive shape) {
  if (document.handedness < 0 && shape.kind != SpherePrimitive && shape.height != 0.0f)
    shape.flipped = !shape.flipped;
  Vec3 m[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  if (shape.flipped) rotateAboutX(m, ExactPi);
  if (shape.tilt != 0.0f) rotateAboutX(m, double(shape.tilt));
  if (shape.turn != 0.0f) rotateAboutZ(m, double(shape.turn));
  const double scale[3] = {double(shape.scale.x), double(shape.scale.y), double(shape.scale.z)};
  for (Vec3& column : m)
    column = Vec3{column.x * scale[0], column.y * scale[1], column.z * scale[2]};
  rotateAboutZ(m, double(shape.placement));
  Frame f{};
  Vec3 unit[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  Vec3* out[3] = {&f.c0, &f.c1, &f.c2};
  for (int k = 0; k < 3; ++k) {
    Vec3 s = times(m, unit[k]);
    *out[k] = Vec3{s.x, s.z, -s.y};  // the scene's (x, y, z) in glTF, unmirrored
  }
  f.origin = gltfPoint(document, shape.centre);
  return f;
}

// A vertex of a shape in its own frame, with its normal and texture coordinates.
struct ShapeVertex {
  Vec3 p, n;
  double u, v;
};

// Adds a grid of rows by columns vertices as quads between neighbouring rows.
void addGrid(GltfDocument& document, GltfPrimitive& primitive, const Frame& frame,
             const ShapeVertex* grid, int rows, int columns, double repeatU, double repeatV) {
  bool mirrored = determinant(frame) < 0.0;
  auto base = static_cast<uint32_t>(primitive.position.size() / 3);
  std::vector<Vec3> placed;
  placed.reserve(size_t(rows * columns));
  for (int i = 0; i < rows * columns; ++i) {
    const ShapeVertex& s = grid[i];
    Vec3 p = apply(frame, s.p);
    Vec3 n = applyToNormal(frame, s.n);
    if (length(n) == 0.0) n = Vec3{0, 1, 0};
    placed.push_back(p);
    addVertex(document, primitive, p, &n, s.u * repeatU, s.v * repeatV);
  }
  auto at = [&](int r, int c) { return base + uint32_t(r * columns + c); };
  auto triangle = [&](uint32_t a, uint32_t b, uint32_t c) {
    if (!hasArea(placed[a - base], placed[b - base], placed[c - base])) return;
    if (mirrored) std::swap(b, c);
    primitive.index.insert(primitive.index.end(), {a, b, c});
  };
  for (int r = 0; r + 1 < rows; ++r)
    for (int c = 0; c + 1 < columns; ++c) {
      triangle(at(r, c), at(r, c + 1), at(r + 1, c + 1));
      triangle(at(r, c), at(r + 1, c + 1), at(r + 1, c));
    }
}

// Rows of a surface of revolution about y: radius and height of each row and
// the normal's radial and axial parts, from the bottom up.
struct Profile {
  double radius, y, nr, ny, v;
};

void addRevolution(GltfDocument& document, GltfPrimitive& primitive, const Frame& frame,
                   const Profile* rows, int count, double repeatU, double repeatV) {
  std::vector<ShapeVertex> grid;
  grid.reserve(size_t(count * (Around + 1)));
  for (int r = 0; r < count; ++r)
    for (int c = 0; c <= Around; ++c) {
      // Counterclockwise about y seen from above, starting at the back (-z).
      double a = 2.0 * ExactPi * c / Around;
      double sx = -std::sin(a), sz = -std::cos(a);
      const Profile& p = rows[r];
      grid.push_back(ShapeVertex{{p.radius * sx, p.y, p.radius * sz},
                                 {p.nr * sx, p.ny, p.nr * sz},
                                 double(c) / Around,
                                 p.v});
    }
  addGrid(document, primitive, frame, grid.data(), count, Around + 1, repeatU, repeatV);
}

// A flat round cap at height y, facing up or down.
void addCap(GltfDocument& document, GltfPrimitive& primitive, const Frame& frame, double radius,
            double y, bool up, double repeatU, double repeatV) {
  if (radius == 0.0) return;
  const double ny = up ? 1.0 : -1.0;
  Profile rows[2] = {{up ? radius : 0.0, y, 0, ny, 0}, {up ? 0.0 : radius, y, 0, ny, 1}};
  std::vector<ShapeVertex> grid;
  for (const Profile& p : rows)
    for (int c = 0; c <= Around; ++c) {
      double a = 2.0 * ExactPi * c / Around;
      double sx = -std::sin(a), sz = -std::cos(a);
      // The texture lies flat on the cap, once across its width.
      grid.push_back(ShapeVertex{{p.radius * sx, y, p.radius * sz},
                                 {0, ny, 0},
                                 0.5 + 0.5 * p.radius / radius * sx,
                                 0.5 - 0.5 * p.radius / radius * sz});
    }
  addGrid(document, primitive, frame, grid.data(), 2, Around + 1, repeatU, repeatV);
}

// How a loop turns at corner b, between a and c: the sine of the turn about
// the normal, and whether it goes on forwards.
struct Turn {
  double sine;
  bool forwards;
};

Turn turnAt(const double* a, const double* b, const double* c, const Vec3& normal) {
  Vec3 in{b[0] - a[0], b[1] - a[1], b[2] - a[2]};
  Vec3 out{c[0] - b[0], c[1] - b[1], c[2] - b[2]};
  double size = length(in) * length(out);
  if (size == 0.0) return Turn{0.0, true};  // a repeated point
  return Turn{dot(cross(in, out), normal) / size, dot(in, out) > 0.0};
}

// Below this a turn is taken as none: far below a drawing's precision, and above
// the rounding of single precision that makes the points of a straight edge waver.
constexpr double StraightSine = 1e-6;

// The corners of the loop: its points less those on its straight edges, which
// change neither its shape nor, since texture coordinates run linearly over a
// face, its texture. True when the corners make a convex loop that winds once.
bool loopCorners(const double* points, int n, const Vec3& normal, std::vector<int>& corners) {
  corners.clear();
  bool convex = true;
  for (int i = 0; i < n; ++i) {
    const double* a = points + TessStride * ((i + n - 1) % n);
    const double* b = points + TessStride * i;
    const double* c = points + TessStride * ((i + 1) % n);
    Turn t = turnAt(a, b, c, normal);
    if (std::fabs(t.sine) < StraightSine) {
      if (t.forwards) continue;  // a point on a straight edge
      convex = false;            // the loop turns back on itself
    }
    if (t.sine < 0.0) convex = false;
    corners.push_back(i);
  }
  const size_t m = corners.size();
  if (m < 3) return false;
  if (!convex || m == 3) return convex;
  // Corners that all turn one way may still wind round twice (a star): their
  // turns must add up to one whole turn.
  double turning = 0.0;
  for (size_t k = 0; k < m; ++k) {
    const double* a = points + TessStride * corners[(k + m - 1) % m];
    const double* b = points + TessStride * corners[k];
    const double* c = points + TessStride * corners[(k + 1) % m];
    Vec3 in{b[0] - a[0], b[1] - a[1], b[2] - a[2]};
    Vec3 out{c[0] - b[0], c[1] - b[1], c[2] - b[2]};
    double side = dot(cross(in, out), normal);
    if (side < 0.0) return false;
    turning += std::atan2(side, dot(in, out));
  }
  return std::fabs(turning - 2.0 * ExactPi) < 1e-6;
}

// The triangles of the loop's corners, in document.tessPoints and tessTriangles:
// a convex loop (most faces: walls, rooms) is cut from its first corner, which
// is exact there and far quicker than the tessellator; any other loop goes to
// the tessellator.
bool triangulateLoop(GltfDocument& document, const double* points, int n, const Vec3& normal) {
  std::vector<int>& corners = document.faceCorners;
  bool convex = loopCorners(points, n, normal, corners);
  if (corners.size() < 3) return tessellatePolygon(document, points, n, normal);
  std::vector<double>& kept = document.faceKept;
  kept.clear();
  for (int c : corners)
    kept.insert(kept.end(), points + TessStride * c, points + TessStride * (c + 1));
  const int m = int(corners.size());
  if (!convex) return tessellatePolygon(document, kept.data(), m, normal);
  document.tessPoints = kept;
  document.tessTriangles.clear();
  for (int k = 1; k + 1 < m; ++k)
    document.tessTriangles.insert(document.tessTriangles.end(), {0u, uint32_t(k), uint32_t(k + 1)});
  return true;
}

float f32(double value) { return static_cast<float>(value); }

// The v of a face seen from the side as the run without /L measures it: from
// the unmirrored heights, in the same steps and roundings as the scene's
// texture coordinates, so that the file's bytes are those of that run. (With
// /L, v runs from the mirrored heights, and the texture would stand on its head.)
void unmirroredHeightV(const SceneFace& face, float* v) {
  int n = face.count < FaceVertexRoom ? face.count : FaceVertexRoom;
  float heights[FaceVertexRoom];
  for (int i = 0; i < n; ++i) heights[i] = -face.vertex[i].z;
  float lowest = heights[0], highest = heights[0];
  for (int i = 1; i < n; ++i) {
    if (heights[i] < lowest) lowest = heights[i];
    if (heights[i] > highest) highest = heights[i];
  }
  float range = f32(double(highest) - lowest);
  if (range == 0.0f) range = 1.0f;
  for (int i = 0; i < n; ++i) v[i] = f32((double(heights[i]) - lowest) / range);
}

}  // namespace

void addFaceTriangles(GltfDocument& document, int node, int material, const SceneFace& face) {
  int n = face.count;
  if (n < 3) return;
  const float* v = face.v;
  float unmirrored[FaceVertexRoom];
  if (document.handedness < 0 && face.vAlongHeight) {
    unmirroredHeightV(face, unmirrored);
    v = unmirrored;
  }
  std::vector<double>& points = document.facePoints;
  points.clear();
  for (int i = 0; i < n; ++i) {
    Vec3 p = gltfPoint(document, face.vertex[i]);
    points.insert(points.end(), {p.x, p.y, p.z, double(face.u[i]) * double(face.repeatU),
                                 double(v[i]) * double(face.repeatV)});
  }
  Vec3 normal = newellNormal(points.data(), n);
  if (length(normal) == 0.0) return;  // no area: nothing to see
  normal = normalised(normal);
  if (!triangulateLoop(document, points.data(), n, normal)) return;
  const std::vector<double>& all = document.tessPoints;
  const std::vector<uint32_t>& triangles = document.tessTriangles;
  GltfPrimitive& primitive = primitiveOf(document, node, material, false);
  // Only the points that a triangle with an area uses become vertices.
  std::vector<int64_t>& vertexOf = document.faceVertex;
  vertexOf.assign(all.size() / TessStride, -1);
  auto point = [&](uint32_t i) {
    return Vec3{all[TessStride * i], all[TessStride * i + 1], all[TessStride * i + 2]};
  };
  for (size_t t = 0; t + 2 < triangles.size(); t += 3) {
    uint32_t corner[3] = {triangles[t], triangles[t + 1], triangles[t + 2]};
    if (!hasArea(point(corner[0]), point(corner[1]), point(corner[2]))) continue;
    for (uint32_t c : corner) {
      if (vertexOf[c] < 0) {
        const double* q = &all[TessStride * c];
        vertexOf[c] = addVertex(document, primitive, point(c), &normal, q[3], q[4]);
      }
      primitive.index.push_back(uint32_t(vertexOf[c]));
    }
  }
}

void addLineSegment(GltfDocument& document, int node, int material, const Point3& a,
                    const Point3& b) {
  GltfPrimitive& primitive = primitiveOf(document, node, material, true);
  uint32_t first = addVertex(document, primitive, gltfPoint(document, a), nullptr, 0, 0);
  uint32_t second = addVertex(document, primitive, gltfPoint(document, b), nullptr, 0, 0);
  primitive.index.insert(primitive.index.end(), {first, second});
}

void addShapeMesh(GltfDocument& document, int node, int material, const ScenePrimitive& shape) {
  // A circle of radius -r is the circle of radius r; the scale keeps the sign,
  // which mirrors the shape onto itself.
  const double r = std::fabs(double(shape.radius)), h = double(shape.height);
  if (r == 0.0) return;
  GltfPrimitive& primitive = primitiveOf(document, node, material, false);
  Frame frame = shapeFrame(document, shape);
  const double ru = double(shape.repeatU), rv = double(shape.repeatV);
  if (shape.kind == SpherePrimitive) {
    std::vector<Profile> rows;
    for (int k = 0; k <= PoleToPole; ++k) {
      double a = -ExactPi / 2.0 + ExactPi * k / PoleToPole;
      double c = k == 0 || k == PoleToPole ? 0.0 : std::cos(a);
      rows.push_back(Profile{r * c, r * std::sin(a), c, std::sin(a), double(k) / PoleToPole});
    }
    addRevolution(document, primitive, frame, rows.data(), int(rows.size()), ru, rv);
  } else if (shape.kind == CylinderPrimitive) {
    Profile rows[2] = {{r, -h / 2.0, 1, 0, 0}, {r, h / 2.0, 1, 0, 1}};
    addRevolution(document, primitive, frame, rows, 2, ru, rv);
    addCap(document, primitive, frame, r, h / 2.0, true, ru, rv);
    addCap(document, primitive, frame, r, -h / 2.0, false, ru, rv);
  } else {
    // The side's normal leans up by the cone's slope.
    double slope = std::sqrt(r * r + h * h);
    double nr = slope > 0.0 ? h / slope : 0.0, ny = slope > 0.0 ? r / slope : 1.0;
    Profile rows[2] = {{r, -h / 2.0, nr, ny, 0}, {0.0, h / 2.0, nr, ny, 1}};
    addRevolution(document, primitive, frame, rows, 2, ru, rv);
    addCap(document, primitive, frame, r, -h / 2.0, false, ru, rv);
  }
}
