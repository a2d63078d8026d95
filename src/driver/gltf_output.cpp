// The glTF file of a run: its document, its sink, and its files written as
// the VRML file is, each through a temporary file that replaces it only once
// complete, so that a failed or interrupted run leaves the old file whole.
#include "driver/gltf_output.h"

#include <cstring>

#include "driver/files.h"
#include "driver/run.h"
#include "gltf/gltf.h"

struct GltfOutput {
  GltfDocument document;
};

void openSceneDocument(GltfDocument& document, const char* vrmlName) {
  openGltfDocument(document);
  const char* slash = strrchr(vrmlName, '/');
  if (slash != nullptr) document.imageFolder.assign(vrmlName, size_t(slash - vrmlName) + 1);
}

bool writeSceneOutput(const char* path, const void* bytes, size_t size, const Run& run,
                      const char* namesScene) {
  return outputSparesInputs(path, run.interchangeName, run.configName) &&
         outputSparesScene(path, run.drawing.settings.fileName, namesScene) &&
         writeWholeFile(path, bytes, size);
}

GltfOutput* startGltfOutput(SceneSinks& sinks, const char* vrmlName) {
  auto* output = new GltfOutput;
  openSceneDocument(output->document, vrmlName);
  addSink(sinks, gltfSink(output->document));
  return output;
}

void dropGltfOutput(GltfOutput* output) {
  closeGltfDocument(output->document);
  delete output;
}

std::string gltfOutputName(const Run& run) {
  return run.gltf.named ? run.gltf.name : gltfNameFor(run.drawing.settings.fileName);
}

bool finishGltfOutput(GltfOutput* output, const Run& run) {
  std::string path = gltfOutputName(run);
  std::vector<GltfFile> files;
  bool written = gltfFiles(output->document, path.c_str(), files);
  dropGltfOutput(output);
  for (const GltfFile& file : files)
    written = written && writeSceneOutput(file.path.c_str(), file.bytes.data(), file.bytes.size(),
                                          run, "the glTF file names the VRML file");
  return written;
}
