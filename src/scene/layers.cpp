// Groups and layers of the scene: a layer's spin and link keyword texts, and
// the shapes of a layer, each counted as a link when the layer has one.
#include <cstdlib>
#include <cstring>

#include "drawing/numbers.h"
#include "scene/send.h"

namespace {

bool isSpaceOrTab(char c) { return c == ' ' || c == '\t'; }

// The rotation is taken only when it is an axis and an angle: four reals
// apart by blanks, with nothing but blanks after.
bool isRotation(const char* rest) {
  const char* p = rest;
  while (isSpaceOrTab(*p)) ++p;
  for (int k = 0; k < 4; ++k) {
    if (k > 0) {
      if (!isSpaceOrTab(*p)) return false;
      while (isSpaceOrTab(*p)) ++p;
    }
    // The real scanner would also pass over other white space.
    if (*p == 0 || (*p >= '\t' && *p <= '\r')) return false;
    double value = 0.0;
    if (!scanReal(p, value)) return false;
  }
  while (isSpaceOrTab(*p)) ++p;
  return *p == 0;
}

// The four reals of the rotation as numbers, as the C library reads them;
// false, with nothing read, when the text does not begin with four of them.
bool readRotation(const char* text, SceneLayer& layer) {
  double value[4];
  const char* p = text;
  for (double& v : value) {
    char* end = nullptr;
    v = strtod(p, &end);
    if (end == p) return false;
    p = end;
  }
  layer.spinAxis[0] = value[0];
  layer.spinAxis[1] = value[1];
  layer.spinAxis[2] = value[2];
  layer.spinAngle = value[3];
  return true;
}

}  // namespace

void beginLayer(Scene& scene, DrawingStore& d, const LayerAt& at) {
  SceneLayer& l = scene.layer;
  l.layer = at.layer;
  l.name = d.layers[at.group][l.layer].name;
  l.spinRotation = nullptr;
  l.spinAxis[0] = l.spinAxis[1] = l.spinAxis[2] = 0.0;
  l.spinAngle = 0.0;
  if (!d.settings.noSjis && d.keywords.spin >= 0) {
    const char* rest = textFrom(d, d.keywords.spin, strlen("vrml:spin"));
    if (strlen(rest) < 7 || !isRotation(rest)) rest = "0 1 0 0.1";
    l.spinRotation = rest;
    readRotation(rest, l);
    ++d.stats.keywordUses;
  }
  l.linkName = nullptr;
  l.linkDescription = nullptr;
  if (d.keywords.link >= 0) {
    l.linkName = textFrom(d, d.keywords.link, strlen("link:"));
    l.linkDescription = textCharacters(d, d.keywords.link);
  }
  send(scene, &SceneSink::layerStart, l);
}

void endLayer(Scene& scene, DrawingStore& d) {
  // The spin keyword counts as used at both ends of its layer.
  if (scene.layer.spinRotation != nullptr) ++d.stats.keywordUses;
  send(scene, &SceneSink::layerEnd, scene.layer);
  scene.layer = SceneLayer{};
}

void addFace(Scene& scene, DrawingStore& d, const SceneFace& face) {
  if (scene.layer.linkName != nullptr) ++d.stats.anchors;
  send(scene, &SceneSink::face, face);
}

void addPrimitive(Scene& scene, DrawingStore& d, const ScenePrimitive& primitive) {
  if (scene.layer.linkName != nullptr) ++d.stats.anchors;
  send(scene, &SceneSink::primitive, primitive);
}
