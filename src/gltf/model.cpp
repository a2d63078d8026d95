// The finished document as a glTF model: buffers and accessors for the
// geometry, PBR materials, the textures, the lights, the camera, the spin
// animations and the scene's extras.
#include <cmath>
#include <cstring>

#include "gltf/model.h"

namespace {

// Full precision: the 3.141592 of drawing.h is the one the VRML output computes with.
constexpr double ExactPi = 3.14159265358979323846;
// The background of a drawing that asks for none: the VRML file's default is
// colour 1, pure blue, which hides every blue line; a light grey shows every
// colour of the colour table.
constexpr float NeutralBackground = 0.75f;

// The scene's colours are the colours shown; glTF's factors are linear.
double linearFromSrgb(float c) {
  // Colours outside 0..1 are cut to the range glTF allows for a factor. Between the limits this is
  // the sRGB curve: a straight piece near black, a power above it, so a shown 0.5 becomes about
  // 0.214.
  double v = double(c);
  if (v <= 0.0) return 0.0;
  if (v >= 1.0) return 1.0;
  return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
}

std::vector<double> linearColour(float r, float g, float b) {
  return {linearFromSrgb(r), linearFromSrgb(g), linearFromSrgb(b)};
}

// Appends bytes to the one buffer, each view starting on a four-byte boundary.
int addView(tinygltf::Model& model, const void* data, size_t size, int target) {
  // Padding comes before the offset is taken, because an accessor's data must start at a multiple
  // of its component size. Three 16-bit indexes take 6 bytes, so the next view starts at byte 8
  // after two zeros. byteLength counts the data alone, without the padding.
  std::vector<unsigned char>& buffer = model.buffers[0].data;
  while (buffer.size() % 4 != 0) buffer.push_back(0);
  tinygltf::BufferView view;
  view.buffer = 0;
  view.byteOffset = buffer.size();
  view.byteLength = size;
  view.target = target;
  const auto* p = static_cast<const unsigned char*>(data);
  buffer.insert(buffer.end(), p, p + size);
  model.bufferViews.push_back(view);
  return int(model.bufferViews.size() - 1);
}

// Vertex attributes go to an array buffer; animation keys to no target at all.
int addFloatAccessor(tinygltf::Model& model, const std::vector<float>& values, int type,
                     int components, bool bounds, int target = TINYGLTF_TARGET_ARRAY_BUFFER) {
  tinygltf::Accessor accessor;
  accessor.bufferView = addView(model, values.data(), values.size() * sizeof(float), target);
  accessor.componentType = TINYGLTF_COMPONENT_TYPE_FLOAT;
  // The count is of whole elements, not of floats: 12 floats with 3 components make 4 vertices.
  accessor.count = values.size() / size_t(components);
  accessor.type = type;
  // glTF demands minimum and maximum for POSITION and for an animation's input times, so those
  // callers ask for them. The values are interleaved, hence the remainder picks the component: 1,
  // 5, 2, 3, 4, 0 as two points gives minimum (1, 4, 0) and maximum (3, 5, 2).
  if (bounds) {
    accessor.minValues.assign(size_t(components), HUGE_VAL);
    accessor.maxValues.assign(size_t(components), -HUGE_VAL);
    for (size_t i = 0; i < values.size(); ++i) {
      size_t c = i % size_t(components);
      accessor.minValues[c] = std::fmin(accessor.minValues[c], double(values[i]));
      accessor.maxValues[c] = std::fmax(accessor.maxValues[c], double(values[i]));
    }
  }
  model.accessors.push_back(accessor);
  return int(model.accessors.size() - 1);
}

int addIndexAccessor(tinygltf::Model& model, const std::vector<uint32_t>& index, size_t vertices) {
  tinygltf::Accessor accessor;
  // With 65535 vertices the highest index is 65534, so the 16-bit value 65535, which glTF forbids
  // as an index because it means primitive restart, cannot occur. One vertex more and the indexes
  // stay 32 bits wide.
  if (vertices <= 65535) {
    std::vector<uint16_t> narrow(index.begin(), index.end());
    accessor.bufferView = addView(model, narrow.data(), narrow.size() * sizeof(uint16_t),
                                  TINYGLTF_TARGET_ELEMENT_ARRAY_BUFFER);
    accessor.componentType = TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT;
  } else {
    accessor.bufferView = addView(model, index.data(), index.size() * sizeof(uint32_t),
                                  TINYGLTF_TARGET_ELEMENT_ARRAY_BUFFER);
    accessor.componentType = TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT;
  }
  accessor.count = index.size();
  accessor.type = TINYGLTF_TYPE_SCALAR;
  model.accessors.push_back(accessor);
  return int(model.accessors.size() - 1);
}

// Shininess (1 - intensity, as the VRML material writes it) is a Phong
// exponent of 128 * shininess; the roughness of about the same highlight.
double roughnessOf(float intensity) {
  double shininess = 1.0 - double(intensity);
  // An intensity above 1 would otherwise give a roughness over 1, or a negative number under the
  // root. Intensity 1 yields sqrt(2 / 2) = 1, fully rough; intensity 0 yields sqrt(2 / 130), about
  // 0.12.
  if (shininess < 0.0) shininess = 0.0;
  return std::sqrt(2.0 / (128.0 * shininess + 2.0));
}

// What of the document the file holds, as each part's index in the file (-1
// for none): the nodes that show or hold something (a shape, a light, a text,
// or such a node below them) and the materials that their shapes use. A layer
// whose lines all became faces' edges, or a material sent for them, is left out.
struct KeptParts {
  std::vector<int> node, material;
};

KeptParts keptParts(const GltfDocument& d) {
  KeptParts kept{std::vector<int>(d.nodes.size(), -1), std::vector<int>(d.materials.size(), -1)};
  std::vector<bool> keep(d.nodes.size(), false);
  // A node comes after its parent, so its children are all seen before it.
  for (size_t i = d.nodes.size(); i-- > 0;) {
    const GltfNode& node = d.nodes[i];
    bool holds = keep[i] || node.light >= 0 || node.textFont != 0;
    for (int p : node.primitives) {
      const GltfPrimitive& primitive = d.primitives[size_t(p)];
      if (primitive.index.empty()) continue;
      holds = true;
      kept.material[size_t(primitive.material)] = 0;
    }
    keep[i] = holds;
    if (holds && node.parent >= 0) keep[size_t(node.parent)] = true;
  }
  int n = 0;
  for (size_t i = 0; i < keep.size(); ++i)
    if (keep[i]) kept.node[i] = n++;
  int m = 0;
  for (int& material : kept.material)
    if (material == 0) material = m++;
  return kept;
}

void addMaterials(tinygltf::Model& model, const GltfDocument& d, const GltfWriteForm& form,
                  const KeptParts& kept) {
  std::vector<int> textureOfImage(d.images.size(), -1);
  for (size_t i = 0; i < d.materials.size(); ++i) {
    if (kept.material[i] < 0) continue;
    const GltfMaterial& m = d.materials[i];
    tinygltf::Material material;
    material.name = m.name;
    double alpha = 1.0 - double(m.scene.transparency);
    alpha = alpha < 0.0 ? 0.0 : alpha > 1.0 ? 1.0 : alpha;
    material.pbrMetallicRoughness.baseColorFactor =
        linearColour(m.scene.red, m.scene.green, m.scene.blue);
    material.pbrMetallicRoughness.baseColorFactor.push_back(alpha);
    material.pbrMetallicRoughness.metallicFactor = 0.0;
    material.pbrMetallicRoughness.roughnessFactor = roughnessOf(m.scene.intensity);
    if (alpha < 1.0) material.alphaMode = "BLEND";
    // Every face of the scene shows from both sides.
    material.doubleSided = true;
    // Lines shine in their own colour: unlit, where the viewer knows the
    // extension, and emissive for one that does not.
    if (m.scene.emissive) {
      material.emissiveFactor = linearColour(m.scene.red, m.scene.green, m.scene.blue);
      material.extensions["KHR_materials_unlit"] = tinygltf::Value(tinygltf::Value::Object{});
    }
    if (m.image >= 0) {
      int& texture = textureOfImage[size_t(m.image)];
      if (texture < 0) {
        const GltfImage& source = d.images[size_t(m.image)];
        tinygltf::Image image;
        image.name = utf8FromShiftJis(source.name.c_str());
        image.mimeType = source.mimeType;
        if (form.binary) {
          image.bufferView = addView(model, source.bytes.data(), source.bytes.size(), 0);
        } else {
          image.uri = form.imageNames[size_t(m.image)];
        }
        model.images.push_back(image);
        tinygltf::Texture t;
        t.source = int(model.images.size() - 1);
        t.sampler = 0;
        model.textures.push_back(t);
        texture = int(model.textures.size() - 1);
      }
      material.pbrMetallicRoughness.baseColorTexture.index = texture;
    }
    model.materials.push_back(material);
  }
  if (!model.textures.empty()) {
    tinygltf::Sampler sampler;
    sampler.magFilter = TINYGLTF_TEXTURE_FILTER_LINEAR;
    sampler.minFilter = TINYGLTF_TEXTURE_FILTER_LINEAR_MIPMAP_LINEAR;
    sampler.wrapS = sampler.wrapT = TINYGLTF_TEXTURE_WRAP_REPEAT;
    model.samplers.push_back(sampler);
  }
}

// A face's triangles carry the face's own normal at every corner, which is
// the normal a reader works out itself for a primitive without normals (core
// glTF: flat normals); such a primitive is written without them. Round shapes
// keep theirs, which vary over the surface.
bool hasOnlyFlatNormals(const GltfPrimitive& p) {
  if (p.lines || p.normal.empty()) return false;
  for (size_t t = 0; t + 2 < p.index.size(); t += 3) {
    const size_t a = 3 * size_t(p.index[t]), b = 3 * size_t(p.index[t + 1]),
                 c = 3 * size_t(p.index[t + 2]);
    for (int k = 0; k < 3; ++k)
      if (p.normal[a + k] != p.normal[b + k] || p.normal[a + k] != p.normal[c + k]) return false;
    Vec3 e1{double(p.position[b]) - p.position[a], double(p.position[b + 1]) - p.position[a + 1],
            double(p.position[b + 2]) - p.position[a + 2]};
    Vec3 e2{double(p.position[c]) - p.position[a], double(p.position[c + 1]) - p.position[a + 1],
            double(p.position[c + 2]) - p.position[a + 2]};
    Vec3 n{p.normal[a], p.normal[a + 1], p.normal[a + 2]};
    if (!(dot(cross(e1, e2), n) > 0.0)) return false;  // wound against its normal
  }
  return true;
}

int addMesh(tinygltf::Model& model, const GltfDocument& d, const GltfNode& node,
            const KeptParts& kept) {
  tinygltf::Mesh mesh;
  mesh.name = node.name;
  for (int p : node.primitives) {
    const GltfPrimitive& source = d.primitives[size_t(p)];
    if (source.index.empty()) continue;
    tinygltf::Primitive primitive;
    primitive.mode = source.lines ? TINYGLTF_MODE_LINE : TINYGLTF_MODE_TRIANGLES;
    primitive.material = kept.material[size_t(source.material)];
    primitive.attributes["POSITION"] =
        addFloatAccessor(model, source.position, TINYGLTF_TYPE_VEC3, 3, true);
    if (!source.normal.empty() && !hasOnlyFlatNormals(source))
      primitive.attributes["NORMAL"] =
          addFloatAccessor(model, source.normal, TINYGLTF_TYPE_VEC3, 3, false);
    if (!source.uv.empty())
      primitive.attributes["TEXCOORD_0"] =
          addFloatAccessor(model, source.uv, TINYGLTF_TYPE_VEC2, 2, false);
    primitive.indices = addIndexAccessor(model, source.index, source.position.size() / 3);
    mesh.primitives.push_back(primitive);
  }
  if (mesh.primitives.empty()) return -1;
  model.meshes.push_back(mesh);
  return int(model.meshes.size() - 1);
}

// Half the diagonal of the model's box, and its centre; 1 m round the origin without geometry.
double modelRadius(const GltfDocument& d, Vec3& centre) {
  // An empty box still has its minimum above its maximum, so averaging the two would give no
  // usable centre. For a box from (0, 0, 0) to (6, 2, 3) the half diagonal is (3, 1, 1.5) and the
  // radius 3.5. A box shrunk to one point also gets 1, so callers may divide by or scale with the
  // result.
  if (d.minimum.x > d.maximum.x) {
    centre = Vec3{0, 0, 0};
    return 1.0;
  }
  centre = Vec3{(d.minimum.x + d.maximum.x) / 2, (d.minimum.y + d.maximum.y) / 2,
                (d.minimum.z + d.maximum.z) / 2};
  double r = length(Vec3{d.maximum.x - centre.x, d.maximum.y - centre.y, d.maximum.z - centre.z});
  return r > 0.0 ? r : 1.0;
}

void addLight(tinygltf::Model& model, const GltfDocument& d, const GltfLight& l,
              tinygltf::Node& node) {
  const SceneLight& s = l.scene;
  Vec3 centre;
  double radius = modelRadius(d, centre);
  Vec3 from = gltfPoint(d, s.location), to = gltfPoint(d, s.target);
  Vec3 direction{to.x - from.x, to.y - from.y, to.z - from.z};
  tinygltf::Light light;
  light.name = node.name;
  light.color = linearColour(s.red, s.green, s.blue);
  node.translation = {from.x, from.y, from.z};
  if (s.kind == PointLightKind) {
    light.type = "point";
    light.intensity = gltfLightIntensity(s, radius);
  } else {
    // Spot and directional lights shine along the node's -Z.
    Quaternion q = lookRotation(direction, Vec3{0, 1, 0});
    node.rotation = {q.x, q.y, q.z, q.w};
    if (s.kind == DirectionalLightKind) {
      light.type = "directional";
      light.intensity = gltfLightIntensity(s, 0.0);
    } else {
      light.type = "spot";
      double distance = length(direction);
      light.intensity = gltfLightIntensity(s, distance > 0.0 ? distance : radius);
      // The VRML cone has a sharp edge; a narrow soft rim keeps it from flickering.
      double outer = double(s.cutOffAngle);
      outer = outer < 1e-4 ? 1e-4 : outer > ExactPi / 2 ? ExactPi / 2 : outer;
      light.spot.outerConeAngle = outer;
      light.spot.innerConeAngle = outer * 0.95;
    }
  }
  light.intensity = std::fmax(light.intensity, 0.0);
  model.lights.push_back(light);
  tinygltf::Value::Object index;
  index["light"] = tinygltf::Value(int(model.lights.size() - 1));
  node.extensions["KHR_lights_punctual"] = tinygltf::Value(index);
}

// The camera of the camera keyword; without one, a raised three-quarter view
// from the front left that frames the whole model.
void addCamera(tinygltf::Model& model, const GltfDocument& d, tinygltf::Node& node) {
  Vec3 centre;
  double radius = modelRadius(d, centre);
  tinygltf::Camera camera;
  camera.type = "perspective";
  Vec3 eye;
  Quaternion q;
  double yfov = 0.8;
  if (d.hasCamera) {
    camera.name = "camera";
    eye = gltfPoint(d, d.camera.position);
    double a = double(d.camera.heightAngle);
    if (a > 0.0 && a < ExactPi) yfov = a;
    // Without the turn the camera looks down onto the plan, the drawing's +y up
    // in the picture; the turn (1.5708 about x) makes it look along +y.
    GltfDocument rightHanded;
    rightHanded.handedness = 1;
    double turn = d.camera.alongY ? 1.5708 : 0.0;
    Vec3 forward = gltfDirection(rightHanded, 0, std::sin(turn), -std::cos(turn));
    Vec3 up = gltfDirection(rightHanded, 0, std::cos(turn), std::sin(turn));
    q = lookRotation(forward, up);
  } else {
    camera.name = "overview";
    yfov = 0.7;
    // About a third of the way round from the front towards the left side and a
    // half-radian up: both façades show, in light of their own.
    const double turn = 0.6, rise = 0.5;
    double distance = radius / std::sin(yfov / 2) * 1.05;
    eye = Vec3{centre.x - distance * std::cos(rise) * std::sin(turn),
               centre.y + distance * std::sin(rise),
               centre.z + distance * std::cos(rise) * std::cos(turn)};
    q = lookRotation(Vec3{centre.x - eye.x, centre.y - eye.y, centre.z - eye.z}, Vec3{0, 1, 0});
  }
  double reach = length(Vec3{centre.x - eye.x, centre.y - eye.y, centre.z - eye.z}) + radius;
  camera.perspective.yfov = yfov;
  camera.perspective.znear = std::fmax(0.01, radius / 10000.0);
  camera.perspective.zfar = std::fmax(2.0 * reach, 1000.0 * camera.perspective.znear);
  camera.perspective.aspectRatio = 0.0;  // the viewer's own
  model.cameras.push_back(camera);
  node.name = camera.name;
  node.camera = int(model.cameras.size() - 1);
  node.translation = {eye.x, eye.y, eye.z};
  node.rotation = {q.x, q.y, q.z, q.w};
}

// A whole turn in four quarter steps, so that no step is ambiguous, looping.
void addSpin(tinygltf::Model& model, const GltfSpin& spin, int node) {
  std::vector<float> times, turns;
  for (int k = 0; k <= 4; ++k) {
    times.push_back(float(spin.period * k / 4.0));
    Quaternion q = axisAngle(spin.axis, (spin.clockwise ? -1.0 : 1.0) * ExactPi / 2.0 * k);
    turns.insert(turns.end(), {float(q.x), float(q.y), float(q.z), float(q.w)});
  }
  tinygltf::AnimationSampler sampler;
  sampler.input = addFloatAccessor(model, times, TINYGLTF_TYPE_SCALAR, 1, true, 0);
  sampler.output = addFloatAccessor(model, turns, TINYGLTF_TYPE_VEC4, 4, false, 0);
  sampler.interpolation = "LINEAR";
  tinygltf::AnimationChannel channel;
  channel.sampler = 0;
  channel.target_node = node;
  channel.target_path = "rotation";
  tinygltf::Animation animation;
  animation.name = "spin " + model.nodes[size_t(node)].name;
  animation.samplers.push_back(sampler);
  animation.channels.push_back(channel);
  model.animations.push_back(animation);
}

tinygltf::Value colourValue(float r, float g, float b) {
  return tinygltf::Value(tinygltf::Value::Array{
      tinygltf::Value(double(r)), tinygltf::Value(double(g)), tinygltf::Value(double(b))});
}

void addNodeExtras(const GltfNode& source, tinygltf::Node& node) {
  tinygltf::Value::Object extras;
  // The page takes a group's level as the floor of its storey.
  if (source.group) extras["level"] = tinygltf::Value(source.level);
  // And a layer's number, which tells two layers of one name in a group apart.
  if (source.layer >= 0) extras["layer"] = tinygltf::Value(source.layer);
  if (source.textFont != 0) {
    extras["text"] = tinygltf::Value(source.extraText);
    extras["height"] = tinygltf::Value(source.textHeight);
    extras["font"] = tinygltf::Value(source.textFont);
  }
  if (!source.extraLink.empty()) {
    extras["link"] = tinygltf::Value(source.extraLink);
    extras["linkText"] = tinygltf::Value(source.extraLinkText);
  }
  if (!extras.empty()) node.extras = tinygltf::Value(extras);
}

}  // namespace

void buildGltfModel(const GltfDocument& d, const GltfWriteForm& form, tinygltf::Model& model) {
  model = tinygltf::Model{};
  model.asset.version = "2.0";
  model.asset.generator = form.generator;
  model.buffers.resize(1);
  const KeptParts kept = keptParts(d);
  addMaterials(model, d, form, kept);

  tinygltf::Scene scene;
  // A node that shows another's mesh comes after it and takes its mesh.
  std::vector<int> meshOfNode(d.nodes.size(), -1);
  for (size_t i = 0; i < d.nodes.size(); ++i) {
    if (kept.node[i] < 0) continue;
    const GltfNode& source = d.nodes[i];
    tinygltf::Node node;
    node.name = source.name;
    if (source.translation.x != 0.0 || source.translation.y != 0.0 || source.translation.z != 0.0)
      node.translation = {source.translation.x, source.translation.y, source.translation.z};
    const Quaternion& q = source.rotation;
    if (q.x != 0.0 || q.y != 0.0 || q.z != 0.0) node.rotation = {q.x, q.y, q.z, q.w};
    if (source.sharesMeshOf >= 0)
      node.mesh = meshOfNode[size_t(source.sharesMeshOf)];
    else if (!source.primitives.empty())
      node.mesh = addMesh(model, d, source, kept);
    meshOfNode[i] = node.mesh;
    if (source.light >= 0) addLight(model, d, d.lights[size_t(source.light)], node);
    addNodeExtras(source, node);
    model.nodes.push_back(node);
    const int index = kept.node[i];
    if (source.parent < 0)
      scene.nodes.push_back(index);
    else
      model.nodes[size_t(kept.node[size_t(source.parent)])].children.push_back(index);
  }
  tinygltf::Node cameraNode;
  addCamera(model, d, cameraNode);
  model.nodes.push_back(cameraNode);
  scene.nodes.push_back(int(model.nodes.size() - 1));

  for (const GltfSpin& spin : d.spins)
    if (kept.node[size_t(spin.node)] >= 0) addSpin(model, spin, kept.node[size_t(spin.node)]);

  tinygltf::Value::Object extras;
  if (d.hasBackground && d.background.asked && !d.backgroundImage.empty())
    extras["backgroundImage"] = tinygltf::Value(utf8FromShiftJis(d.backgroundImage.c_str()));
  else if (d.hasBackground && d.background.asked)
    extras["backgroundColor"] =
        colourValue(d.background.red, d.background.green, d.background.blue);
  else
    extras["backgroundColor"] =
        colourValue(NeutralBackground, NeutralBackground, NeutralBackground);
  if (d.ambient.on)
    extras["ambientColor"] = colourValue(d.ambient.red, d.ambient.green, d.ambient.blue);
  if (!extras.empty()) scene.extras = tinygltf::Value(extras);
  scene.name = "zaf_vrml scene";
  model.scenes.push_back(scene);
  model.defaultScene = 0;
  if (!model.lights.empty()) model.extensionsUsed.push_back("KHR_lights_punctual");
  for (const tinygltf::Material& material : model.materials)
    if (material.extensions.count("KHR_materials_unlit") != 0) {
      model.extensionsUsed.push_back("KHR_materials_unlit");
      break;
    }
  if (model.buffers[0].data.empty()) model.buffers.clear();
  makeNamesUnique(model);
}
