// Spheres, cylinders and cones as shared meshes: a placed shape shows the
// same triangles as the shape made where it stands, shapes of one look share
// one mesh, and the plan's columns are one mesh placed by every column's node.
// Faceted solids that the drawing repeats exactly share a mesh too.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <string>

#include "e2e_run.h"
#include "gltf/model.h"

namespace {

struct Document {
  GltfDocument d;
  explicit Document(int handedness = 1) {
    openGltfDocument(d);
    d.handedness = handedness;
    SceneSink sink = gltfSink(d);
    sink.groupStart(sink.user, SceneGroup{0, "g", 0.0f});
    sink.layerStart(sink.user, SceneLayer{0, "l", nullptr, nullptr, nullptr, {}, 0});
  }
  ~Document() { closeGltfDocument(d); }
  int material(float red) {
    return findMaterial(d, SceneMaterial{0, "l", red, 0, 0, 0.75f, 0, false, "", false});
  }
};

ScenePrimitive shape(PrimitiveKind kind, float radius, float height, float x, float y, float z) {
  ScenePrimitive s{};
  s.kind = kind;
  s.radius = radius;
  s.height = height;
  s.tilt = kind == SpherePrimitive ? 0.0f : 1.570796f;
  s.centre = Point3{x, y, z};
  s.scale = Point3{1, 1, 1};
  s.repeatU = s.repeatV = 1;
  return s;
}

// The node's mesh where the node puts it: vertex for vertex, the same points
// and normals as the shape made in place, with every turn and the /L mirror.
TEST(GltfSharedShapes, APlacedShapeIsTheShapeMadeWhereItStands) {
  ScenePrimitive turned = shape(CylinderPrimitive, 0.4f, 2.5f, 3, -1, 1.25f);
  turned.placement = 0.7f;
  turned.turn = 0.3f;
  turned.scale = Point3{1, 0.5f, 1};
  ScenePrimitive hanging = shape(ConePrimitive, 1, 2, -2, 5, 3);
  hanging.flipped = true;
  hanging.placement = -2.1f;
  ScenePrimitive ellipsoid = shape(SpherePrimitive, 2, 3, 1, 1, 1.5f);
  ellipsoid.scale = Point3{1, 0.5f, 0.75f};
  ellipsoid.placement = 1.0f;
  for (int handedness : {1, -1})
    for (const ScenePrimitive& s : {turned, hanging, ellipsoid}) {
      SCOPED_TRACE("kind " + std::to_string(int(s.kind)) + ", handedness " +
                   std::to_string(handedness));
      Document baked(handedness), placed(handedness);
      addShapeMesh(baked.d, baked.d.layerNode, baked.material(1), s);
      placeSharedShape(placed.d, placed.d.layerNode, placed.material(1), s);
      const GltfNode& node = placed.d.nodes.back();
      ASSERT_EQ(node.primitives.size(), 1u);
      const GltfPrimitive& want = baked.d.primitives[0];
      const GltfPrimitive& got = placed.d.primitives[size_t(node.primitives[0])];
      ASSERT_EQ(got.position.size(), want.position.size());
      ASSERT_EQ(got.index, want.index);
      for (size_t i = 0; i < got.position.size(); i += 3) {
        Vec3 p =
            rotate(node.rotation, Vec3{got.position[i], got.position[i + 1], got.position[i + 2]});
        Vec3 n = rotate(node.rotation, Vec3{got.normal[i], got.normal[i + 1], got.normal[i + 2]});
        EXPECT_NEAR(p.x + node.translation.x, want.position[i], 1e-5);
        EXPECT_NEAR(p.y + node.translation.y, want.position[i + 1], 1e-5);
        EXPECT_NEAR(p.z + node.translation.z, want.position[i + 2], 1e-5);
        EXPECT_NEAR(n.x, want.normal[i], 1e-5);
        EXPECT_NEAR(n.y, want.normal[i + 1], 1e-5);
        EXPECT_NEAR(n.z, want.normal[i + 2], 1e-5);
      }
      // The box of the geometry holds the shape, by the corners of the mesh's own box.
      const Vec3 &lo = placed.d.minimum, &hi = placed.d.maximum;
      const Vec3 &shapeLo = baked.d.minimum, &shapeHi = baked.d.maximum;
      EXPECT_TRUE(lo.x <= shapeLo.x + 1e-5 && lo.y <= shapeLo.y + 1e-5 && lo.z <= shapeLo.z + 1e-5);
      EXPECT_TRUE(hi.x >= shapeHi.x - 1e-5 && hi.y >= shapeHi.y - 1e-5 && hi.z >= shapeHi.z - 1e-5);
    }
}

// Shapes of one look share the first one's mesh wherever they stand and
// however they are turned about the vertical; another size, tilt, tiling or
// material makes a mesh of its own, and a shape without a radius makes nothing.
TEST(GltfSharedShapes, ShapesOfOneLookShareOneMesh) {
  Document doc;
  GltfDocument& d = doc.d;
  const int red = doc.material(1), green = doc.material(0.5f);
  ScenePrimitive column = shape(CylinderPrimitive, 0.15f, 2.4f, 0, 0, 1.2f);
  struct Row {
    const char* what;
    ScenePrimitive s;
    int material;
    bool shares;
  };
  ScenePrimitive elsewhere = column, turned = column, wider = column, tiled = column,
                 tilted = column;
  elsewhere.centre = Point3{12, -4, 7};
  turned.placement = 1.2f;
  wider.radius = 0.2f;
  tiled.repeatV = 2;
  tilted.tilt = 0.5f;
  const Row rows[] = {{"elsewhere", elsewhere, red, true},
                      {"turned", turned, red, true},
                      {"another material", column, green, false},
                      {"wider", wider, red, false},
                      {"tiled", tiled, red, false},
                      {"tilted", tilted, red, false}};
  placeSharedShape(d, d.layerNode, red, column);
  const int first = int(d.nodes.size() - 1);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    size_t primitives = d.primitives.size();
    placeSharedShape(d, d.layerNode, row.material, row.s);
    const GltfNode& n = d.nodes.back();
    EXPECT_EQ(n.sharesMeshOf, row.shares ? first : -1);
    EXPECT_EQ(d.primitives.size(), primitives + (row.shares ? 0 : 1));
    EXPECT_EQ(n.parent, d.layerNode);
  }
  size_t nodes = d.nodes.size();
  placeSharedShape(d, d.layerNode, red, shape(SpherePrimitive, 0, 1, 0, 0, 0));
  EXPECT_EQ(d.nodes.size(), nodes);

  // In the file: a shared mesh is written once, and every node that shows it names it.
  tinygltf::Model model;
  buildGltfModel(d, GltfWriteForm{true, {}, "test"}, model);
  EXPECT_EQ(model.meshes.size(), 5u);
  EXPECT_EQ(model.nodes[size_t(first)].mesh, model.nodes[size_t(first + 1)].mesh);
  EXPECT_EQ(model.nodes[size_t(first)].mesh, model.nodes[size_t(first + 2)].mesh);
}

// Faces go without normals, which a reader works out flat from the triangles
// as the faces carry them; round shapes keep theirs.
TEST(GltfSharedShapes, FacesLeaveTheirFlatNormalsToTheReader) {
  Document doc;
  GltfDocument& d = doc.d;
  const int red = doc.material(1);
  SceneFace floor{};
  floor.count = 5;
  const float xy[5][2] = {{0, 0}, {4, 0}, {4, 2}, {2, 3}, {0, 2}};
  for (int i = 0; i < 5; ++i) floor.vertex[i] = Point3{xy[i][0], xy[i][1], 0.5f};
  floor.repeatU = floor.repeatV = 1;
  addFaceTriangles(d, d.layerNode, red, floor);
  placeSharedShape(d, d.layerNode, red, shape(CylinderPrimitive, 0.5f, 2, 1, 1, 1));
  tinygltf::Model model;
  buildGltfModel(d, GltfWriteForm{true, {}, "test"}, model);
  ASSERT_EQ(model.meshes.size(), 2u);
  EXPECT_EQ(model.meshes[0].primitives[0].attributes.count("NORMAL"), 0u) << "the floor";
  EXPECT_EQ(model.meshes[1].primitives[0].attributes.count("NORMAL"), 1u) << "the cylinder";
}

// Converts the drawing with --gltf in a fresh folder (named from prefix, left
// for the test to remove) and reads the .glb that it writes.
void convertWithGltf(const std::string& drawing, const std::string& prefix, e2e::fs::path& work,
                     tinygltf::Model& model) {
  work = e2e::fs::temp_directory_path() / (prefix + std::to_string(getpid()));
  e2e::fs::remove_all(work);
  e2e::fs::create_directories(work);
  std::ofstream(work / "jwc_temp.txt", std::ios::binary) << drawing;
  ASSERT_EQ(e2e::runConverterIn(work, {"--gltf"}, work / "console"), 0);
  tinygltf::TinyGLTF loader;
  std::string error, warning;
  ASSERT_TRUE(loader.LoadBinaryFromFile(&model, &error, &warning, (work / "zaf_vrml.glb").string()))
      << error;
}

// The plan of 27 by 27 rooms of the benchmark, with its 499 columns of
// radius 150 mm on the floor: one cylinder mesh of 128 triangles, which 499
// nodes place.
TEST(GltfSharedShapes, ThePlansColumnsAreOneMeshPlacedByEveryColumn) {
  using namespace e2e;
  const int n = 27;
  const long m = 4000;
  std::string plan = "hq\r\nhn 0 0 0 0\r\nlg0\r\nlt1\r\nlc1\r\nly0\r\n";
  char row[80];
  auto add = [&](const char* format, long a, long b, long c = 0, long d = 0) {
    snprintf(row, sizeof row, format, a, b, c, d);
    plan += row;
  };
  for (long r = 0; r <= n; ++r) {
    for (long c = 0; c < n; ++c) add(" %ld %ld %ld %ld\r\n", c * m, r * m, (c + 1) * m, r * m);
    if (r == n) break;
    for (long c = 0; c <= n; ++c) add(" %ld %ld %ld %ld\r\n", c * m, r * m, c * m, (r + 1) * m);
  }
  for (long r = 0; r <= n; ++r)
    for (long c = 0; c <= n; ++c) add("c2 %ld %ld 1 0 \"0,2.4\r\n", c * m, r * m);
  plan += "ly2\r\n";
  for (long k = 0; k < 499; ++k)
    add("ci %ld %ld 150\r\n", (k % n) * m + 2000, (k / n % n) * m + 2000);

  fs::path work;
  tinygltf::Model model;
  ASSERT_NO_FATAL_FAILURE(convertWithGltf(plan, "zaf_shared_plan_", work, model));
  std::vector<int> uses(model.meshes.size(), 0);
  for (const tinygltf::Node& node : model.nodes)
    if (node.mesh >= 0) {
      ++uses[size_t(node.mesh)];
      // A column's node stands in its layer's node; it is no layer itself.
      if (node.name.rfind("cylinder", 0) == 0) {
        EXPECT_FALSE(node.extras.Has("layer")) << node.name;
      }
    }
  int cylinders = 0;
  for (size_t k = 0; k < model.meshes.size(); ++k) {
    const auto& primitives = model.meshes[k].primitives;
    if (primitives.size() == 1 && model.accessors[size_t(primitives[0].indices)].count == 3 * 128) {
      ++cylinders;
      EXPECT_EQ(uses[k], 499);
    }
  }
  EXPECT_EQ(cylinders, 1);
  if (!testing::Test::HasFailure()) fs::remove_all(work);
}

// A faceted solid as the builders send it: the side faces of an open prism
// over a convex 12-gon (two triangles each, 24 in all), from z 0 to top,
// moved by (dx, dy), between the marks of one face set; mirrored about
// x = 0.5, across which the 12-gon lies symmetric, it has the same walls wound
// the other way.
constexpr float Gon[12][2] = {{0, 0}, {1, 0}, {2, 0.5f},  {2.5f, 1.5f},  {2.5f, 2.5f},  {2, 3.5f},
                              {1, 4}, {0, 4}, {-1, 3.5f}, {-1.5f, 2.5f}, {-1.5f, 1.5f}, {-1, 0.5f}};

struct Solid {
  const char* what;
  float dx, dy;
  int facets;  // 12, or fewer for a small solid
  bool mirrored;
  bool nudged;  // one point a float step off its place
  bool otherMaterial;
  bool shares;  // shows the first solid's mesh
};

void sendSolid(SceneSink& sink, GltfDocument& d, int red, int green, const Solid& s, bool marked) {
  d.material = s.otherMaterial ? green : red;
  if (marked) sink.faceSetStart(sink.user);
  for (int k = 0; k < s.facets; ++k) {
    const int a = k, b = (k + 1) % 12;
    auto at = [&](int i, float z) {
      float x = s.mirrored ? 1.0f - Gon[i][0] : Gon[i][0];
      return Point3{x + s.dx, Gon[i][1] + s.dy, z};
    };
    SceneFace face{};
    face.count = 4;
    face.vertex[0] = at(a, 0);
    face.vertex[1] = at(b, 0);
    face.vertex[2] = at(b, 1.5f);
    face.vertex[3] = at(a, 1.5f);
    if (s.nudged && k == 5) face.vertex[2].z = std::nextafter(1.5f, 2.0f);
    face.repeatU = face.repeatV = 1;
    sink.face(sink.user, face);
  }
  if (marked) sink.faceSetEnd(sink.user);
}

// Every triangle the file shows, where its node chain puts it (a reader adds a
// translation in single precision), sorted.
std::vector<std::array<float, 9>> placedTriangles(const tinygltf::Model& model) {
  std::vector<std::array<float, 9>> all;
  std::vector<std::array<float, 3>> offset(model.nodes.size(), {0, 0, 0});
  for (size_t i = 0; i < model.nodes.size(); ++i) {
    const tinygltf::Node& node = model.nodes[i];
    for (int child : node.children)
      for (size_t k = 0; k < node.translation.size(); ++k)
        offset[size_t(child)][k] = offset[i][k] + float(node.translation[k]);
  }
  for (size_t i = 0; i < model.nodes.size(); ++i) {
    const tinygltf::Node& node = model.nodes[i];
    if (node.mesh < 0) continue;
    std::array<float, 3> move = offset[i];
    for (size_t k = 0; k < node.translation.size(); ++k)
      move[k] = move[k] + float(node.translation[k]);
    for (const tinygltf::Primitive& p : model.meshes[size_t(node.mesh)].primitives) {
      if (p.mode != TINYGLTF_MODE_TRIANGLES) continue;
      const tinygltf::Accessor& positions = model.accessors[size_t(p.attributes.at("POSITION"))];
      const tinygltf::BufferView& view = model.bufferViews[size_t(positions.bufferView)];
      const auto* xyz =
          reinterpret_cast<const float*>(model.buffers[0].data.data() + view.byteOffset);
      const tinygltf::Accessor& indexes = model.accessors[size_t(p.indices)];
      const tinygltf::BufferView& indexView = model.bufferViews[size_t(indexes.bufferView)];
      const unsigned char* raw = model.buffers[0].data.data() + indexView.byteOffset;
      for (size_t t = 0; t + 2 < indexes.count; t += 3) {
        std::array<float, 9> triangle;
        for (size_t c = 0; c < 3; ++c) {
          size_t v = indexes.componentType == TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT
                         ? reinterpret_cast<const uint16_t*>(raw)[t + c]
                         : reinterpret_cast<const uint32_t*>(raw)[t + c];
          for (size_t k = 0; k < 3; ++k) triangle[3 * c + k] = xyz[3 * v + k] + move[k];
        }
        all.push_back(triangle);
      }
    }
  }
  std::sort(all.begin(), all.end());
  return all;
}

// A solid moved exactly shows the first one's mesh through a node moved by the
// offset; a mirrored one, one a float step off, one of another material and
// one too small to pay keep their own triangles. Counted through the nodes,
// the file shows the very triangles of the same faces sent without the marks.
TEST(GltfSharedFaceSets, ASolidRepeatedExactlyIsOneMeshPlacedByANodePerCopy) {
  // Solids after the first in its layer's mesh, before its first copy, move down when it leaves.
  const Solid solids[] = {{"the first", 0, 0, 12, false, false, false, false},
                          {"a float step off", 8, 4, 12, false, true, false, false},
                          {"small", 0, -8, 4, false, false, false, false},
                          {"moved", 8, -4, 12, false, false, false, true},
                          {"mirrored", -8, 0, 12, true, false, false, false},
                          {"moved again", 16, 2.5f, 12, false, false, false, true},
                          {"another material", 0, 8, 12, false, false, true, false},
                          {"small, moved", 4, -8, 4, false, false, false, false}};
  Document marked, unmarked;
  SceneSink markedSink = gltfSink(marked.d), unmarkedSink = gltfSink(unmarked.d);
  const int red = marked.material(1), green = marked.material(0.5f);
  unmarked.material(1);
  unmarked.material(0.5f);
  std::vector<int> copies;
  for (const Solid& s : solids) {
    SCOPED_TRACE(s.what);
    const size_t nodes = marked.d.nodes.size();
    sendSolid(markedSink, marked.d, red, green, s, true);
    sendSolid(unmarkedSink, unmarked.d, red, green, s, false);
    // The first repeat gives the first solid a node of its own, then the copy's.
    const size_t added = s.shares ? (copies.empty() ? 2 : 1) : 0;
    ASSERT_EQ(marked.d.nodes.size(), nodes + added);
    if (!s.shares) continue;
    const GltfNode& copy = marked.d.nodes.back();
    copies.push_back(int(marked.d.nodes.size() - 1));
    EXPECT_EQ(copy.parent, marked.d.layerNode);
    EXPECT_EQ(copy.translation.x, double(s.dx));
    EXPECT_EQ(copy.translation.y, 0.0);
    EXPECT_EQ(copy.translation.z, double(-s.dy));
  }
  tinygltf::Model withCopies, baked;
  buildGltfModel(marked.d, GltfWriteForm{true, {}, "test"}, withCopies);
  buildGltfModel(unmarked.d, GltfWriteForm{true, {}, "test"}, baked);
  // The layer's mesh (two materials) and the solid's; the first solid and its two copies show it.
  ASSERT_EQ(withCopies.meshes.size(), 2u);
  int solidMesh = -1, shown = 0;
  for (const tinygltf::Node& node : withCopies.nodes)
    if (node.mesh >= 0 && node.name.rfind("solid", 0) == 0) {
      solidMesh = node.mesh;
      ++shown;
    }
  EXPECT_EQ(shown, 3);
  ASSERT_GE(solidMesh, 0);
  EXPECT_EQ(withCopies.accessors[size_t(withCopies.meshes[size_t(solidMesh)].primitives[0].indices)]
                .count,
            3u * 24);
  // 7 solids of 24 triangles and 2 of 8, as many as without the marks, at the same places.
  const auto want = placedTriangles(baked), got = placedTriangles(withCopies);
  EXPECT_EQ(want.size(), 6u * 24 + 2 * 8);
  EXPECT_EQ(got, want);
}

// A pasted solid through the converter: the same half-round solid of 15°
// facets three times (12 facets, 24 triangles each), a mirrored one (the other
// half) and a taller one. The three are one mesh placed by three nodes; the
// file shows 5 * 24 triangles as before, and the VRML file draws all 60 facets.
TEST(GltfSharedFaceSets, APastedSolidIsOneMeshPlacedThreeTimes) {
  using namespace e2e;
  std::string drawing = "hq\r\nlg0\r\nly0\r\nlt1\r\nlc1\r\n";
  const char* const solids[][4] = {{"1000 1000", "0 180", "1000"},
                                   {"7000 1000", "0 180", "1000"},
                                   {"1000 7000", "0 180", "1000"},
                                   {"7000 7000", "180 360", "1000"},
                                   {"4000 4000", "0 180", "1001"}};
  for (const auto& s : solids)
    drawing += std::string("ci ") + s[0] + " 500 " + s[1] + "\r\nc2 " + s[0] + " 1 0 \"0," + s[2] +
               ",15\r\n";
  fs::path work;
  tinygltf::Model model;
  ASSERT_NO_FATAL_FAILURE(convertWithGltf(drawing, "zaf_shared_solids_", work, model));
  std::vector<int> uses(model.meshes.size(), 0);
  size_t placed = 0;
  for (const tinygltf::Node& node : model.nodes)
    if (node.mesh >= 0) {
      ++uses[size_t(node.mesh)];
      for (const tinygltf::Primitive& p : model.meshes[size_t(node.mesh)].primitives)
        placed += model.accessors[size_t(p.indices)].count / 3;
    }
  ASSERT_EQ(model.meshes.size(), 2u);
  EXPECT_EQ(uses, (std::vector<int>{1, 3}));
  EXPECT_EQ(model.accessors[size_t(model.meshes[1].primitives[0].indices)].count, 3u * 24);
  EXPECT_EQ(placed, 5u * 24);
  std::ifstream wrl(work / "zaf_vrml.wrl", std::ios::binary);
  const std::string vrml((std::istreambuf_iterator<char>(wrl)), std::istreambuf_iterator<char>());
  size_t facets = 0;
  for (size_t at = vrml.find("IndexedFaceSet"); at != std::string::npos;
       at = vrml.find("IndexedFaceSet", at + 1))
    ++facets;
  EXPECT_EQ(facets, 5u * 12);
  if (!testing::Test::HasFailure()) fs::remove_all(work);
}

}  // namespace
