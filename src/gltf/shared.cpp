// Spheres, cylinders and cones as shared meshes: a shape of the same kind,
// size, turn, tilt, texture tiling and material as one before it is placed by
// a node of its own that shows that one's mesh, so that a plan's hundreds of
// equal columns cost one mesh and a node each.
#include <cmath>
#include <cstring>

#include "gltf/gltf.h"

namespace {

// What makes two shapes look the same wherever they stand: all of the record
// but its centre and its turn about the vertical (the placement).
bool sameLook(const ScenePrimitive& a, const ScenePrimitive& b) {
  return a.kind == b.kind && a.radius == b.radius && a.height == b.height && a.turn == b.turn &&
         a.tilt == b.tilt && a.flipped == b.flipped && a.scale.x == b.scale.x &&
         a.scale.y == b.scale.y && a.scale.z == b.scale.z && a.repeatU == b.repeatU &&
         a.repeatV == b.repeatV;
}

const char* const ShapeNames[] = {"sphere", "cylinder", "cone"};

void widenBox(GltfDocument& document, const Vec3& p) {
  Vec3& lo = document.minimum;
  Vec3& hi = document.maximum;
  lo = Vec3{std::fmin(lo.x, p.x), std::fmin(lo.y, p.y), std::fmin(lo.z, p.z)};
  hi = Vec3{std::fmax(hi.x, p.x), std::fmax(hi.y, p.y), std::fmax(hi.z, p.z)};
}

}  // namespace

void placeSharedShape(GltfDocument& document, int parent, int material,
                      const ScenePrimitive& shape) {
  // The mesh is the shape standing at the origin unturned; the node moves it
  // to its centre and turns it about glTF's +Y, which the scene's vertical
  // becomes (with /L as well: the mirror turns the axis and the sense of the turn).
  if (shape.radius == 0.0f) return;  // no mesh at all, as addShapeMesh makes none
  ScenePrimitive standing = shape;
  standing.centre = Point3{0, 0, 0};
  standing.placement = 0.0f;
  int holder = -1;
  for (const GltfSharedShape& s : document.sharedShapes)
    if (s.material == material && sameLook(s.look, standing)) holder = s.node;

  const int kind = shape.kind >= 0 && shape.kind < 3 ? int(shape.kind) : 0;
  const int placed =
      addNode(document, parent,
              std::string(ShapeNames[kind]) + " " + std::to_string(document.nodes.size()));
  document.nodes[size_t(placed)].translation = gltfPoint(document, shape.centre);
  document.nodes[size_t(placed)].rotation = axisAngle(Vec3{0, 1, 0}, double(shape.placement));

  if (holder < 0) {
    // The first of its look: its mesh is made here, in the node's own frame,
    // and the box of the geometry is widened below by where it stands.
    const Vec3 lo = document.minimum, hi = document.maximum;
    addShapeMesh(document, placed, material, standing);
    document.minimum = lo;
    document.maximum = hi;
    holder = placed;
    document.sharedShapes.push_back(GltfSharedShape{standing, material, placed});
  } else {
    document.nodes[size_t(placed)].primitives = document.nodes[size_t(holder)].primitives;
    document.nodes[size_t(placed)].sharesMeshOf = holder;
  }
  // The box of the geometry takes the corners of the mesh's own box where the
  // node puts them, as a reader that knows the bounds of each mesh finds it.
  const GltfNode& n = document.nodes[size_t(placed)];
  Vec3 lo{HUGE_VAL, HUGE_VAL, HUGE_VAL}, hi{-HUGE_VAL, -HUGE_VAL, -HUGE_VAL};
  for (int p : n.primitives) {
    const std::vector<float>& position = document.primitives[size_t(p)].position;
    for (size_t i = 0; i + 2 < position.size(); i += 3) {
      lo = Vec3{std::fmin(lo.x, position[i]), std::fmin(lo.y, position[i + 1]),
                std::fmin(lo.z, position[i + 2])};
      hi = Vec3{std::fmax(hi.x, position[i]), std::fmax(hi.y, position[i + 1]),
                std::fmax(hi.z, position[i + 2])};
    }
  }
  if (lo.x > hi.x) return;
  for (int corner = 0; corner < 8; ++corner) {
    Vec3 c{corner & 1 ? hi.x : lo.x, corner & 2 ? hi.y : lo.y, corner & 4 ? hi.z : lo.z};
    Vec3 r = rotate(n.rotation, c);
    widenBox(document, Vec3{r.x + n.translation.x, r.y + n.translation.y, r.z + n.translation.z});
  }
}
