// The glTF file of a run: its document, its sink and the file name.
#include "driver/gltf_output.h"

#include "gltf/gltf.h"
#include "scene/scene.h"

struct GltfOutput {
  GltfDocument document;
};

GltfOutput* startGltfOutput(SceneSinks& sinks) {
  auto* output = new GltfOutput;
  openGltfDocument(output->document);
  addSink(sinks, gltfSink(output->document));
  return output;
}

bool finishGltfOutput(GltfOutput* output, const char* name, const char* vrmlName) {
  std::string path = name != nullptr ? name : gltfNameFor(vrmlName);
  bool written = writeGltfFile(output->document, path.c_str());
  closeGltfDocument(output->document);
  delete output;
  return written;
}
