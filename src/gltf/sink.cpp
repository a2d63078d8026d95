// The glTF sink: every record of the scene lands in the document, in a node
// per group and per layer, with a node for each light and text item.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "gltf/gltf.h"

int addNode(GltfDocument& d, int parent, std::string name) {
  GltfNode node{};
  node.name = std::move(name);
  node.parent = parent;
  node.rotation = Quaternion{0, 0, 0, 1};
  node.light = -1;
  node.layer = -1;
  d.nodes.push_back(std::move(node));
  return int(d.nodes.size() - 1);
}

namespace {

GltfDocument& documentOf(void* user) { return *static_cast<GltfDocument*>(user); }

// Where the shapes of the current layer go; a record outside every layer
// (which the run does not send) would go to the group or the top.
int shapeNode(const GltfDocument& d) { return d.layerNode >= 0 ? d.layerNode : d.groupNode; }

void onStart(void* user, const SceneStart& start) {
  GltfDocument& d = documentOf(user);
  d.handedness = start.leftHanded ? -1 : 1;
  d.version = start.version != nullptr ? start.version : "";
}

void onBackground(void* user, const SceneBackground& background) {
  GltfDocument& d = documentOf(user);
  d.hasBackground = true;
  d.background = background;
  d.backgroundImage = background.image != nullptr ? background.image : "";
  d.background.image = nullptr;
}

void onCamera(void* user, const SceneCamera& camera) {
  GltfDocument& d = documentOf(user);
  d.hasCamera = true;
  d.camera = camera;
}

void onAmbient(void* user, const SceneAmbient& ambient) { documentOf(user).ambient = ambient; }

void onLight(void* user, const SceneLight& light) {
  GltfDocument& d = documentOf(user);
  static const char* const Kinds[] = {"point light", "spot light", "directional light"};
  // A light of the whole scene stands at the top; a group's light in its layer,
  // so that it spins and hides with the layer. It is named by its layer, as
  // every shape is.
  int parent = light.sceneWide ? -1 : shapeNode(d);
  std::string name = utf8FromShiftJis(light.layerName != nullptr ? light.layerName : "");
  int node = addNode(d, parent, name.empty() ? Kinds[light.kind] : name + " " + Kinds[light.kind]);
  d.nodes[size_t(node)].light = int(d.lights.size());
  d.lights.push_back(GltfLight{light, node});
}

void onGroupStart(void* user, const SceneGroup& group) {
  GltfDocument& d = documentOf(user);
  std::string name = utf8FromShiftJis(group.name != nullptr ? group.name : "");
  if (name.empty()) {
    char fallback[16];
    snprintf(fallback, sizeof fallback, "group %X", group.group);
    name = fallback;
  }
  d.groupNode = addNode(d, -1, name);
  d.nodes[size_t(d.groupNode)].group = true;
  d.nodes[size_t(d.groupNode)].level = double(group.level);
  d.layerNode = -1;
}

void onGroupEnd(void* user, const SceneGroup&) {
  GltfDocument& d = documentOf(user);
  d.groupNode = -1;
  d.layerNode = -1;
}

void onLayerStart(void* user, const SceneLayer& layer) {
  GltfDocument& d = documentOf(user);
  std::string name = utf8FromShiftJis(layer.name != nullptr ? layer.name : "");
  if (name.empty()) {
    char fallback[16];
    snprintf(fallback, sizeof fallback, "layer %X", layer.layer);
    name = fallback;
  }
  std::string link;
  if (layer.linkName != nullptr) {
    link = utf8FromShiftJis(layer.linkName);
    name += " (link: " + link + ")";
  }
  d.layerNode = addNode(d, d.groupNode, name);
  GltfNode& node = d.nodes[size_t(d.layerNode)];
  node.layer = layer.layer;
  if (layer.linkName != nullptr) {
    node.extraLink = link;
    node.extraLinkText =
        utf8FromShiftJis(layer.linkDescription != nullptr ? layer.linkDescription : "");
  }
  if (layer.spinRotation != nullptr) {
    // The file is that of the run without /L: the spin's axis and angle as
    // written, the scene's (x, y, z) as glTF's (x, z, -y).
    Vec3 axis{layer.spinAxis[0], layer.spinAxis[2], -layer.spinAxis[1]};
    double angle = layer.spinAngle;
    if (length(axis) > 0.0 && angle != 0.0 && std::isfinite(angle))
      d.spins.push_back(GltfSpin{d.layerNode, normalised(axis), spinPeriod(angle), angle < 0.0});
  }
}

void onLayerEnd(void* user, const SceneLayer&) { documentOf(user).layerNode = -1; }

void onMaterial(void* user, const SceneMaterial& material) {
  GltfDocument& d = documentOf(user);
  d.material = findMaterial(d, material);
}

// A shape before any material (which the run does not send) takes the plain default.
int currentMaterial(GltfDocument& d) {
  if (d.material < 0) {
    SceneMaterial plain{-1, "", 0.8f, 0.8f, 0.8f, 0.75f, 0.0f, false, "", false};
    d.material = findMaterial(d, plain);
  }
  return d.material;
}

void onFace(void* user, const SceneFace& face) {
  GltfDocument& d = documentOf(user);
  addFaceTriangles(d, shapeNode(d), currentMaterial(d), face);
}

void onPrimitive(void* user, const ScenePrimitive& primitive) {
  GltfDocument& d = documentOf(user);
  placeSharedShape(d, shapeNode(d), currentMaterial(d), primitive);
}

void onFaceSetStart(void* user) {
  GltfDocument& d = documentOf(user);
  beginGltfFaceSet(d, shapeNode(d));
}

void onFaceSetEnd(void* user) { endGltfFaceSet(documentOf(user)); }

void onLineSetStart(void* user, const SceneLineSet& lines) {
  GltfDocument& d = documentOf(user);
  d.linePoints.assign(lines.point, lines.point + 2 * size_t(lines.count > 0 ? lines.count : 0));
}

void onLine(void* user, const SceneLine& line) {
  GltfDocument& d = documentOf(user);
  size_t k = size_t(line.index);
  if (line.index < 0 || 2 * k + 1 >= d.linePoints.size()) return;
  addLineSegment(d, shapeNode(d), currentMaterial(d), d.linePoints[2 * k], d.linePoints[2 * k + 1]);
}

void onLineSetEnd(void* user) { documentOf(user).linePoints.clear(); }

void onText(void* user, const SceneText& text) {
  GltfDocument& d = documentOf(user);
  std::string characters = utf8FromShiftJis(text.bytes != nullptr ? text.bytes : "");
  int node = addNode(d, shapeNode(d), characters.empty() ? "text" : characters);
  GltfNode& n = d.nodes[size_t(node)];
  n.translation = gltfPoint(d, text.position);
  // Flat on the ground, running in its drawing direction: a turn about +Y.
  n.rotation = axisAngle(Vec3{0, 1, 0}, double(text.angle));
  n.extraText = characters;
  n.textHeight = double(text.size);
  n.textFont = text.font;
}

}  // namespace

void openGltfDocument(GltfDocument& document) {
  document = GltfDocument{};
  document.handedness = 1;
  document.ambient = SceneAmbient{false, 0, 0, 0};
  document.minimum = Vec3{HUGE_VAL, HUGE_VAL, HUGE_VAL};
  document.maximum = Vec3{-HUGE_VAL, -HUGE_VAL, -HUGE_VAL};
  document.groupNode = document.layerNode = -1;
  document.material = -1;
  document.tessellator = nullptr;
  document.textureFiles = nullptr;
}

SceneSink gltfSink(GltfDocument& document) {
  SceneSink sink{};
  sink.user = &document;
  sink.start = onStart;
  sink.background = onBackground;
  sink.camera = onCamera;
  sink.ambient = onAmbient;
  sink.light = onLight;
  sink.groupStart = onGroupStart;
  sink.groupEnd = onGroupEnd;
  sink.layerStart = onLayerStart;
  sink.layerEnd = onLayerEnd;
  sink.material = onMaterial;
  sink.face = onFace;
  sink.primitive = onPrimitive;
  sink.faceSetStart = onFaceSetStart;
  sink.faceSetEnd = onFaceSetEnd;
  sink.lineSetStart = onLineSetStart;
  sink.line = onLine;
  sink.lineSetEnd = onLineSetEnd;
  sink.text = onText;
  return sink;
}

double spinPeriod(double angle) {
  // The turn is given for each frame; viewers of the time drew 30 frames a second.
  constexpr double FramesPerSecond = 30.0;
  return 2.0 * 3.14159265358979323846 / (FramesPerSecond * std::fabs(angle));
}

double gltfLightIntensity(const SceneLight& light, double distance) {
  constexpr double Pi = 3.14159265358979323846;
  // A Lambertian surface facing a light of illuminance E shows albedo * E / pi:
  // E = pi * intensity shows it as bright as the VRML scene does. A directional
  // light is given in lux; a point or spot light in candela, and since it fades
  // with the square of the distance, it is as bright as that at the given distance.
  double lux = Pi * double(light.intensity);
  if (light.kind == DirectionalLightKind) return lux;
  return lux * distance * distance;
}
