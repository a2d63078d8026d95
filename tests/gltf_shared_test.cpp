// Spheres, cylinders and cones as shared meshes: a placed shape shows the
// same triangles as the shape made where it stands, shapes of one look share
// one mesh, and the plan's columns are one mesh placed by every column's node.
#include <gtest/gtest.h>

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
      SCOPED_TRACE("kind " + std::to_string(int(s.kind)) + ", handedness " + std::to_string(handedness));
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
        Vec3 p = rotate(node.rotation, Vec3{got.position[i], got.position[i + 1], got.position[i + 2]});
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
  ScenePrimitive elsewhere = column, turned = column, wider = column, tiled = column, tilted = column;
  elsewhere.centre = Point3{12, -4, 7};
  turned.placement = 1.2f;
  wider.radius = 0.2f;
  tiled.repeatV = 2;
  tilted.tilt = 0.5f;
  const Row rows[] = {{"elsewhere", elsewhere, red, true},   {"turned", turned, red, true},
                      {"another material", column, green, false}, {"wider", wider, red, false},
                      {"tiled", tiled, red, false},          {"tilted", tilted, red, false}};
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
  for (long k = 0; k < 499; ++k) add("ci %ld %ld 150\r\n", (k % n) * m + 2000, (k / n % n) * m + 2000);

  const fs::path work = fs::temp_directory_path() / ("zaf_shared_plan_" + std::to_string(getpid()));
  fs::remove_all(work);
  fs::create_directories(work);
  std::ofstream(work / "jwc_temp.txt", std::ios::binary) << plan;
  ASSERT_EQ(runConverterIn(work, {"--gltf"}, work / "console"), 0);
  tinygltf::Model model;
  tinygltf::TinyGLTF loader;
  std::string error, warning;
  ASSERT_TRUE(loader.LoadBinaryFromFile(&model, &error, &warning, (work / "zaf_vrml.glb").string())) << error;
  std::vector<int> uses(model.meshes.size(), 0);
  for (const tinygltf::Node& node : model.nodes)
    if (node.mesh >= 0) ++uses[size_t(node.mesh)];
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

}  // namespace
