// The glTF document as the sink builds it from the scene's records: names in
// UTF-8, the node tree, materials, textures, lights, the camera, the spin
// animation, the scene's extras, and the two file forms.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "bytes_name.h"
#include "gltf/model.h"
#include "stb_image_write.h"

namespace {

namespace fs = std::filesystem;
// Spelled out because M_PI is an extension of the platform's math header rather than part of
// standard C++.
constexpr double Pi = 3.14159265358979323846;

TEST(GltfNames, ShiftJisBecomesUtf8) {
  struct Row {
    const char* shiftJis;
    const char* utf8;
  } rows[] = {
      {"wall 1", "wall 1"},
      {"\x95\xC7", "\xE5\xA3\x81"},              // 壁, a double-byte character
      {"\xB1\xB2", "\xEF\xBD\xB1\xEF\xBD\xB2"},  // ｱｲ, two half-width characters
      {"\x8D\x4C\x8A\xD4"
       "A",
       "\xE5\xBA\x83\xE9\x96\x93"
       "A"},                       // 広間 and a letter
      {"a\x95", "a\xEF\xBF\xBD"},  // a lead byte without its trail byte
      {"\xA0x", "\xEF\xBF\xBDx"},  // a byte that is no character
  };
  for (const Row& row : rows) EXPECT_EQ(utf8FromShiftJis(row.shiftJis), row.utf8) << row.shiftJis;
}

TEST(GltfNames, EachNameIsUniqueAndTheFirstKeepsIt) {
  using Names = std::vector<std::string>;
  struct Row {
    Names given, unique;
  } rows[] = {
      {{"living", "hall"}, {"living", "hall"}},
      {{"living", "living", "living"}, {"living", "living 2", "living 3"}},
      // A name given anywhere is no counter's: "living 2" is a layer's own.
      {{"living", "living", "living 2"}, {"living", "living 3", "living 2"}},
      {{"a", "b", "a", "b"}, {"a", "b", "a 2", "b 2"}},
      {{"", ""}, {"", " 2"}},
  };
  for (const Row& row : rows) EXPECT_EQ(uniqueNames(row.given), row.unique);
}

// The extension is matched in either case and only the last one goes: "a/b.c.wrl" keeps its ".c".
// A dot in a folder name does not count, and a name that is nothing but ".wrl" has no extension to
// replace, so ".glb" is added to it.
TEST(GltfNames, TheGlbIsNamedLikeTheVrmlFile) {
  struct Row {
    const char* vrml;
    const char* glb;
  } rows[] = {{"zaf_vrml.wrl", "zaf_vrml.glb"}, {"house.WRL", "house.glb"},
              {"house", "house.glb"},           {"out.d/house", "out.d/house.glb"},
              {"a/b.c.wrl", "a/b.c.glb"},       {".wrl", ".wrl.glb"}};
  for (const Row& row : rows) EXPECT_EQ(gltfNameFor(row.vrml), row.glb);
}

// A scene sent through the sink as the run sends it.
struct Scene {
  GltfDocument d;
  SceneSink sink;
  Scene() {
    openGltfDocument(d);
    sink = gltfSink(d);
    sink.start(sink.user, SceneStart{"test", false});
  }
  ~Scene() { closeGltfDocument(d); }
  void material(float r, float g, float b, const char* texture = "", float transparency = 0,
                bool emissive = false) {
    sink.material(sink.user, SceneMaterial{0, "\x95\xC7", r, g, b, 0.75f, transparency,
                                           texture[0] != 0, texture, emissive});
  }
  void square(float z) {
    SceneFace f{};
    f.count = 4;
    const float xy[4][2] = {{0, 0}, {4, 0}, {4, 2}, {0, 2}};
    for (int i = 0; i < 4; ++i) {
      f.vertex[i] = Point3{xy[i][0], xy[i][1], z};
      f.u[i] = xy[i][0] / 4;
      f.v[i] = xy[i][1] / 2;
    }
    f.repeatU = 2;
    f.repeatV = 1;
    sink.face(sink.user, f);
  }
  tinygltf::Model model() {
    tinygltf::Model m;
    buildGltfModel(d, GltfWriteForm{true, {}, "zaf_vrml"}, m);
    return m;
  }
};

// Gives the first match in node order, or null. The pointer leads into the model's own node list,
// so it holds only while that model lives and its nodes are not added to.
const tinygltf::Node* nodeNamed(const tinygltf::Model& m, const std::string& name) {
  for (const tinygltf::Node& n : m.nodes)
    if (n.name == name) return &n;
  return nullptr;
}

TEST(GltfDocument, GroupsAndLayersAreNodesNamedInUtf8WithLevelsNumbersLinksAndTexts) {
  Scene s;
  s.sink.groupStart(s.sink.user, SceneGroup{0, "\x8D\x4C\x8A\xD4", 2.75f});
  s.sink.layerStart(s.sink.user,
                    SceneLayer{1, "\x95\xC7", nullptr, "inside.wrl", "link:inside.wrl", {}, 0});
  s.material(0, 0, 1);
  s.square(0);
  s.sink.layerEnd(s.sink.user, SceneLayer{});
  s.sink.layerStart(s.sink.user, SceneLayer{2, "", nullptr, nullptr, nullptr, {}, 0});
  s.sink.text(s.sink.user, SceneText{{1, 2, 0}, float(Pi / 2), 0.25f, 3, "\x8D\x4C\x8A\xD4"});
  s.sink.layerEnd(s.sink.user, SceneLayer{});
  s.sink.groupEnd(s.sink.user, SceneGroup{});
  s.sink.groupStart(s.sink.user, SceneGroup{3, "", 0.0f});
  s.sink.groupEnd(s.sink.user, SceneGroup{});
  tinygltf::Model m = s.model();

  const tinygltf::Node* group = nodeNamed(m, "広間");
  const tinygltf::Node* linked = nodeNamed(m, "壁 (link: inside.wrl)");
  const tinygltf::Node* plain = nodeNamed(m, "layer 2");
  ASSERT_TRUE(group && linked && plain);
  // A group that holds nothing is no node of the file.
  EXPECT_EQ(nodeNamed(m, "group 3"), nullptr);
  // The group's level (the floor of its storey on the page) and each layer's number.
  EXPECT_EQ(group->extras.Get("level").GetNumberAsDouble(), 2.75);
  EXPECT_EQ(linked->extras.Get("layer").GetNumberAsInt(), 1);
  EXPECT_EQ(plain->extras.Get("layer").GetNumberAsInt(), 2);
  EXPECT_EQ(group->children.size(), 2u);
  EXPECT_EQ(linked->extras.Get("link").Get<std::string>(), "inside.wrl");
  EXPECT_EQ(linked->extras.Get("linkText").Get<std::string>(), "link:inside.wrl");
  ASSERT_GE(linked->mesh, 0);
  EXPECT_EQ(m.meshes[size_t(linked->mesh)].primitives.size(), 1u);

  // The text: at (1, 0, -2), turned a quarter about +Y, with its text, height and font.
  ASSERT_EQ(plain->children.size(), 1u);
  const tinygltf::Node& text = m.nodes[size_t(plain->children[0])];
  // The group took the name first.
  EXPECT_EQ(text.name, "広間 2");
  EXPECT_EQ(text.translation, (std::vector<double>{1, 0, -2}));
  ASSERT_EQ(text.rotation.size(), 4u);
  EXPECT_NEAR(text.rotation[1], std::sin(Pi / 4), 1e-7);
  EXPECT_NEAR(text.rotation[3], std::cos(Pi / 4), 1e-7);
  EXPECT_EQ(text.extras.Get("text").Get<std::string>(), "広間");
  EXPECT_EQ(text.extras.Get("height").GetNumberAsDouble(), 0.25);
  EXPECT_EQ(text.extras.Get("font").GetNumberAsInt(), 3);
}

TEST(GltfDocument, OneMaterialPerDistinctLookInLinearColour) {
  Scene s;
  s.sink.groupStart(s.sink.user, SceneGroup{0, "g", 0.0f});
  s.sink.layerStart(s.sink.user, SceneLayer{0, "a", nullptr, nullptr, nullptr, {}, 0});
  s.material(1, 0.5f, 0);
  s.square(0);
  s.material(0, 0, 1, "", 0.5f);
  s.square(1);
  s.material(1, 0.5f, 0);  // the first look again, as another layer might send it
  s.square(2);
  s.material(0, 1, 0);                  // sent, but no shape takes it
  s.material(1, 0.5f, 0, "", 0, true);  // the same colour on lines: it shines
  const Point3 ends[2] = {{0, 0, 0}, {1, 0, 0}};
  s.sink.lineSetStart(s.sink.user, SceneLineSet{1, ends});
  s.sink.line(s.sink.user, SceneLine{0});
  s.sink.lineSetEnd(s.sink.user);
  tinygltf::Model m = s.model();
  ASSERT_EQ(m.materials.size(), 3u);
  const tinygltf::Material& orange = m.materials[0];
  // All of one layer, each named apart.
  EXPECT_EQ(orange.name, "壁");
  EXPECT_EQ(m.materials[1].name, "壁 2");
  EXPECT_EQ(m.materials[2].name, "壁 3");
  // 0.5 in sRGB is 0.214041 in linear light.
  EXPECT_NEAR(orange.pbrMetallicRoughness.baseColorFactor[1], 0.214041, 1e-6);
  EXPECT_EQ(orange.pbrMetallicRoughness.baseColorFactor[0], 1.0);
  EXPECT_EQ(orange.pbrMetallicRoughness.baseColorFactor[3], 1.0);
  EXPECT_EQ(orange.alphaMode, "OPAQUE");
  EXPECT_TRUE(orange.doubleSided);
  EXPECT_EQ(orange.pbrMetallicRoughness.metallicFactor, 0.0);
  // Intensity 0.75: shininess 0.25, a Phong exponent of 32, roughness sqrt(2 / 34).
  EXPECT_NEAR(orange.pbrMetallicRoughness.roughnessFactor, std::sqrt(2.0 / 34.0), 1e-12);
  const tinygltf::Material& glass = m.materials[1];
  EXPECT_EQ(glass.alphaMode, "BLEND");
  EXPECT_EQ(glass.pbrMetallicRoughness.baseColorFactor[3], 0.5);
  EXPECT_EQ(m.materials[2].emissiveFactor[0], 1.0);
  EXPECT_NEAR(m.materials[2].emissiveFactor[1], 0.214041, 1e-6);
  // Lines are unlit in the viewers that know it; faces are lit.
  EXPECT_EQ(m.materials[2].extensions.count("KHR_materials_unlit"), 1u);
  EXPECT_EQ(orange.extensions.count("KHR_materials_unlit"), 0u);
  EXPECT_EQ(m.extensionsUsed, std::vector<std::string>{"KHR_materials_unlit"});
  // Both faces of the first look share one primitive; the lines have one of their own.
  ASSERT_EQ(m.meshes.size(), 1u);
  EXPECT_EQ(m.meshes[0].primitives.size(), 3u);
}

// A scratch folder of its own, removed at the end.
struct Scratch {
  fs::path dir;
  fs::path before;
  Scratch() {
    // The process id keeps test programs running at the same time apart. An earlier process may
    // have had the same id, so leftovers are removed before the folder is made.
    dir = fs::temp_directory_path() / ("zaf_gltf_" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    before = fs::current_path();
    // The tests name their files without a folder, so the working directory decides where they
    // land. It belongs to the whole process, which is why the old one is saved first and restored
    // at the end.
    fs::current_path(dir);
  }
  ~Scratch() {
    // Leaves the folder before removing it; otherwise the process would be left in a directory
    // that no longer exists, and some systems refuse to remove it.
    fs::current_path(before);
    fs::remove_all(dir);
  }
};

TEST(GltfDocument, TexturesAreEmbeddedAsPngAndAMissingOneLeavesTheMaterialPlain) {
  Scratch scratch;
  // A 2 by 2 picture as BMP, which glTF does not take: it becomes PNG.
  const unsigned char pixels[12] = {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255};
  ASSERT_TRUE(stbi_write_bmp("brick.bmp", 2, 2, 3, pixels));
  Scene s;
  s.sink.groupStart(s.sink.user, SceneGroup{0, "g", 0.0f});
  s.sink.layerStart(s.sink.user, SceneLayer{0, "a", nullptr, nullptr, nullptr, {}, 0});
  s.material(1, 1, 1, "brick.bmp");
  s.square(0);
  testing::internal::CaptureStderr();
  s.material(0, 1, 0, "missing.png");
  s.square(1);
  s.material(0, 0, 1, "missing.png");
  s.square(2);
  // The document prints nothing; it tells the run, once for the file.
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(s.d.warnings,
            std::vector<std::string>{
                "missing.png: No such file or directory; its surfaces are shown untextured"});
  tinygltf::Model m = s.model();
  ASSERT_EQ(m.images.size(), 1u);
  EXPECT_EQ(m.images[0].mimeType, "image/png");
  EXPECT_EQ(m.materials[0].pbrMetallicRoughness.baseColorTexture.index, 0);
  EXPECT_EQ(m.materials[1].pbrMetallicRoughness.baseColorTexture.index, -1);
  // The textured face: u 0..1 repeated twice across its 4 m, v upwards from the image's foot.
  const tinygltf::Primitive& p = m.meshes[0].primitives[0];
  const tinygltf::Accessor& uv = m.accessors[size_t(p.attributes.at("TEXCOORD_0"))];
  EXPECT_EQ(uv.count, 4u);
  const tinygltf::BufferView& view = m.bufferViews[size_t(uv.bufferView)];
  const auto* t = reinterpret_cast<const float*>(m.buffers[0].data.data() + view.byteOffset);
  float lo[2] = {HUGE_VALF, HUGE_VALF}, hi[2] = {-HUGE_VALF, -HUGE_VALF};
  for (size_t i = 0; i < 8; ++i) {
    lo[i % 2] = std::fmin(lo[i % 2], t[i]);
    hi[i % 2] = std::fmax(hi[i % 2], t[i]);
  }
  EXPECT_EQ(lo[0], 0.0f);
  EXPECT_EQ(hi[0], 2.0f);
  EXPECT_EQ(lo[1], 0.0f);
  EXPECT_EQ(hi[1], 1.0f);
  EXPECT_EQ(m.materials[1].pbrMetallicRoughness.baseColorFactor[1], 1.0);
}

TEST(GltfDocument, LightsOfEachKindStandWhereTheySayAndShineAsBright) {
  Scene s;
  // The spot of the VRML writer's own example: from (0, 0, 3) down to the origin.
  s.sink.light(
      s.sink.user,
      SceneLight{SpotLightKind, true, 0, {0, 0, 3}, {0, 0, 0}, 0.321751f, 1, 1, 1, 0.5f, nullptr});
  s.sink.light(s.sink.user,
               SceneLight{PointLightKind, true, 0, {1, 2, 3}, {1, 2, 3}, 0, 1, 0, 0, 1, nullptr});
  s.sink.light(
      s.sink.user,
      SceneLight{DirectionalLightKind, true, 0, {0, 0, 0}, {0, 3, 0}, 0, 1, 1, 1, 1, nullptr});
  // The model: one line 2 m long, so half the diagonal of its box is 1 m.
  s.sink.groupStart(s.sink.user, SceneGroup{0, "g", 0.0f});
  s.sink.layerStart(s.sink.user, SceneLayer{0, "a", nullptr, nullptr, nullptr, {}, 0});
  s.material(1, 1, 1);
  s.sink.lineSetStart(s.sink.user,
                      SceneLineSet{1, std::vector<Point3>{{-1, 0, 0}, {1, 0, 0}}.data()});
  s.sink.line(s.sink.user, SceneLine{0});
  tinygltf::Model m = s.model();
  ASSERT_EQ(m.lights.size(), 3u);
  const tinygltf::Light& spot = m.lights[0];
  EXPECT_EQ(spot.type, "spot");
  EXPECT_NEAR(spot.spot.outerConeAngle, 0.321751, 1e-7);
  EXPECT_LT(spot.spot.innerConeAngle, spot.spot.outerConeAngle);
  // pi * 0.5 lux at the target, 3 m away: pi * 0.5 * 9 candela.
  EXPECT_NEAR(spot.intensity, Pi * 0.5 * 9, 1e-9);
  const tinygltf::Node& spotNode = m.nodes[0];
  EXPECT_EQ(spotNode.translation, (std::vector<double>{0, 3, 0}));
  ASSERT_EQ(spotNode.rotation.size(), 4u);
  Quaternion q{spotNode.rotation[0], spotNode.rotation[1], spotNode.rotation[2],
               spotNode.rotation[3]};
  Vec3 shines = rotate(q, Vec3{0, 0, -1});
  EXPECT_NEAR(shines.y, -1.0, 1e-12);  // straight down
  const tinygltf::Light& point = m.lights[1];
  EXPECT_EQ(point.type, "point");
  EXPECT_EQ(point.color, (std::vector<double>{1, 0, 0}));
  EXPECT_NEAR(point.intensity, Pi * 1 * 1, 1e-9);  // as bright as that 1 m away (half the box)
  EXPECT_EQ(m.nodes[1].translation, (std::vector<double>{1, 3, -2}));
  const tinygltf::Light& sun = m.lights[2];
  EXPECT_EQ(sun.type, "directional");
  EXPECT_NEAR(sun.intensity, Pi, 1e-12);
  Quaternion r{m.nodes[2].rotation[0], m.nodes[2].rotation[1], m.nodes[2].rotation[2],
               m.nodes[2].rotation[3]};
  Vec3 along = rotate(r, Vec3{0, 0, -1});  // the drawing's +y is glTF's -z
  EXPECT_NEAR(along.z, -1.0, 1e-12);
  EXPECT_EQ(m.extensionsUsed, (std::vector<std::string>{"KHR_lights_punctual"}));
}

TEST(GltfDocument, TheCameraKeywordOrAnOverviewOfTheModel) {
  struct Row {
    const char* name;
    bool keyword, alongY;
    Vec3 forward;  // where the camera looks, glTF frame
  } rows[] = {{"looking down", true, false, {0, -1, 0}},
              {"looking along +y", true, true, {0, 0, -1}},
              {"overview", false, false, {0, 0, 0}}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Scene s;
    if (row.keyword) s.sink.camera(s.sink.user, SceneCamera{{1, 2, 1.6f}, 0.6f, row.alongY});
    s.sink.groupStart(s.sink.user, SceneGroup{0, "g", 0.0f});
    s.sink.layerStart(s.sink.user, SceneLayer{0, "a", nullptr, nullptr, nullptr, {}, 0});
    s.material(1, 1, 1);
    s.square(0);
    tinygltf::Model m = s.model();
    ASSERT_EQ(m.cameras.size(), 1u);
    const tinygltf::Node& node = m.nodes.back();
    ASSERT_EQ(node.camera, 0);
    Quaternion q{node.rotation[0], node.rotation[1], node.rotation[2], node.rotation[3]};
    Vec3 f = rotate(q, Vec3{0, 0, -1});
    Vec3 up = rotate(q, Vec3{0, 1, 0});
    if (row.keyword) {
      EXPECT_EQ(m.cameras[0].perspective.yfov, 0.6f);
      EXPECT_EQ(node.translation, (std::vector<double>{1, 1.6f, -2}));
      EXPECT_NEAR(f.x, row.forward.x, 1e-5);
      EXPECT_NEAR(f.y, row.forward.y, 1e-5);
      EXPECT_NEAR(f.z, row.forward.z, 1e-5);
    } else {
      // From the front left and above, looking at the middle of the square (2, 0, -1).
      Vec3 eye{node.translation[0], node.translation[1], node.translation[2]};
      EXPECT_LT(eye.x, 2.0);
      EXPECT_GT(eye.y, 0.0);
      EXPECT_GT(eye.z, -1.0);
      Vec3 toMiddle = normalised(Vec3{2 - eye.x, 0 - eye.y, -1 - eye.z});
      EXPECT_NEAR(dot(f, toMiddle), 1.0, 1e-12);
      EXPECT_GT(up.y, 0.0);  // no roll: the picture's up is up
    }
    EXPECT_GT(m.cameras[0].perspective.zfar, m.cameras[0].perspective.znear);
  }
}

TEST(GltfDocument, ASpinningLayerTurnsOnceAboutItsAxisInTheReadPeriod) {
  Scene s;
  s.sink.groupStart(s.sink.user, SceneGroup{0, "g", 0.0f});
  // 0 0 1 0.05: about the vertical, 0.05 rad each frame at 30 frames a second.
  s.sink.layerStart(s.sink.user,
                    SceneLayer{0, "vane", " 0 0 1 0.05", nullptr, nullptr, {0, 0, 1}, 0.05});
  s.material(1, 1, 1);
  s.square(0);
  s.sink.layerEnd(s.sink.user, SceneLayer{});
  s.sink.layerStart(s.sink.user, SceneLayer{1, "still", "0 0 1 0", nullptr, nullptr, {0, 0, 1}, 0});
  s.square(1);
  s.sink.layerEnd(s.sink.user, SceneLayer{});
  // A spinning layer that holds nothing is no node, and turns nothing.
  s.sink.layerStart(s.sink.user,
                    SceneLayer{2, "empty", "0 0 1 0.05", nullptr, nullptr, {0, 0, 1}, 0.05});
  tinygltf::Model m = s.model();
  ASSERT_EQ(m.animations.size(), 1u);
  const tinygltf::Animation& a = m.animations[0];
  EXPECT_EQ(a.channels[0].target_path, "rotation");
  EXPECT_EQ(m.nodes[size_t(a.channels[0].target_node)].name, "vane");
  const tinygltf::Accessor& times = m.accessors[size_t(a.samplers[0].input)];
  // One turn: 2 pi / (30 * 0.05) seconds.
  EXPECT_NEAR(times.maxValues[0], 2 * Pi / 1.5, 1e-6);
  const tinygltf::Accessor& turns = m.accessors[size_t(a.samplers[0].output)];
  const auto* q = reinterpret_cast<const float*>(
      m.buffers[0].data.data() + m.bufferViews[size_t(turns.bufferView)].byteOffset);
  // The quarter turn: about +Y by pi / 2.
  EXPECT_NEAR(q[4 + 1], std::sin(Pi / 4), 1e-6);
  EXPECT_NEAR(q[4 + 3], std::cos(Pi / 4), 1e-6);
  EXPECT_EQ(q[4 + 0], 0.0f);
  EXPECT_EQ(q[4 + 2], 0.0f);
}

TEST(GltfDocument, TheSceneCarriesBackgroundAndAmbientColour) {
  Scene s;
  s.sink.background(s.sink.user, SceneBackground{nullptr, 0, 0, 1, true});
  s.sink.ambient(s.sink.user, SceneAmbient{true, 0.25f, 0.5f, 0.75f});
  tinygltf::Model m = s.model();
  const tinygltf::Value& extras = m.scenes[0].extras;
  EXPECT_EQ(extras.Get("backgroundColor").Get(2).GetNumberAsDouble(), 1.0);
  EXPECT_EQ(extras.Get("ambientColor").Get(0).GetNumberAsDouble(), 0.25);
  // Colour 1 that no keyword and no record asked for is the VRML file's alone:
  // the glTF scene is light grey behind.
  Scene plain;
  plain.sink.background(plain.sink.user, SceneBackground{nullptr, 0, 0, 1, false});
  tinygltf::Model g = plain.model();
  const tinygltf::Value& grey = g.scenes[0].extras.Get("backgroundColor");
  for (int c = 0; c < 3; ++c) EXPECT_EQ(grey.Get(c).GetNumberAsDouble(), 0.75) << c;
  Scene image;
  image.sink.background(image.sink.user, SceneBackground{"sky.jpg", 0, 0, 0, true});
  tinygltf::Model n = image.model();
  EXPECT_EQ(n.scenes[0].extras.Get("backgroundImage").Get<std::string>(), "sky.jpg");
  EXPECT_FALSE(n.scenes[0].extras.Has("ambientColor"));
}

TEST(GltfFile, BinaryAndJsonFormsReadBackAndAFailedWriteIsReported) {
  Scratch scratch;
  const unsigned char pixels[4] = {10, 20, 30, 40};
  ASSERT_TRUE(stbi_write_bmp("tile.bmp", 2, 2, 1, pixels));
  Scene s;
  s.sink.groupStart(s.sink.user, SceneGroup{0, "g", 0.0f});
  s.sink.layerStart(s.sink.user, SceneLayer{0, "a", nullptr, nullptr, nullptr, {}, 0});
  s.material(1, 1, 1, "tile.bmp");
  s.square(0);
  ASSERT_TRUE(writeGltfFile(s.d, "scene.glb"));
  ASSERT_TRUE(writeGltfFile(s.d, "scene.gltf"));
  tinygltf::TinyGLTF loader;
  std::string error, warning;
  for (const char* name : {"scene.glb", "scene.gltf"}) {
    SCOPED_TRACE(name);
    tinygltf::Model m;
    bool binary = fs::path(name).extension() == ".glb";
    bool ok = binary ? loader.LoadBinaryFromFile(&m, &error, &warning, name)
                     : loader.LoadASCIIFromFile(&m, &error, &warning, name);
    ASSERT_TRUE(ok) << error;
    ASSERT_EQ(m.meshes.size(), 1u);
    const tinygltf::Accessor& p =
        m.accessors[size_t(m.meshes[0].primitives[0].attributes["POSITION"])];
    EXPECT_EQ(p.minValues, (std::vector<double>{0, 0, -2}));
    EXPECT_EQ(p.maxValues, (std::vector<double>{4, 0, 0}));
    ASSERT_EQ(m.images.size(), 1u);
    EXPECT_EQ(m.images[0].width, 2);  // the library decoded the embedded or beside PNG
    if (binary) continue;
    // The files beside the JSON form are named by their own bytes.
    ASSERT_EQ(m.buffers.size(), 1u);
    EXPECT_EQ(m.buffers[0].uri, bytesNamed(m.buffers[0].uri, "scene", ".bin"));
    EXPECT_EQ(m.images[0].uri, bytesNamed(m.images[0].uri, "scene", ".png"));
  }
  EXPECT_FALSE(writeGltfFile(s.d, "no/such/folder/scene.glb"));
  EXPECT_FALSE(writeGltfFile(s.d, "no/such/folder/scene.gltf"));
  EXPECT_FALSE(writeGltfFile(s.d, ""));
}

}  // namespace
