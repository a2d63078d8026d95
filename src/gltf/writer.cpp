// The glTF output's files: the model serialised in memory, as a .glb, or as a
// .gltf with its .bin and images beside it.
#include <nlohmann/json.hpp>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <sstream>

#include "drawing/drawing.h"
#include "gltf/model.h"
#include "platform/platform.h"

namespace {

bool endsWith(const std::string& name, const char* suffix) {
  size_t n = strlen(suffix);
  if (name.size() < n) return false;
  for (size_t i = 0; i < n; ++i)
    if (tolower(static_cast<unsigned char>(name[name.size() - n + i])) != suffix[i]) return false;
  return true;
}

// The folder part of a path with its slash ("" for none), and the name after it.
size_t nameStart(const std::string& path) { return folderPartLength(path.c_str()); }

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

// A name of the bytes themselves: the buffer and images of a .gltf file are
// named so, so that an old .gltf never refers to a new file of the same name.
std::string bytesName(const unsigned char* bytes, size_t size) {
  uint64_t hash = 14695981039346656037ull;  // 64-bit FNV-1a
  for (size_t i = 0; i < size; ++i) hash = (hash ^ bytes[i]) * 1099511628211ull;
  char text[17];
  snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
  return text;
}

// Whether a name a .gltf refers to is one this writer gives: stem, "-" and
// sixteen hexadecimal digits with .bin, .png or .jpg, or, from earlier
// versions, stem.bin or stem, "-" and a number with .png or .jpg.
bool isOwnSideName(const std::string& name, const std::string& stem) {
  if (name == stem + ".bin") return true;
  if (name.size() <= stem.size() + 1 || name.compare(0, stem.size() + 1, stem + "-") != 0)
    return false;
  size_t dot = name.rfind('.');
  if (dot == std::string::npos || dot <= stem.size() + 1) return false;
  std::string ext = name.substr(dot);
  std::string middle = name.substr(stem.size() + 1, dot - stem.size() - 1);
  bool hex =
      middle.size() == 16 && middle.find_first_not_of("0123456789abcdef") == std::string::npos;
  bool number = middle.find_first_not_of("0123456789") == std::string::npos;
  return (hex && (ext == ".bin" || ext == ".png" || ext == ".jpg")) ||
         (number && (ext == ".png" || ext == ".jpg"));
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
  form.generator = document.version.empty() ? "zaf_vrml" : "zaf_vrml " + document.version;
  const std::string folder = target.substr(0, nameStart(target));
  const std::string stem = stemOf(target);
  if (!form.binary)
    for (const GltfImage& image : document.images)
      form.imageNames.push_back(stem + "-" + bytesName(image.bytes.data(), image.bytes.size()) +
                                (image.mimeType == "image/jpeg" ? ".jpg" : ".png"));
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
    const std::vector<unsigned char>& bin = model.buffers[0].data;
    const std::string binName = stem + "-" + bytesName(bin.data(), bin.size()) + ".bin";
    files.push_back(GltfFile{folder + binName, std::string(bin.begin(), bin.end())});
    json["buffers"][0]["uri"] = binName;
  }
  for (size_t i = 0; i < document.images.size(); ++i) {
    const GltfImage& image = document.images[i];
    if (image.readable)
      files.push_back(GltfFile{folder + form.imageNames[i],
                               std::string(image.bytes.begin(), image.bytes.end())});
  }
  files.push_back(GltfFile{target, json.dump(2) + "\n"});
  return true;
}

void gltfOldSideFiles(const char* path, std::vector<std::string>& names) {
  const std::string target = path;
  if (!endsWith(target, ".gltf")) return;
  const char* cause = nullptr;
  FILE* file = openRegularFile(path, &cause);
  if (file == nullptr) return;
  std::string text;
  char block[65536];
  size_t n;
  // An old .gltf of this writer is small beside its buffer; a huge one is not ours.
  while ((n = fread(block, 1, sizeof block, file)) > 0 && text.size() < (64u << 20))
    text.append(block, n);
  fclose(file);
  nlohmann::json json = nlohmann::json::parse(text, nullptr, false);
  if (json.is_discarded() || !json.is_object()) return;
  const std::string folder = target.substr(0, nameStart(target));
  const std::string stem = stemOf(target);
  for (const char* list : {"buffers", "images"}) {
    auto entries = json.find(list);
    if (entries == json.end() || !entries->is_array()) continue;
    for (const auto& entry : *entries) {
      auto uri = entry.find("uri");
      if (uri == entry.end() || !uri->is_string()) continue;
      const std::string name = uri->get<std::string>();
      if (isOwnSideName(name, stem)) names.push_back(folder + name);
    }
  }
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
