// Scene-wide settings from the keyword texts: the background, the camera and
// the ambient colour; and the point, spot and directional lights of light circles.
#include <cmath>
#include <cstring>

#include "drawing/numbers.h"
#include "scene/send.h"

namespace {

// Room for a whole keyword argument: a text is at most one line piece.
constexpr int ArgumentRoom = 256;

// Copies text item i from byte offset on (empty when it is shorter) into name.
void copyArgument(const DrawingStore& drawing, int i, size_t offset, char* name) {
  strncpy(name, textFrom(drawing, i, offset), ArgumentRoom - 1);
  name[ArgumentRoom - 1] = 0;
}

// The lookups of the scene-wide settings take the colour of colour number 1.
constexpr int SettingsColour = 1;

}  // namespace

void addBackground(Scene& scene, DrawingStore& d) {
  char name[ArgumentRoom] = "B_GROUND";
  // The six characters after "vrml:backg" are skipped unexamined.
  if (d.keywords.background >= 0) copyArgument(d, d.keywords.background, 16, name);
  if (d.settings.noSjis && containsShiftJIS(name)) return;
  Material m = lookupMaterial(d, name, SettingsColour);
  SceneBackground background{nullptr, m.red, m.green, m.blue,
                             d.keywords.background >= 0 || m.record >= 0};
  if (m.record >= 0 && d.config.record[m.record].texture[0] != 0)
    background.image = d.config.record[m.record].texture;
  send(scene, &SceneSink::background, background);
  ++d.stats.keywordUses;
}

void addCamera(Scene& scene, DrawingStore& d) {
  float height = 0.0f, viewAngle = 0.8f;
  char orientation = 0;
  if (d.keywords.camera < 0) return;
  const char* p = textFrom(d, d.keywords.camera, 9);
  // A real for the height, a real for the view angle, then the first non-blank character.
  double value = 0.0;
  if (scanReal(p, value)) {
    height = f32(value);
    if (scanReal(p, value)) {
      viewAngle = f32(value);
      while (isBlank(*p)) ++p;
      orientation = *p;
    }
  }
  const TextRecord& r = d.texts.record[d.keywords.camera];
  SceneCamera camera{
      {r.x, r.y, handed(d, height)}, viewAngle, orientation == 'y' || orientation == 'Y'};
  send(scene, &SceneSink::camera, camera);
  ++d.stats.keywordUses;
}

void addAmbient(Scene& scene, DrawingStore& d) {
  SceneAmbient ambient{false, 0.0f, 0.0f, 0.0f};
  char name[ArgumentRoom] = "B_LIGHT";
  // The five characters after "vrml:backl" are skipped unexamined.
  if (d.keywords.ambient >= 0) {
    copyArgument(d, d.keywords.ambient, 15, name);
    ambient.on = true;
  }
  Material m = lookupMaterial(d, name, SettingsColour);
  ambient.red = m.red;
  ambient.green = m.green;
  ambient.blue = m.blue;
  if (m.record >= 0) ambient.on = true;
  send(scene, &SceneSink::ambient, ambient);
}

void addLight(Scene& scene, DrawingStore& d, const LayerAt& at, bool sceneWide, const Point3& from,
              const Point3& to, float radius, float topRadius, int colour) {
  ++d.stats.lights;
  char name[LayerNameRoom];
  memcpy(name, d.layers[at.group][at.layer].name, LayerNameRoom);
  name[LayerNameRoom - 1] = 0;
  Material m = lookupMaterial(d, name, colour);
  SceneLight light{};
  light.sceneWide = sceneWide;
  light.group = at.group;
  light.location = from;
  light.target = to;
  light.red = m.red;
  light.green = m.green;
  light.blue = m.blue;
  light.intensity = m.intensity;
  light.layerName = name;
  if (from.x == to.x && from.y == to.y && from.z == to.z) {
    light.kind = PointLightKind;
  } else if (radius != topRadius) {
    light.kind = SpotLightKind;
    float distance = pointDistance(from.x, from.y, from.z, to.x, to.y, to.z);
    // Half the angle of the cone from the light that has the top radius at its target.
    light.cutOffAngle = f32(atan2(double(topRadius), double(distance)));
  } else {
    light.kind = DirectionalLightKind;
  }
  send(scene, &SceneSink::light, light);
}
