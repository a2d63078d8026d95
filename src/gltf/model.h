// Building the glTF model of a finished document, for the file writer and the tests.
#pragma once

#include <tiny_gltf.h>

#include <string>
#include <vector>

#include "gltf/gltf.h"

// How the file is written: binary (.glb) with the images in its buffer, or
// JSON (.gltf) with the images in files of these names beside it.
struct GltfWriteForm {
  bool binary;
  std::vector<std::string> imageNames;  // per document image, JSON form only
  std::string generator;
};

void buildGltfModel(const GltfDocument& document, const GltfWriteForm& form,
                    tinygltf::Model& model);

// The names in their order, each unique: the first of a name keeps it, a later
// one takes a counter ("living 2") that no other name has.
std::vector<std::string> uniqueNames(const std::vector<std::string>& names);
// Every node, mesh, light, material, camera and animation of the model named
// uniquely within its kind (a renamed node keeps its given name in its extras'
// "name"); a mesh named as the first node that shows it, a
// light as its node.
void makeNamesUnique(tinygltf::Model& model);
