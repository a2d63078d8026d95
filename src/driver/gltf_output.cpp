// The glTF file of a run: its document and its sink while the scene is built,
// then its files (the .glb, or the .gltf with its buffer and images) handed
// to the run's set, which puts them in place with the others or not at all.
#include "driver/gltf_output.h"

#include <cstring>

#include "driver/outputs.h"
#include "driver/reason.h"
#include "driver/run.h"
#include "gltf/gltf.h"
#include "platform/platform.h"

namespace {

struct GltfOutput {
  GltfDocument document;
  std::string binary;  // the .glb's bytes once written, for the page; "" for the JSON form
};

}  // namespace

namespace {

// The full path of the folder of name (of name itself when it is a folder), with its separator at
// the end.
void addTextureFolder(GltfDocument& document, const std::string& name, bool folder) {
  std::string path = name;
  if (!folder) {
    size_t length = folderNameLength(path.c_str());
    path = length == 0 ? "." : path.substr(0, length);
  }
  char full[PathLimit];
  if (resolvePath(path.c_str(), full) != 0) return;
  std::string resolved = full;
  if (folderPartLength(resolved.c_str()) != resolved.size()) resolved += PathSeparator;
  document.textureFolders.push_back(resolved);
}

}  // namespace

void openSceneDocument(GltfDocument& document, Run& run) {
  openGltfDocument(document);
  const char* vrmlName = run.drawing.settings.fileName;
  size_t folderLength = folderPartLength(vrmlName);
  if (folderLength > 0) document.imageFolder.assign(vrmlName, folderLength);
  addTextureFolder(document, run.interchangeName, false);
  addTextureFolder(document, run.configName, false);
  for (const std::string& allowed : run.texturesFrom) addTextureFolder(document, allowed, true);
  // A folder that cannot be found allows nothing, not the working folder.
  if (document.textureFolders.empty()) document.textureFolders.push_back("//");
  if (run.textureFiles == nullptr) run.textureFiles = new GltfTextureFiles;
  document.textureFiles = run.textureFiles;
}

void forgetTextureFiles(Run& run) {
  delete run.textureFiles;
  run.textureFiles = nullptr;
}

std::string gltfOutputNameFor(const char* vrmlName) { return gltfNameFor(vrmlName); }

bool startGltfOutput(Run& run, OutputWork& work, const char* name) {
  work.file =
      openSetFile(run.outputSet, name, SetRank::Model, OutputRows[work.row].noun, gltfOldSideFiles);
  if (work.file < 0) return false;
  auto* output = new GltfOutput;
  work.state = output;
  openSceneDocument(output->document, run);
  if (!addSink(run.scene.sinks, gltfSink(output->document))) {
    reportReason(name, "no room for the output's sink");
    return false;
  }
  return true;
}

bool finishGltfOutput(Run& run, OutputWork& work, const char* name) {
  auto* output = static_cast<GltfOutput*>(work.state);
  const std::vector<std::string>& warnings = output->document.warnings;
  run.warnings.insert(run.warnings.end(), warnings.begin(), warnings.end());
  std::vector<GltfFile> files;
  if (!gltfFiles(output->document, name, files) || files.empty()) return false;
  // The last file is the one named; the others are its buffer and images.
  for (size_t i = 0; i + 1 < files.size(); ++i)
    if (!addWholeFile(run.outputSet, files[i].path.c_str(), files[i].bytes.data(),
                      files[i].bytes.size(), SetRank::SideFile, "a file of the glTF file"))
      return false;
  GltfFile& model = files.back();
  if (files.size() == 1) {
    output->binary = model.bytes;
    if (run.gltfCompressed) model.bytes = compressedGlb(model.bytes);
    if (model.bytes.empty()) {
      reportReason(name, "the compressed form could not be made");
      return false;
    }
  }
  return fillSetFile(run.outputSet, work.file, model.bytes.data(), model.bytes.size());
}

bool sharedGltfBinary(Run& run, std::string& glb) {
  if (!run.outputs[GltfOutputRow].wanted) return false;
  auto* output = static_cast<GltfOutput*>(run.outputWork[GltfOutputRow].state);
  if (output == nullptr) return false;
  if (!output->binary.empty()) {
    glb = output->binary;
    return true;
  }
  std::vector<GltfFile> files;
  if (!gltfFiles(output->document, "scene.glb", files) || files.size() != 1) return false;
  glb = std::move(files[0].bytes);
  return true;
}

void dropGltfOutput(OutputWork& work) {
  auto* output = static_cast<GltfOutput*>(work.state);
  if (output == nullptr) return;
  closeGltfDocument(output->document);
  delete output;
  work.state = nullptr;
}
