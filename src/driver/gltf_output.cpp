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

GltfOutput* startGltfOutput(SceneSinks& sinks, const char* vrmlName) {
  auto* output = new GltfOutput;
  openGltfDocument(output->document);
  const char* slash = strrchr(vrmlName, '/');
  if (slash != nullptr) output->document.imageFolder.assign(vrmlName, size_t(slash - vrmlName) + 1);
  addSink(sinks, gltfSink(output->document));
  return output;
}

namespace {

// One file of the output, whole or not at all; never one of the inputs or the VRML file.
bool writeOutputFile(const GltfFile& file, const Run& run) {
  const char* path = file.path.c_str();
  return outputSparesInputs(path, run.interchangeName, run.configName) &&
         outputSparesScene(path, run.drawing.settings.fileName,
                           "the glTF file names the VRML file") &&
         writeWholeFile(path, file.bytes.data(), file.bytes.size());
}

}  // namespace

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
  for (const GltfFile& file : files) written = written && writeOutputFile(file, run);
  return written;
}
