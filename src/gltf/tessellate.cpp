// Triangles of a polygon with the GLU tessellator: it keeps concave outlines
// concave (an L-shaped floor is no fan), passes over collinear points and
// splits an outline that crosses itself where its edges cross.
#include "gltf/gltf.h"
#include "platform/glu.h"

namespace {

// What the callbacks fill while one polygon is tessellated.
struct Tessellation {
  GltfDocument* document;
  uint32_t corner[3];
  int filled;
};

// A point travels through the tessellator as its index plus one, since the
// tessellator takes a null pointer for no point.
void* pointData(size_t index) { return reinterpret_cast<void*>(index + 1); }
size_t pointIndex(void* data) { return reinterpret_cast<uintptr_t>(data) - 1; }

void CALLBACK beginTriangles(GLenum, void*) {}

// With an edge-flag callback the tessellator hands out separate triangles only.
void CALLBACK edgeFlag(GLboolean, void*) {}

void CALLBACK vertex(void* vertexData, void* polygonData) {
  auto& t = *static_cast<Tessellation*>(polygonData);
  t.corner[t.filled++] = static_cast<uint32_t>(pointIndex(vertexData));
  if (t.filled == 3) {
    for (uint32_t c : t.corner) t.document->tessTriangles.push_back(c);
    t.filled = 0;
  }
}

// A point where two edges cross becomes a new point of the polygon, with the
// texture coordinates weighed from the points it lies between.
void CALLBACK combine(GLdouble coords[3], void* from[4], GLfloat weight[4], void** out,
                      void* polygonData) {
  auto& t = *static_cast<Tessellation*>(polygonData);
  std::vector<double>& points = t.document->tessPoints;
  double u = 0.0, v = 0.0;
  for (int k = 0; k < 4; ++k) {
    if (from[k] == nullptr) continue;
    size_t i = TessStride * pointIndex(from[k]);
    u += double(weight[k]) * points[i + 3];
    v += double(weight[k]) * points[i + 4];
  }
  size_t index = points.size() / TessStride;
  points.insert(points.end(), {coords[0], coords[1], coords[2], u, v});
  *out = pointData(index);
}

void CALLBACK failed(GLenum, void* polygonData) {
  static_cast<Tessellation*>(polygonData)->document->tessFailed = true;
}

template <typename F>
GluCallback callback(F* function) {
  return reinterpret_cast<GluCallback>(function);
}

GLUtesselator* tessellatorOf(GltfDocument& document) {
  if (document.tessellator != nullptr) return static_cast<GLUtesselator*>(document.tessellator);
  GLUtesselator* tess = gluNewTess();
  if (tess == nullptr) return nullptr;
  gluTessCallback(tess, GLU_TESS_BEGIN_DATA, callback(beginTriangles));
  gluTessCallback(tess, GLU_TESS_EDGE_FLAG_DATA, callback(edgeFlag));
  gluTessCallback(tess, GLU_TESS_VERTEX_DATA, callback(vertex));
  gluTessCallback(tess, GLU_TESS_COMBINE_DATA, callback(combine));
  gluTessCallback(tess, GLU_TESS_ERROR_DATA, callback(failed));
  // An outline that crosses itself shows the parts it encloses an odd number of times.
  gluTessProperty(tess, GLU_TESS_WINDING_RULE, GLU_TESS_WINDING_ODD);
  document.tessellator = tess;
  return tess;
}

}  // namespace

bool tessellatePolygon(GltfDocument& document, const double* points, int n, const Vec3& normal) {
  document.tessTriangles.clear();
  document.tessPoints.assign(points, points + TessStride * n);
  document.tessFailed = false;
  if (n < 3) return true;
  GLUtesselator* tess = tessellatorOf(document);
  if (tess == nullptr) return false;
  // The tessellator keeps pointers to the input points until the polygon ends,
  // so they are read from a copy that does not move while combined points are added.
  std::vector<double> input(points, points + TessStride * n);
  Tessellation t{&document, {0, 0, 0}, 0};
  gluTessNormal(tess, normal.x, normal.y, normal.z);
  gluTessBeginPolygon(tess, &t);
  gluTessBeginContour(tess);
  for (int i = 0; i < n; ++i) gluTessVertex(tess, &input[TessStride * i], pointData(size_t(i)));
  gluTessEndContour(tess);
  gluTessEndPolygon(tess);
  if (document.tessFailed) document.tessTriangles.clear();
  return !document.tessFailed;
}

void closeGltfDocument(GltfDocument& document) {
  if (document.tessellator != nullptr)
    gluDeleteTess(static_cast<GLUtesselator*>(document.tessellator));
  document.tessellator = nullptr;
}
