// Faceted solids that the drawing repeats: a solid whose triangles are those
// of an earlier one moved by an offset (a pasted solid) is a node that shows
// the earlier one's mesh, moved by the offset, instead of its own triangles.
#include <algorithm>

#include "gltf/gltf.h"

namespace {

int addShapeNode(GltfDocument& d, int parent, Vec3 translation) {
  const int node = addNode(d, parent, "solid " + std::to_string(d.nodes.size()));
  d.nodes[size_t(node)].translation = translation;
  return node;
}

// The offset that moves the earlier solid onto the later one, when it does so
// exactly: the same triangles, normals and texture coordinates, and every
// point the earlier one's plus the offset, added in single precision as a
// reader adds a node's translation.
bool sameFacesMoved(const GltfFaceSet& earlier, const GltfFaceSet& later, Vec3& offset) {
  if (earlier.material != later.material || earlier.position.size() != later.position.size() ||
      earlier.index != later.index || earlier.normal != later.normal || earlier.uv != later.uv)
    return false;
  const std::vector<float>& a = earlier.position;
  const std::vector<float>& b = later.position;
  if (a.empty()) return false;
  const float move[3] = {float(double(b[0]) - a[0]), float(double(b[1]) - a[1]),
                         float(double(b[2]) - a[2])};
  for (size_t i = 0; i < a.size(); ++i)
    if (float(double(a[i]) + move[i % 3]) != b[i]) return false;
  offset = Vec3{move[0], move[1], move[2]};
  return true;
}

// Takes the solid's triangles out of its layer's primitive, which keeps the
// others in their order; the solids after it there move down.
void cutOut(GltfDocument& d, const GltfFaceSet& set) {
  GltfPrimitive& p = d.primitives[size_t(set.primitive)];
  const size_t v0 = set.firstVertex, vertices = set.position.size() / 3;
  const size_t i0 = set.firstIndex, indexes = set.index.size();
  auto cut = [&](std::vector<float>& values, size_t stride) {
    if (values.empty()) return;
    values.erase(values.begin() + ptrdiff_t(stride * v0),
                 values.begin() + ptrdiff_t(stride * (v0 + vertices)));
  };
  cut(p.position, 3);
  cut(p.normal, 3);
  cut(p.uv, 2);
  p.index.erase(p.index.begin() + ptrdiff_t(i0), p.index.begin() + ptrdiff_t(i0 + indexes));
  // A face's indexes name its own vertices, which come after those of the faces before it.
  for (size_t i = i0; i < p.index.size(); ++i) p.index[i] -= uint32_t(vertices);
  for (GltfFaceSet& other : d.faceSets)
    if (other.node < 0 && other.primitive == set.primitive && other.firstVertex > v0) {
      other.firstVertex -= vertices;
      other.firstIndex -= indexes;
    }
}

// The first solid of a repeat gets a mesh of its own, in a node of its layer.
void giveOwnMesh(GltfDocument& d, GltfFaceSet& set) {
  cutOut(d, set);
  d.primitives.push_back(
      GltfPrimitive{set.material, false, set.position, set.normal, set.uv, set.index});
  const int primitive = int(d.primitives.size() - 1);
  set.node = addShapeNode(d, set.parent, Vec3{0, 0, 0});
  d.nodes[size_t(set.node)].primitives.push_back(primitive);
  set.primitive = primitive;
  set.firstVertex = set.firstIndex = 0;
}

}  // namespace

void beginGltfFaceSet(GltfDocument& d, int node) {
  d.faceSetNode = node;
  d.faceSetSizes.clear();
  if (node < 0) return;
  for (int p : d.nodes[size_t(node)].primitives) {
    const GltfPrimitive& primitive = d.primitives[size_t(p)];
    d.faceSetSizes.emplace_back(primitive.position.size() / 3, primitive.index.size());
  }
}

void endGltfFaceSet(GltfDocument& d) {
  const int node = d.faceSetNode;
  d.faceSetNode = -1;
  if (node < 0) return;
  // The solid's triangles: what grew in the node's one primitive of its material.
  int grown = -1;
  size_t v0 = 0, i0 = 0;
  const std::vector<int>& primitives = d.nodes[size_t(node)].primitives;
  for (size_t k = 0; k < primitives.size(); ++k) {
    const GltfPrimitive& p = d.primitives[size_t(primitives[k])];
    const size_t vertices = k < d.faceSetSizes.size() ? d.faceSetSizes[k].first : 0;
    const size_t indexes = k < d.faceSetSizes.size() ? d.faceSetSizes[k].second : 0;
    if (p.position.size() / 3 == vertices && p.index.size() == indexes) continue;
    if (grown >= 0 || p.lines) return;  // a solid of two materials is left as it is
    grown = primitives[k];
    v0 = vertices;
    i0 = indexes;
  }
  if (grown < 0) return;
  GltfPrimitive& p = d.primitives[size_t(grown)];
  if ((p.index.size() - i0) / 3 < SharedFaceSetTriangles) return;

  GltfFaceSet set{p.material, node, grown, -1, v0, i0, {}, {}, {}, {}};
  set.position.assign(p.position.begin() + ptrdiff_t(3 * v0), p.position.end());
  if (!p.normal.empty()) set.normal.assign(p.normal.begin() + ptrdiff_t(3 * v0), p.normal.end());
  if (!p.uv.empty()) set.uv.assign(p.uv.begin() + ptrdiff_t(2 * v0), p.uv.end());
  set.index.assign(p.index.begin() + ptrdiff_t(i0), p.index.end());
  for (uint32_t& i : set.index) i -= uint32_t(v0);

  for (GltfFaceSet& earlier : d.faceSets) {
    Vec3 offset{};
    if (!sameFacesMoved(earlier, set, offset)) continue;
    // The copy's own triangles leave its layer's primitive, where they came last.
    p.position.resize(3 * v0);
    if (!p.normal.empty()) p.normal.resize(3 * v0);
    if (!p.uv.empty()) p.uv.resize(2 * v0);
    p.index.resize(i0);
    if (earlier.node < 0) giveOwnMesh(d, earlier);
    const int copy = addShapeNode(d, node, offset);
    d.nodes[size_t(copy)].primitives = d.nodes[size_t(earlier.node)].primitives;
    d.nodes[size_t(copy)].sharesMeshOf = earlier.node;
    return;
  }
  d.faceSets.push_back(std::move(set));
}
