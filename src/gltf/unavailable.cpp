// The glTF output of a build without its libraries: --gltf is refused with a
// message on standard error, as a failed write.
#include <cstdio>

#include "gltf/gltf.h"
#include "platform/platform.h"

void openGltfDocument(GltfDocument& document) { document = GltfDocument{}; }

void closeGltfDocument(GltfDocument&) {}

SceneSink gltfSink(GltfDocument& document) {
  SceneSink sink{};
  sink.user = &document;
  return sink;
}

bool gltfFiles(GltfDocument&, const char*, std::vector<GltfFile>& files) {
  files.clear();
  fputs(
      "zaf_vrml: this build has no glTF output (it was built without libtinygltf-dev, "
      "nlohmann-json3-dev, libstb-dev, libglu1-mesa-dev or libmeshoptimizer-dev)\n",
      stderr);
  return false;
}

void gltfOldSideFiles(const char*, std::vector<std::string>&) {}

bool writeGltfFile(GltfDocument& document, const char* path) {
  std::vector<GltfFile> files;
  return gltfFiles(document, path, files);
}

std::string gltfNameFor(const char* vrmlName) {
  std::string name = vrmlName;
  size_t start = folderPartLength(vrmlName);
  size_t dot = name.rfind('.');
  if (dot != std::string::npos && dot > start) name.erase(dot);
  return name + ".glb";
}

std::string compressedGlb(const std::string&) { return ""; }
