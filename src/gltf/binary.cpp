// The binary glTF file of a document in memory, for a writer that embeds it
// (the walk-through page) rather than writing it to a file of its own.
#include <sstream>

#include "gltf/model.h"

bool gltfBinary(const GltfDocument& document, std::vector<unsigned char>& glb) {
  GltfWriteForm form;
  form.binary = true;
  form.generator = "zaf_vrml";
  tinygltf::Model model;
  buildGltfModel(document, form, model);
  tinygltf::TinyGLTF writer;
  writer.SetImageWriter(nullptr, nullptr);
  std::ostringstream out;
  if (!writer.WriteGltfSceneToStream(&model, out, false, true)) return false;
  const std::string bytes = out.str();
  glb.assign(bytes.begin(), bytes.end());
  return !glb.empty();
}
