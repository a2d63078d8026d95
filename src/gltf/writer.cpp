// Writing the glTF file: the model serialised in memory, then written with
// every write checked, so that a full disk is a failed run and not a broken file.
#include <nlohmann/json.hpp>

#include <cstdio>
#include <cstring>
#include <sstream>

#include "gltf/model.h"

namespace {

bool endsWith(const std::string& name, const char* suffix) {
  size_t n = strlen(suffix);
  if (name.size() < n) return false;
  for (size_t i = 0; i < n; ++i)
    if (tolower(static_cast<unsigned char>(name[name.size() - n + i])) != suffix[i]) return false;
  return true;
}

bool writeBytes(const std::string& path, const void* data, size_t size) {
  FILE* file = fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  bool ok = fwrite(data, 1, size, file) == size;
  ok = fclose(file) == 0 && ok;
  return ok;
}

// The folder part of a path with its slash ("" for none), and the name after it.
size_t nameStart(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? 0 : slash + 1;
}

std::string stemOf(const std::string& path) {
  std::string name = path.substr(nameStart(path));
  size_t dot = name.rfind('.');
  return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

// The GLB's JSON chunk: the model as JSON text.
std::string jsonChunk(const std::string& glb) {
  uint32_t length = 0;
  if (glb.size() < 20) return "";
  memcpy(&length, glb.data() + 12, 4);
  return glb.substr(20, length);
}

std::string serialise(const tinygltf::Model& model) {
  tinygltf::TinyGLTF writer;
  // Images are written here, not re-encoded by the library.
  writer.SetImageWriter(nullptr, nullptr);
  std::ostringstream out;
  writer.WriteGltfSceneToStream(&model, out, false, true);
  return out.str();
}

}  // namespace

std::string gltfNameFor(const char* vrmlName) {
  std::string name = vrmlName;
  size_t start = nameStart(name);
  size_t dot = name.rfind('.');
  if (dot != std::string::npos && dot > start) name.erase(dot);
  return name + ".glb";
}

bool writeGltfFile(GltfDocument& document, const char* path) {
  const std::string target = path;
  if (target.empty()) return false;
  GltfWriteForm form;
  form.binary = !endsWith(target, ".gltf");
  form.generator = "zaf_vrml";
  const std::string folder = target.substr(0, nameStart(target));
  const std::string stem = stemOf(target);
  if (!form.binary)
    for (size_t i = 0; i < document.images.size(); ++i)
      form.imageNames.push_back(stem + "-" + std::to_string(i) +
                                (document.images[i].mimeType == "image/jpeg" ? ".jpg" : ".png"));
  tinygltf::Model model;
  buildGltfModel(document, form, model);
  std::string glb = serialise(model);
  if (form.binary) return writeBytes(target, glb.data(), glb.size());

  // The JSON form: the buffer beside it as a .bin, the images as their own files.
  nlohmann::json json = nlohmann::json::parse(jsonChunk(glb), nullptr, false);
  if (json.is_discarded()) return false;
  if (!model.buffers.empty()) {
    const std::string binName = stem + ".bin";
    const std::vector<unsigned char>& bin = model.buffers[0].data;
    if (!writeBytes(folder + binName, bin.data(), bin.size())) return false;
    json["buffers"][0]["uri"] = binName;
  }
  for (size_t i = 0; i < document.images.size(); ++i) {
    const GltfImage& image = document.images[i];
    if (image.readable && !writeBytes(folder + form.imageNames[i], image.bytes.data(), image.bytes.size()))
      return false;
  }
  std::string text = json.dump(2) + "\n";
  return writeBytes(target, text.data(), text.size());
}
