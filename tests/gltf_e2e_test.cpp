// End-to-end runs with --gltf that look into the glTF file itself: node names,
// triangle counts, bounds in metres with +Y up, material colours, textures,
// lights, the camera and the spin animation.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>

#include "bytes_name.h"
#include "e2e_run.h"
#include "gltf/model.h"
#include "stb_image_write.h"

namespace {

using namespace e2e;
constexpr double Pi = 3.14159265358979323846;

// A run's outcome; its folder goes with it unless a check failed.
struct Result {
  int status = -1;
  tinygltf::Model model;
  fs::path scratch, work;
  Result() = default;
  Result(const Result&) = delete;
  Result(Result&& other) noexcept
      : status(other.status),
        model(std::move(other.model)),
        scratch(other.scratch),
        work(other.work) {
    other.scratch.clear();
  }
  ~Result() {
    if (!scratch.empty() && !testing::Test::HasFailure()) fs::remove_all(scratch);
  }
};

// Runs the converter in a fresh folder on the given files (text in UTF-8, lines
// ending in LF, written as Shift_JIS with CR LF) and loads the glTF file.
Result runWithGltf(const std::string& name, const std::map<std::string, std::string>& files,
                   const std::vector<std::string>& args, const std::string& gltfName) {
  Result r;
  const fs::path scratch =
      fs::temp_directory_path() / ("zaf_gltf_" + name + "_" + std::to_string(getpid()));
  fs::remove_all(scratch);
  r.scratch = scratch;
  r.work = scratch / "work";
  fs::create_directories(r.work);
  for (const auto& [file, text] : files) {
    std::ofstream out(r.work / file, std::ios::binary);
    out << expand(text, "\r\n");
  }
  const unsigned char pixels[12] = {200, 80, 40, 180, 70, 30, 190, 90, 50, 170, 60, 20};
  stbi_write_bmp((r.work / "brick.bmp").c_str(), 2, 2, 3, pixels);
  r.status = runConverterIn(r.work, args, scratch / "console");
  tinygltf::TinyGLTF loader;
  std::string error, warning;
  const std::string path = (r.work / gltfName).string();
  bool loaded = fs::path(gltfName).extension() == ".gltf"
                    ? loader.LoadASCIIFromFile(&r.model, &error, &warning, path)
                    : loader.LoadBinaryFromFile(&r.model, &error, &warning, path);
  EXPECT_TRUE(loaded) << gltfName << ": " << error;
  return r;
}

const tinygltf::Node& node(const tinygltf::Model& m, const std::string& name) {
  for (const tinygltf::Node& n : m.nodes)
    if (n.name == name) return n;
  ADD_FAILURE() << "no node " << name;
  static tinygltf::Node none;
  return none;
}

std::vector<std::string> childNames(const tinygltf::Model& m, const tinygltf::Node& n) {
  std::vector<std::string> names;
  for (int c : n.children) names.push_back(m.nodes[size_t(c)].name);
  return names;
}

template <typename T>
const T* data(const tinygltf::Model& m, int accessor) {
  const tinygltf::Accessor& a = m.accessors[size_t(accessor)];
  const tinygltf::BufferView& v = m.bufferViews[size_t(a.bufferView)];
  return reinterpret_cast<const T*>(m.buffers[size_t(v.buffer)].data.data() + v.byteOffset +
                                    a.byteOffset);
}

// The triangles of a node's mesh, as corner points.
std::vector<Vec3> triangleCorners(const tinygltf::Model& m, const tinygltf::Node& n) {
  std::vector<Vec3> corners;
  if (n.mesh < 0) return corners;
  for (const tinygltf::Primitive& p : m.meshes[size_t(n.mesh)].primitives) {
    if (p.mode != TINYGLTF_MODE_TRIANGLES) continue;
    const float* position = data<float>(m, p.attributes.at("POSITION"));
    const tinygltf::Accessor& index = m.accessors[size_t(p.indices)];
    for (size_t i = 0; i < index.count; ++i) {
      uint32_t k = index.componentType == TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT
                       ? data<uint16_t>(m, p.indices)[i]
                       : data<uint32_t>(m, p.indices)[i];
      corners.push_back(Vec3{position[3 * k], position[3 * k + 1], position[3 * k + 2]});
    }
  }
  return corners;
}

void expectVector(const std::vector<double>& actual, const std::vector<double>& expected,
                  double tolerance) {
  ASSERT_EQ(actual.size(), expected.size());
  for (size_t i = 0; i < actual.size(); ++i) EXPECT_NEAR(actual[i], expected[i], tolerance) << i;
}

Vec3 shining(const tinygltf::Node& n) {
  const std::vector<double>& q = n.rotation;
  if (q.size() != 4) return Vec3{0, 0, -1};
  return rotate(Quaternion{q[0], q[1], q[2], q[3]}, Vec3{0, 0, -1});
}

// An L of three squares of 1 m: 2 m by 2 m less the square at the far right.
const char LFloor[] =
    "hq\n"
    "lg0\nlgnplan\nly0\nlynfloor\nlt1\nlc2\n"
    " 0 0 2000 0\n 2000 0 2000 1000\n 2000 1000 1000 1000\n"
    " 1000 1000 1000 2000\n 1000 2000 0 2000\n 0 2000 0 0\n";

TEST(GltfEndToEnd, AnLShapedFloorStaysConcaveOnTheGround) {
  // Left-handed or not, the drawing lies on the ground: the file is the same.
  for (const char* hand : {"/X", "/L"}) {
    SCOPED_TRACE(hand);
    Result r = runWithGltf("floor", {{"jwc_temp.txt", LFloor}}, {hand, "/Fplan.wrl", "--gltf"},
                           "plan.glb");
    EXPECT_EQ(r.status, 0);
    const tinygltf::Model& m = r.model;
    EXPECT_EQ(m.asset.generator, "zaf_vrml 1.34");
    EXPECT_EQ(childNames(m, node(m, "plan")), std::vector<std::string>{"floor"});
    const tinygltf::Node& floor = node(m, "floor");
    ASSERT_GE(floor.mesh, 0);
    const tinygltf::Primitive& p = m.meshes[size_t(floor.mesh)].primitives.at(0);
    // Centred on the origin: x -1..1, and the drawing's y -1..1 is glTF's z 1..-1.
    const tinygltf::Accessor& position = m.accessors[size_t(p.attributes.at("POSITION"))];
    expectVector(position.minValues, {-1, 0, -1}, 1e-6);
    expectVector(position.maxValues, {1, 0, 1}, 1e-6);
    std::vector<Vec3> corners = triangleCorners(m, floor);
    EXPECT_EQ(corners.size(), 12u);  // four triangles
    double area = 0;
    for (size_t k = 0; k < corners.size(); k += 3) {
      const Vec3 &a = corners[k], &b = corners[k + 1], &c = corners[k + 2];
      Vec3 n = cross(Vec3{b.x - a.x, b.y - a.y, b.z - a.z}, Vec3{c.x - a.x, c.y - a.y, c.z - a.z});
      area += length(n) / 2;
      // None covers the missing square: drawing x 0..1, y 0..1, that is glTF z -1..0.
      double cx = (a.x + b.x + c.x) / 3, cz = (a.z + b.z + c.z) / 3;
      EXPECT_FALSE(cx > 0 && cz < 0) << cx << " " << cz;
    }
    EXPECT_NEAR(area, 3.0, 1e-5);
    // Colour 2 is red.
    expectVector(m.materials[size_t(p.material)].pbrMetallicRoughness.baseColorFactor, {1, 0, 0, 1},
                 0);
    EXPECT_TRUE(fs::exists(r.work / "plan.wrl"));
  }
}

TEST(GltfEndToEnd, ATexturedWallInTheJsonFormWithItsFilesBeside) {
  const char wall[] =
      "hq\nlg0\nly0\nlynbrick\nlt1\nlc1\n"
      " 0 0 4000 0\nc2 0 0 1 0 \"0,2.5\nc2 4000 0 1 0 \"0,2.5\n";
  // Tiles of 1 m by 0.5 m.
  const char config[] = "/brick,1,1,1,0.2,0,brick.bmp,1000,500\n";
  Result r = runWithGltf("wall", {{"jwc_temp.txt", wall}, {"zaf_vrml.cfg", config}},
                         {"--gltf=wall.gltf"}, "wall.gltf");
  EXPECT_EQ(r.status, 0);
  EXPECT_FALSE(fs::exists(r.work / "zaf_vrml.glb"));
  const tinygltf::Model& m = r.model;
  const tinygltf::Node& brick = node(m, "brick");
  ASSERT_GE(brick.mesh, 0);
  const tinygltf::Primitive& p = m.meshes[size_t(brick.mesh)].primitives.at(0);
  EXPECT_EQ(triangleCorners(m, brick).size(), 6u);
  const tinygltf::Accessor& position = m.accessors[size_t(p.attributes.at("POSITION"))];
  // 4 m long, standing from 0 to 2.5 m (and the 2.5e-05 every top is raised by).
  expectVector(position.minValues, {-2, 0, 0}, 1e-6);
  expectVector(position.maxValues, {2, 2.500025, 0}, 1e-6);
  const tinygltf::Material& material = m.materials[size_t(p.material)];
  EXPECT_EQ(material.name, "brick");
  ASSERT_EQ(material.pbrMetallicRoughness.baseColorTexture.index, 0);
  // The BMP as PNG, and the buffer, beside it under names of their own bytes.
  EXPECT_EQ(m.images.at(0).uri, bytesNamed((r.work / m.images.at(0).uri).string(), "wall", ".png"));
  EXPECT_EQ(m.buffers.at(0).uri,
            bytesNamed((r.work / m.buffers.at(0).uri).string(), "wall", ".bin"));
  EXPECT_EQ(m.images.at(0).width, 2);
  // Intensity 0.2: shininess 0.8, a Phong exponent of 102.4, roughness sqrt(2 / 104.4).
  EXPECT_NEAR(material.pbrMetallicRoughness.roughnessFactor, std::sqrt(2 / 104.4), 1e-9);
  // Four tiles along the wall, 2.500025 / 0.5 up it, from the image's foot (t = 1).
  const tinygltf::Accessor& uv = m.accessors[size_t(p.attributes.at("TEXCOORD_0"))];
  const float* t = data<float>(m, p.attributes.at("TEXCOORD_0"));
  float lo[2] = {HUGE_VALF, HUGE_VALF}, hi[2] = {-HUGE_VALF, -HUGE_VALF};
  for (size_t i = 0; i < 2 * uv.count; ++i) {
    lo[i % 2] = std::fmin(lo[i % 2], t[i]);
    hi[i % 2] = std::fmax(hi[i % 2], t[i]);
  }
  EXPECT_NEAR(lo[0], 0, 1e-6);
  EXPECT_NEAR(hi[0], 4, 1e-5);
  EXPECT_NEAR(lo[1], 1 - 5.00005, 1e-5);
  EXPECT_NEAR(hi[1], 1, 1e-6);
}

TEST(GltfEndToEnd, ASpinningLayerLoopsAboutItsAxis) {
  const char vane[] =
      "hq\nlg0\nly0\nlynvane\nlt1\nlc1\n"
      " 0 0 1000 0\nch 0 500 1 0 \"vrml:spin 0 0 1 0.05\n";
  Result r = runWithGltf("spin", {{"jwc_temp.txt", vane}}, {"--gltf"}, "zaf_vrml.glb");
  EXPECT_EQ(r.status, 0);
  const tinygltf::Model& m = r.model;
  ASSERT_EQ(m.animations.size(), 1u);
  const tinygltf::Animation& a = m.animations[0];
  ASSERT_EQ(a.channels.size(), 1u);
  EXPECT_EQ(m.nodes[size_t(a.channels[0].target_node)].name, "vane");
  EXPECT_EQ(a.channels[0].target_path, "rotation");
  // 0.05 rad each frame at 30 frames a second: one turn in 2 pi / 1.5 s.
  const tinygltf::Accessor& times = m.accessors[size_t(a.samplers[0].input)];
  EXPECT_NEAR(times.maxValues.at(0), 2 * Pi / 1.5, 1e-6);
  EXPECT_EQ(times.count, 5u);
  // A quarter of the way through, a quarter turn about the vertical (+Y).
  const float* q = data<float>(m, a.samplers[0].output);
  EXPECT_NEAR(q[4], 0, 1e-7);
  EXPECT_NEAR(q[5], std::sin(Pi / 4), 1e-6);
  EXPECT_NEAR(q[6], 0, 1e-7);
  EXPECT_NEAR(q[7], std::cos(Pi / 4), 1e-6);
  // The layer's line, shining in its own colour (colour 1, blue).
  const tinygltf::Node& layer = node(m, "vane");
  const tinygltf::Primitive& line = m.meshes[size_t(layer.mesh)].primitives.at(0);
  EXPECT_EQ(line.mode, TINYGLTF_MODE_LINE);
  EXPECT_EQ(m.accessors[size_t(line.indices)].count, 2u);
  expectVector(m.materials[size_t(line.material)].emissiveFactor, {0, 0, 1}, 0);
}

TEST(GltfEndToEnd, PointSpotAndDirectionalLights) {
  // Away from the origin, where a height text would set the group's level.
  // White lights of intensity 0.75 (#vr code f f f b): a point light for the
  // whole scene at height 2, and in the group a spot from 3 m down to the floor
  // with a radius of 1 m there, and a directional light of equal radii.
  const char lights[] =
      "hq\nlg0\nly0\nlyn#vrfffb\nlt1\nlc1\n"
      "ci 0 1000 200\nc2 0 1000 1 0 \"2,2,400\n"
      "ci 4000 1000 200\nc2 4000 1000 1 0 \"3,0,500,0,0,1,1\n"
      "ci 8000 1000 1000\nc2 8000 1000 1 0 \"3,0,500,0,0,1,1\n";
  Result r = runWithGltf("lights", {{"jwc_temp.txt", lights}}, {"--gltf"}, "zaf_vrml.glb");
  EXPECT_EQ(r.status, 0);
  const tinygltf::Model& m = r.model;
  ASSERT_EQ(m.lights.size(), 3u);
  EXPECT_EQ(m.extensionsUsed, std::vector<std::string>{"KHR_lights_punctual"});
  // The drawing is centred on (4, 1) m. Without geometry the lights are as
  // bright as the VRML scene 1 m away; the spot at its target, 3 m away.
  // Each named by its layer and its kind.
  const tinygltf::Node& point = node(m, "#vrfffb point light");
  expectVector(point.translation, {-4, 2, 0}, 1e-6);
  const tinygltf::Light& p =
      m.lights[size_t(point.extensions.at("KHR_lights_punctual").Get("light").GetNumberAsInt())];
  EXPECT_EQ(p.type, "point");
  EXPECT_NEAR(p.intensity, Pi * 0.75, 1e-9);
  expectVector(p.color, {1, 1, 1}, 0);
  // The point light shines on the whole scene, the others in their layer.
  const tinygltf::Node& layer = node(m, "#vrfffb");
  EXPECT_EQ(childNames(m, layer),
            (std::vector<std::string>{"#vrfffb spot light", "#vrfffb directional light"}));

  const tinygltf::Node& spotNode = node(m, "#vrfffb spot light");
  expectVector(spotNode.translation, {0, 3, 0}, 1e-6);
  EXPECT_NEAR(shining(spotNode).y, -1, 1e-9);
  const tinygltf::Light& spot =
      m.lights[size_t(spotNode.extensions.at("KHR_lights_punctual").Get("light").GetNumberAsInt())];
  EXPECT_EQ(spot.type, "spot");
  EXPECT_NEAR(spot.spot.outerConeAngle, std::atan2(1.0, 3.0), 1e-6);
  EXPECT_LT(spot.spot.innerConeAngle, spot.spot.outerConeAngle);
  EXPECT_NEAR(spot.intensity, Pi * 0.75 * 9, 1e-5);

  const tinygltf::Node& sunNode = node(m, "#vrfffb directional light");
  EXPECT_NEAR(shining(sunNode).y, -1, 1e-9);
  const tinygltf::Light& sun =
      m.lights[size_t(sunNode.extensions.at("KHR_lights_punctual").Get("light").GetNumberAsInt())];
  EXPECT_EQ(sun.type, "directional");
  EXPECT_NEAR(sun.intensity, Pi * 0.75, 1e-9);
}

TEST(GltfEndToEnd, TheCameraKeywordOrAnOverview) {
  const std::string floor =
      "hq\nlg0\nly0\nlt1\nlc1\n"
      " 0 0 2000 0\n 2000 0 2000 2000\n 2000 2000 0 2000\n 0 2000 0 0\n";
  struct Row {
    const char* name;
    std::string drawing;
    const char* hand;
  } rows[] = {{"keyword", floor + "ch 1000 0 1 0 \"vrml:pers 1.6 0.6 y\n", "/X"},
              {"keyword left-handed", floor + "ch 1000 0 1 0 \"vrml:pers 1.6 0.6 y\n", "/L"},
              {"overview", floor, "/X"}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Result r = runWithGltf("camera", {{"jwc_temp.txt", row.drawing}}, {row.hand, "--gltf"},
                           "zaf_vrml.glb");
    EXPECT_EQ(r.status, 0);
    const tinygltf::Model& m = r.model;
    ASSERT_EQ(m.cameras.size(), 1u);
    const tinygltf::Camera& camera = m.cameras[0];
    const tinygltf::Node& n = m.nodes.back();
    EXPECT_EQ(n.camera, 0);
    Vec3 looks = shining(n);
    if (row.drawing != floor) {
      // At the text, 1.6 m up, looking horizontally along the drawing's +y (glTF -z).
      EXPECT_NEAR(camera.perspective.yfov, 0.6, 1e-7);
      expectVector(n.translation, {0, 1.6, 1}, 1e-6);
      EXPECT_NEAR(looks.z, -1, 1e-5);
    } else {
      // From the front left and above, at the middle of the floor.
      EXPECT_EQ(n.name, "overview");
      Vec3 eye{n.translation[0], n.translation[1], n.translation[2]};
      EXPECT_LT(eye.x, 0);
      EXPECT_GT(eye.y, 0);
      EXPECT_GT(eye.z, 0);
      EXPECT_NEAR(dot(looks, normalised(Vec3{-eye.x, -eye.y, -eye.z})), 1, 1e-9);
    }
  }
}

// Every name of a kind once: a loader that validates its scene refuses two
// lights (or nodes) of one name, and an editor renames the second itself.
// The first of a name keeps it, so a layer node keeps its layer's name. The
// files are kept for the validator and the native loader.
TEST(GltfEndToEnd, NamesThatTheDrawingRepeatsAreMadeUnique) {
  const std::string wall = "lt1\nlc1\n 0 0 4000 0\nc2 0 0 1 0 \"0,2.5\nc2 4000 0 1 0 \"0,2.5\n";
  const std::string twoLights =
      "ci 1000 1000 200\nc2 1000 1000 1 0 \"2,2,400\nci 3000 1000 200\nc2 3000 1000 1 0 "
      "\"2,2,400\n";
  struct Row {
    const char* name;
    std::string drawing;
    std::vector<std::string> nodes;  // in the file's order, the camera last
    const char* renamed;             // a node that took a counter, whose extras keep the given name
    const char* given;
  } rows[] = {
      {"two_lights_in_a_layer",
       "hq\nlg0\nlgnplan\nly0\nlynliving\n" + wall + twoLights,
       {"living point light", "living point light 2", "plan", "living", "overview"},
       "living point light 2",
       "living point light"},
      // The line of colour 2 is a second material of the layer: "living 2".
      {"two_layers_of_one_name",
       "hq\nlg0\nlgnplan\nly0\nlynliving\n" + wall + "lc2\n 0 500 4000 500\n" +
           "ly1\nlynliving\nlt1\nlc3\n 0 1000 4000 1000\n",
       {"plan", "living", "living 2", "overview"},
       "living 2",
       "living"},
      // A layer that is itself called "living 2" keeps its name; the counter passes over it.
      {"two_groups_layers_of_one_name",
       "hq\nlg0\nlgnplan\nly0\nlynliving\n" + wall +
           "ly1\nlynliving 2\nlt2\nlc3\n 0 1500 4000 1500\n" +
           "lg1\nlgnplan\nly0\nlynliving\nlt2\nlc3\n 0 2000 4000 2000\n",
       {"plan", "living", "living 2", "plan 2", "living 3", "overview"},
       "living 3",
       "living"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Result r = runWithGltf(row.name, {{"jwc_temp.txt", row.drawing}}, {"--gltf"}, "zaf_vrml.glb");
    ASSERT_EQ(r.status, 0);
    const tinygltf::Model& m = r.model;
    std::vector<std::string> nodes;
    for (const tinygltf::Node& n : m.nodes) nodes.push_back(n.name);
    EXPECT_EQ(nodes, row.nodes);
    EXPECT_EQ(node(m, row.renamed).extras.Get("name").Get<std::string>(), row.given);
    auto expectUnique = [](const char* kind, std::vector<std::string> names) {
      std::sort(names.begin(), names.end());
      auto twice = std::adjacent_find(names.begin(), names.end());
      EXPECT_TRUE(twice == names.end()) << "two " << kind << " named " << *twice;
    };
    std::vector<std::string> meshes, materials, lights;
    for (const tinygltf::Mesh& x : m.meshes) meshes.push_back(x.name);
    for (const tinygltf::Material& x : m.materials) materials.push_back(x.name);
    for (const tinygltf::Light& x : m.lights) lights.push_back(x.name);
    expectUnique("meshes", meshes);
    expectUnique("materials", materials);
    expectUnique("lights", lights);
    keepForViewer(r.work, std::string("names_") + row.name);
    keepGltf(r.work, std::string("names_") + row.name);
  }
}

TEST(GltfEndToEnd, ShiftJisNamesAndTextsAreUtf8) {
  const std::string drawing =
      "hq\nhs 100 100 100 100 100 100 100 100 100 100 100 100 100 100 100 100\n"
      "hch 5 5 5 5 5 5 5 5 5 5\n"
      "lg0\nlgn1階\nly0\nlyn壁\nlt1\nlc1\n"
      " 0 0 4000 0\nc2 0 0 1 0 \"0,2.5\nc2 4000 0 1 0 \"0,2.5\n"
      "ch 1000 500 1 0 \"広間\n";
  Result r = runWithGltf("names", {{"jwc_temp.txt", drawing}}, {"--gltf"}, "zaf_vrml.glb");
  EXPECT_EQ(r.status, 0);
  const tinygltf::Model& m = r.model;
  EXPECT_EQ(childNames(m, node(m, "1階")), std::vector<std::string>{"壁"});
  const tinygltf::Node& wall = node(m, "壁");
  EXPECT_EQ(m.materials.at(size_t(m.meshes.at(size_t(wall.mesh)).primitives.at(0).material)).name,
            "壁");
  ASSERT_EQ(childNames(m, wall), std::vector<std::string>{"広間"});
  const tinygltf::Node& text = m.nodes[size_t(wall.children[0])];
  // At (1, 0.5) m less the drawing's middle (2, 0): glTF (-1, 0, -0.5).
  expectVector(text.translation, {-1, 0, -0.5}, 1e-6);
  EXPECT_EQ(text.extras.Get("text").Get<std::string>(), "広間");
  // 0.001 (millimetres to metres) x 100 (the group's scale) x 5 (font 1's height).
  EXPECT_NEAR(text.extras.Get("height").GetNumberAsDouble(), 0.5, 1e-7);
  EXPECT_EQ(text.extras.Get("font").GetNumberAsInt(), 1);
}

}  // namespace
