// Names that are unique within their kind, as the readers ask: a loader that
// validates its scene refuses two lights (or nodes) of one name, and an
// editor renames the second to "name.001", which the drawing never said.
#include <map>
#include <set>

#include "gltf/model.h"

std::vector<std::string> uniqueNames(const std::vector<std::string>& names) {
  // The first of a name keeps it; each later one takes the name and a counter
  // ("living 2"), passing over every name given anywhere, so that a layer
  // that is itself called "living 2" keeps its name too.
  std::set<std::string> taken(names.begin(), names.end());
  std::set<std::string> seen;
  std::map<std::string, int> next;
  std::vector<std::string> out;
  out.reserve(names.size());
  for (const std::string& name : names) {
    if (seen.insert(name).second) {
      out.push_back(name);
      continue;
    }
    int& k = next.try_emplace(name, 2).first->second;
    std::string candidate;
    do {
      candidate = name + " " + std::to_string(k++);
    } while (taken.count(candidate) != 0);
    taken.insert(candidate);
    out.push_back(candidate);
  }
  return out;
}

namespace {

template <typename T>
void renameUniquely(std::vector<T>& items) {
  std::vector<std::string> names;
  for (const T& item : items) names.push_back(item.name);
  names = uniqueNames(names);
  for (size_t i = 0; i < items.size(); ++i) items[i].name = names[i];
}

}  // namespace

void makeNamesUnique(tinygltf::Model& model) {
  // A node that had to take a counter keeps the drawing's own name in its
  // extras, for a viewer that lists the layers as the drawing names them.
  std::vector<std::string> given;
  for (const tinygltf::Node& node : model.nodes) given.push_back(node.name);
  renameUniquely(model.nodes);
  for (size_t i = 0; i < model.nodes.size(); ++i) {
    tinygltf::Node& node = model.nodes[i];
    if (node.name == given[i]) continue;
    tinygltf::Value::Object extras;
    if (node.extras.IsObject()) extras = node.extras.Get<tinygltf::Value::Object>();
    extras["name"] = tinygltf::Value(given[i]);
    node.extras = tinygltf::Value(extras);
  }
  // A mesh is called as the first node that shows it, a light as its node, a
  // spin after the node it turns.
  std::vector<bool> named(model.meshes.size(), false);
  for (const tinygltf::Node& node : model.nodes) {
    if (node.mesh >= 0 && !named[size_t(node.mesh)]) {
      model.meshes[size_t(node.mesh)].name = node.name;
      named[size_t(node.mesh)] = true;
    }
    auto light = node.extensions.find("KHR_lights_punctual");
    if (light != node.extensions.end())
      model.lights[size_t(light->second.Get("light").GetNumberAsInt())].name = node.name;
  }
  for (tinygltf::Animation& animation : model.animations)
    if (!animation.channels.empty())
      animation.name = "spin " + model.nodes[size_t(animation.channels[0].target_node)].name;
  renameUniquely(model.meshes);
  renameUniquely(model.lights);
  renameUniquely(model.materials);
  renameUniquely(model.cameras);
  renameUniquely(model.animations);
}
