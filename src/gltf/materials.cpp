// Materials and their textures: one glTF material for each distinct look the
// scene sends, and the images of the texture files, embedded as PNG or JPEG.
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "gltf/gltf.h"
#include "stb_image.h"
#include "stb_image_write.h"

namespace {

// No texture of a drawing comes near this; a larger file is taken as no image.
constexpr long ImageFileLimit = 256L * 1024 * 1024;

bool sameLook(const GltfMaterial& m, const SceneMaterial& s, const char* texture) {
  const SceneMaterial& t = m.scene;
  return t.red == s.red && t.green == s.green && t.blue == s.blue && t.intensity == s.intensity &&
         t.transparency == s.transparency && t.emissive == s.emissive && m.texture == texture;
}

// The whole file; false with the cause when it cannot be read.
bool readWholeFile(const char* name, std::vector<unsigned char>& bytes, const char*& cause) {
  FILE* file = fopen(name, "rb");
  if (file == nullptr) {
    cause = strerror(errno);
    return false;
  }
  cause = "not an image that can be read";
  bool ok = fseek(file, 0, SEEK_END) == 0;
  long size = ok ? ftell(file) : -1;
  ok = ok && size > 0 && size <= ImageFileLimit && fseek(file, 0, SEEK_SET) == 0;
  if (ok) {
    bytes.resize(size_t(size));
    ok = fread(bytes.data(), 1, bytes.size(), file) == bytes.size();
  }
  fclose(file);
  return ok;
}

void appendBytes(void* context, void* data, int size) {
  auto& out = *static_cast<std::vector<unsigned char>*>(context);
  const auto* p = static_cast<const unsigned char*>(data);
  out.insert(out.end(), p, p + size);
}

bool startsWith(const std::vector<unsigned char>& file, const unsigned char* magic, size_t size) {
  return file.size() >= size && memcmp(file.data(), magic, size) == 0;
}

}  // namespace

bool imageForGltf(const std::vector<unsigned char>& file, std::string& mimeType,
                  std::vector<unsigned char>& bytes) {
  if (file.empty() || file.size() > size_t(ImageFileLimit)) return false;
  int width = 0, height = 0, channels = 0;
  // Decoding the whole image is the one sure test that it is whole.
  unsigned char* pixels =
      stbi_load_from_memory(file.data(), int(file.size()), &width, &height, &channels, 0);
  if (pixels == nullptr) return false;
  static const unsigned char Png[] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  static const unsigned char Jpeg[] = {0xFF, 0xD8, 0xFF};
  bool ok = true;
  if (startsWith(file, Png, sizeof Png)) {
    mimeType = "image/png";
    bytes = file;
  } else if (startsWith(file, Jpeg, sizeof Jpeg)) {
    mimeType = "image/jpeg";
    bytes = file;
  } else {
    mimeType = "image/png";
    bytes.clear();
    ok = stbi_write_png_to_func(appendBytes, &bytes, width, height, channels, pixels,
                                width * channels) != 0;
  }
  stbi_image_free(pixels);
  return ok;
}

int findImage(GltfDocument& document, const char* name) {
  for (size_t i = 0; i < document.images.size(); ++i)
    if (document.images[i].name == name) return document.images[i].readable ? int(i) : -1;
  GltfImage image{name, false, "", {}};
  std::vector<unsigned char> file;
  const char* cause = "";
  const std::string path = name[0] == '/' ? std::string(name) : document.imageFolder + name;
  image.readable = readWholeFile(path.c_str(), file, cause) && imageForGltf(file, image.mimeType, image.bytes);
  if (!image.readable) document.warnings.push_back(path + ": " + cause + "; its surfaces are shown untextured");
  document.images.push_back(std::move(image));
  return document.images.back().readable ? int(document.images.size() - 1) : -1;
}

int findMaterial(GltfDocument& document, const SceneMaterial& material) {
  const char* texture = material.textured && material.texture != nullptr ? material.texture : "";
  for (size_t i = 0; i < document.materials.size(); ++i)
    if (sameLook(document.materials[i], material, texture)) return int(i);
  GltfMaterial m{utf8FromShiftJis(material.layerName != nullptr ? material.layerName : ""),
                 material, texture, -1};
  if (m.name.empty()) m.name = "material";
  // The record's name is valid only during the call; the document keeps a copy.
  m.scene.layerName = nullptr;
  m.scene.texture = nullptr;
  if (texture[0] != 0) m.image = findImage(document, texture);
  document.materials.push_back(m);
  return int(document.materials.size() - 1);
}
