// The compressed form of the glTF file that the page embeds: decoded again with
// the mesh codec, it holds the very triangles, normals and texture coordinates
// of the uncompressed file, and positions within the rounding's quarter millimetre.
#include <gtest/gtest.h>
#include <meshoptimizer.h>

#include <nlohmann/json.hpp>

#include <cmath>
#include <cstring>

#include "e2e_run.h"
#include "gltf/gltf.h"

namespace {

using nlohmann::json;

struct Glb {
  json document;
  std::string bin;
};

Glb readGlb(const std::string& bytes) {
  Glb glb;
  uint32_t jsonLength = 0, binLength = 0;
  memcpy(&jsonLength, bytes.data() + 12, 4);
  glb.document = json::parse(bytes.substr(20, jsonLength));
  memcpy(&binLength, bytes.data() + 20 + jsonLength, 4);
  glb.bin = bytes.substr(28 + jsonLength, binLength);
  return glb;
}

// The bytes a view reads, decoded where the codec encoded them.
std::string viewBytes(const Glb& glb, size_t v) {
  const json& view = glb.document["bufferViews"][v];
  if (!view.contains("extensions"))
    return glb.bin.substr(view.value("byteOffset", size_t(0)), view["byteLength"]);
  const json& codec = view["extensions"]["EXT_meshopt_compression"];
  const size_t count = codec["count"], stride = codec["byteStride"];
  const auto* source =
      reinterpret_cast<const unsigned char*>(glb.bin.data()) + codec["byteOffset"].get<size_t>();
  const size_t size = codec["byteLength"];
  std::string out(count * stride, '\0');
  int failed = -1;
  if (codec["mode"] == "ATTRIBUTES")
    failed = meshopt_decodeVertexBuffer(out.data(), count, stride, source, size);
  if (codec["mode"] == "TRIANGLES")
    failed = meshopt_decodeIndexBuffer(out.data(), count, stride, source, size);
  if (codec["mode"] == "INDICES")
    failed = meshopt_decodeIndexSequence(out.data(), count, stride, source, size);
  EXPECT_EQ(failed, 0) << "view " << v;
  return out;
}

// The house converted in a fresh folder with the given options; its .glb.
std::string houseGlb(const std::string& tag, const std::vector<std::string>& args) {
  using namespace e2e;
  const fs::path work =
      fs::temp_directory_path() / ("zaf_compress_" + tag + std::to_string(getpid()));
  fs::remove_all(work);
  fs::create_directories(work);
  for (const char* name : {"jwc_temp.txt", "zaf_vrml.cfg", "brick.png"})
    fs::copy_file(fs::path(ZAF_EXAMPLES) / "house" / name, work / name);
  EXPECT_EQ(runConverterIn(work, args, work / "console"), 0);
  std::string glb = readFile(work / "zaf_vrml.glb");
  fs::remove_all(work);
  return glb;
}

// The glTF file is compressed only when asked for, and then as the page's model is.
TEST(GltfCompression, TheFileIsCompressedWhenAskedFor) {
  const std::string plain = houseGlb("plain", {"--gltf"});
  const std::string asked = houseGlb("asked", {"--gltf-compress"});
  EXPECT_EQ(readGlb(plain).document.count("extensionsRequired"), 0u);
  EXPECT_TRUE(asked == compressedGlb(plain));
}

TEST(GltfCompression, ThePagesModelDecodesToTheTrianglesOfTheFile) {
  const std::string file = houseGlb("page", {"--gltf"});
  const std::string compressed = compressedGlb(file);
  if (compressed == file) GTEST_SKIP() << "a build without the mesh codec";
  ASSERT_FALSE(compressed.empty());
  EXPECT_LT(compressed.size(), file.size());
  const Glb plain = readGlb(file), packed = readGlb(compressed);
  EXPECT_EQ(packed.document["extensionsRequired"], json::array({"EXT_meshopt_compression"}));

  // Every view of the file, view by view; positions are the views that a
  // primitive's POSITION reads.
  std::vector<bool> isPosition(plain.document["bufferViews"].size(), false);
  for (const json& mesh : plain.document["meshes"])
    for (const json& p : mesh["primitives"])
      isPosition[plain
                     .document["accessors"][p["attributes"]["POSITION"].get<size_t>()]["bufferView"]
                     .get<size_t>()] = true;
  int encoded = 0;
  for (size_t v = 0; v < isPosition.size(); ++v) {
    SCOPED_TRACE("view " + std::to_string(v));
    const std::string want = viewBytes(plain, v), got = viewBytes(packed, v);
    encoded += packed.document["bufferViews"][v].contains("extensions") ? 1 : 0;
    ASSERT_EQ(got.size(), want.size());
    const json& view = packed.document["bufferViews"][v];
    if (view.contains("extensions") &&
        view["extensions"]["EXT_meshopt_compression"]["mode"] == "TRIANGLES") {
      // The codec may start a triangle at another corner: the same triangle, wound the same way.
      const size_t stride = view["extensions"]["EXT_meshopt_compression"]["byteStride"];
      auto corner = [&](const std::string& b, size_t k) {
        uint32_t c = 0;
        memcpy(&c, b.data() + stride * k, stride);
        return c;
      };
      for (size_t t = 0; t < want.size() / stride; t += 3) {
        bool same = false;
        for (size_t r = 0; r < 3; ++r)
          same = same || (corner(got, t) == corner(want, t + r) &&
                          corner(got, t + 1) == corner(want, t + (r + 1) % 3) &&
                          corner(got, t + 2) == corner(want, t + (r + 2) % 3));
        ASSERT_TRUE(same) << "triangle " << t / 3;
      }
      continue;
    }
    if (!isPosition[v]) {
      EXPECT_TRUE(got == want);
      continue;
    }
    for (size_t i = 0; i + 4 <= want.size(); i += 4) {
      float a, b;
      memcpy(&a, want.data() + i, 4);
      memcpy(&b, got.data() + i, 4);
      ASSERT_LE(std::fabs(a - b), 0.25e-3f + 1e-6f) << a;
    }
  }
  EXPECT_GE(encoded, 30) << "the house's vertices and indices go through the codec";
}

}  // namespace
