// The glTF output's files: the model serialised in memory, as a .glb, or as a
// .gltf with its .bin and images beside it.
#include <nlohmann/json.hpp>

#include <cctype>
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

bool gltfFiles(GltfDocument& document, const char* path, std::vector<GltfFile>& files) {
  files.clear();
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
  if (form.binary) {
    files.push_back(GltfFile{target, std::move(glb)});
    return true;
  }
  // The JSON form: the buffer beside it as a .bin, the images as their own
  // files, all before the .gltf that refers to them.
  nlohmann::json json = nlohmann::json::parse(jsonChunk(glb), nullptr, false);
  if (json.is_discarded()) return false;
  if (!model.buffers.empty()) {
    const std::string binName = stem + ".bin";
    const std::vector<unsigned char>& bin = model.buffers[0].data;
    files.push_back(GltfFile{folder + binName, std::string(bin.begin(), bin.end())});
    json["buffers"][0]["uri"] = binName;
  }
  for (size_t i = 0; i < document.images.size(); ++i) {
    const GltfImage& image = document.images[i];
    if (image.readable)
      files.push_back(GltfFile{folder + form.imageNames[i], std::string(image.bytes.begin(), image.bytes.end())});
  }
  files.push_back(GltfFile{target, json.dump(2) + "\n"});
  return true;
}

bool writeGltfFile(GltfDocument& document, const char* path) {
  std::vector<GltfFile> files;
  if (!gltfFiles(document, path, files)) return false;
  for (const GltfFile& file : files) {
    FILE* out = fopen(file.path.c_str(), "wb");
    if (out == nullptr) return false;
    bool ok = fwrite(file.bytes.data(), 1, file.bytes.size(), out) == file.bytes.size();
    if (fclose(out) != 0 || !ok) return false;
  }
  return true;
}
