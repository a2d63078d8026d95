// Materials and their textures: one glTF material for each distinct look the
// scene sends, and the images of the texture files, embedded as PNG or JPEG.
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "gltf/gltf.h"
#include "platform/platform.h"
#include "stb_image.h"
#include "stb_image_write.h"

namespace {

// Exact comparison, floats included. The layer name takes no part, so layers that look alike share
// one material under the first one's name. The texture is compared with the document's own copy,
// since findMaterial clears the pointer in the stored scene record.
bool sameLook(const GltfMaterial& m, const SceneMaterial& s, const char* texture) {
  const SceneMaterial& t = m.scene;
  return t.red == s.red && t.green == s.green && t.blue == s.blue && t.intensity == s.intensity &&
         t.transparency == s.transparency && t.emissive == s.emissive && m.texture == texture;
}

// The write callback for stb: context is the vector that imageForGltf passes in. Appending keeps
// the result right however many pieces the writer sends.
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
  // Checked before the size is narrowed to int for the decoder.
  if (file.empty() || file.size() > size_t(TextureFileLimit)) return false;
  int width = 0, height = 0, channels = 0;
  // Decoding the whole image is the one sure test that it is whole.
  unsigned char* pixels =
      stbi_load_from_memory(file.data(), int(file.size()), &width, &height, &channels, 0);
  if (pixels == nullptr) return false;
  static const unsigned char Png[] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  static const unsigned char Jpeg[] = {0xFF, 0xD8, 0xFF};
  bool ok = true;
  // PNG and JPEG files are embedded byte for byte, so their decoded pixels serve only as the test.
  // Any other format that stb reads is encoded anew as PNG.
  if (startsWith(file, Png, sizeof Png)) {
    mimeType = "image/png";
    bytes = file;
  } else if (startsWith(file, Jpeg, sizeof Jpeg)) {
    mimeType = "image/jpeg";
    bytes = file;
  } else {
    mimeType = "image/png";
    bytes.clear();
    // Rows are tightly packed in the file's own channel count: an image 10 pixels wide with 3
    // channels has a stride of 30 bytes.
    ok = stbi_write_png_to_func(appendBytes, &bytes, width, height, channels, pixels,
                                width * channels) != 0;
  }
  stbi_image_free(pixels);
  return ok;
}

// Returns an index into document.images, or -1 when the file can't be shown.
int findImage(GltfDocument& document, const char* name) {
  for (const auto& known : document.imageNames)
    if (known.first == name) return known.second;
  // The folder and name are joined as they are, with no separator put between them.
  const std::string path = isAbsolutePath(name) ? std::string(name) : document.imageFolder + name;
  std::string cause;
  int read = readTextureFile(document, path, cause);
  int image = -1;
  if (read < 0 || !textureFilesOf(document).files[size_t(read)].readable) {
    const std::string& why = read < 0 ? cause : textureFilesOf(document).files[size_t(read)].cause;
    document.warnings.push_back(path + ": " + why + "; its surfaces are shown untextured");
  } else {
    const GltfTextureFile& file = textureFilesOf(document).files[size_t(read)];
    // Another spelling of a file already embedded shows that image.
    for (size_t i = 0; i < document.images.size() && image < 0; ++i)
      if (sameFile(document.images[i].identity, file.identity)) image = int(i);
    if (image < 0) {
      document.images.push_back(GltfImage{name, true, file.mimeType, file.bytes, file.identity});
      image = int(document.images.size() - 1);
    }
  }
  // A failure is remembered too, as -1, so a bad name is read and warned about only once.
  document.imageNames.emplace_back(name, image);
  return image;
}

int findMaterial(GltfDocument& document, const SceneMaterial& material) {
  // Untextured and a null name both become "", which sameLook can compare and line up with
  // m.texture.
  const char* texture = material.textured && material.texture != nullptr ? material.texture : "";
  for (size_t i = 0; i < document.materials.size(); ++i)
    if (sameLook(document.materials[i], material, texture)) return int(i);
  GltfMaterial m{utf8FromShiftJis(material.layerName != nullptr ? material.layerName : ""),
                 material, texture, -1};
  if (m.name.empty()) m.name = "material";
  // The record's name is valid only during the call; the document keeps a copy.
  m.scene.layerName = nullptr;
  m.scene.texture = nullptr;
  // If this gives -1 the material still keeps its texture name, so later records with the same
  // look find it again.
  if (texture[0] != 0) m.image = findImage(document, texture);
  document.materials.push_back(m);
  return int(document.materials.size() - 1);
}
