// Scene-wide settings: the background as an Info node, the camera, the ambient
// colour that every material block carries, and the point, spot and
// directional lights of light circles.
#include <cmath>
#include <cstring>

#include "driver/run.h"
#include "drawing/numbers.h"
#include "vrml/tap.h"

namespace {

// Room for a whole keyword argument: a text is at most one line piece.
constexpr int ArgumentRoom = 256;

// Copies text item i from byte offset on (empty when it is shorter) into name.
void copyArgument(const DrawingStore& drawing, int i, size_t offset, char* name) {
  const char* text = textCharacters(drawing, i);
  size_t length = strlen(text);
  const char* from = text + (offset < length ? offset : length);
  strncpy(name, from, ArgumentRoom - 1);
  name[ArgumentRoom - 1] = 0;
}

bool isCBlank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

}  // namespace

void writeBackground(Run& run) {
  DrawingStore& d = run.drawing;
  char name[ArgumentRoom] = "B_GROUND";
  // The six characters after "vrml:backg" are skipped unexamined.
  if (d.keywords.background >= 0) copyArgument(d, d.keywords.background, 16, name);
  if (d.settings.noSjis && containsShiftJIS(name)) return;
  d.current.colour = 1;
  Material m = lookupMaterial(run, name);
  const char* end = d.settings.lineEnd;
  bool image = m.record >= 0 && d.config.record[m.record].texture[0] != 0;
  tapBackground(run.sinks, image ? d.config.record[m.record].texture : nullptr, m.red, m.green,
                m.blue);
  if (image) {
    emit(run, "DEF BackgroundImage Info { string \"");
    emitQuoted(run, d.config.record[m.record].texture);
    emit(run, "\" }%s", end);
  } else {
    emit(run, "DEF BackgroundColor Info { string \"%f %f %f\" }%s", double(m.red),
         double(m.green), double(m.blue), end);
  }
  ++d.stats.keywordUses;
}

void writeCamera(Run& run) {
  DrawingStore& d = run.drawing;
  float height = 0.0f, viewAngle = 0.8f;
  char orientation = 0;
  if (d.keywords.camera < 0) return;
  const char* text = textCharacters(d, d.keywords.camera);
  const char* p = text + (strlen(text) > 9 ? 9 : strlen(text));
  // A real for the height, a real for the view angle, then the first non-blank character.
  double value = 0.0;
  if (scanReal(p, value)) {
    height = f32(value);
    if (scanReal(p, value)) {
      viewAngle = f32(value);
      while (isCBlank(*p)) ++p;
      orientation = *p;
    }
  }
  height = f32(double(height) * d.settings.handedness);
  const char* end = d.settings.lineEnd;
  const TextRecord& r = d.texts.record[d.keywords.camera];
  emit(run, "PerspectiveCamera {%s", end);
  emit(run, "\tposition %f %f %f%s", double(r.x), double(r.y), double(height), end);
  if (orientation == 'y' || orientation == 'Y') emit(run, "\torientation 1 0 0 1.5708%s", end);
  emit(run, "\theightAngle %f%s", double(viewAngle), end);
  tapCamera(run.sinks, r.x, r.y, height, viewAngle, orientation == 'y' || orientation == 'Y');
  emit(run, "\t}%s", end);
  ++d.stats.keywordUses;
}

void setAmbientColour(Run& run) {
  DrawingStore& d = run.drawing;
  VrmlWriter& w = run.writer;
  w.ambient[0] = w.ambient[1] = w.ambient[2] = 0.0f;
  char name[ArgumentRoom] = "B_LIGHT";
  // The five characters after "vrml:backl" are skipped unexamined.
  if (d.keywords.ambient >= 0) {
    copyArgument(d, d.keywords.ambient, 15, name);
    w.ambientOn = true;
  }
  d.current.colour = 1;
  Material m = lookupMaterial(run, name);
  w.ambient[0] = m.red;
  w.ambient[1] = m.green;
  w.ambient[2] = m.blue;
  if (m.record >= 0) w.ambientOn = true;
  tapAmbient(run.sinks, w.ambientOn, w.ambient[0], w.ambient[1], w.ambient[2]);
}

void writeLight(Run& run, float x1, float y1, float z1, float x2, float y2, float z2, float radius,
                float topRadius) {
  DrawingStore& d = run.drawing;
  ++d.stats.lights;
  char name[LayerNameRoom];
  memcpy(name, d.layers[d.current.group][d.current.layer].name, LayerNameRoom);
  name[LayerNameRoom - 1] = 0;
  Material m = lookupMaterial(run, name);
  const char* end = d.settings.lineEnd;
  if (d.firstPass)
    emit(run, "#\tLight for All Group%s", end);
  else
    emit(run, "#\tLight for Group %X%s", d.current.group, end);
  const double intensity = double(m.intensity);
  const double red = double(m.red), green = double(m.green), blue = double(m.blue);
  const double dx = double(x2) - x1, dy = double(y2) - y1, dz = double(z2) - z1;
  const float from[3] = {x1, y1, z1}, to[3] = {x2, y2, z2};
  const float colour[3] = {m.red, m.green, m.blue};
  if (x1 == x2 && y1 == y2 && z1 == z2) {
    tapLight(run.sinks, 0, d.firstPass, d.current.group, from, to, 0.0f, colour, m.intensity);
    emit(run, "\tPointLight {%s", end);
    emit(run, "\t\ton\tTRUE%s", end);
    emit(run, "\t\tintensity %f%s", intensity, end);
    emit(run, "\t\tlocation %f %f %f%s", double(x1), double(y1), double(z1), end);
    emit(run, "\t\tcolor %f %f %f%s\t\t}%s", red, green, blue, end, end);
  } else if (radius != topRadius) {
    float distance = pointDistance(x1, y1, z1, x2, y2, z2);
    // Half the angle of the cone from the light that has the top radius at its target.
    float cutOff = f32(atan2(double(topRadius), double(distance)));
    // The direction is scaled so that its largest component is 0.1.
    float m10 = f32(10.0 * fmax(fabs(dx), fmax(fabs(dy), fabs(dz))));
    tapLight(run.sinks, 1, d.firstPass, d.current.group, from, to, cutOff, colour, m.intensity);
    emit(run, "\tSpotLight {%s", end);
    emit(run, "\t\ton\tTRUE%s", end);
    emit(run, "\t\tintensity %f%s", intensity, end);
    emit(run, "\t\tcolor %f %f %f%s", red, green, blue, end);
    emit(run, "\t\tdirection %f %f %f%s", dx / m10, dy / m10, dz / m10, end);
    emit(run, "\t\tlocation %f %f %f%s", double(x1), double(y1), double(z1), end);
    emit(run, "\t\tdropOffRate 0 %s", end);
    emit(run, "\t\tcutOffAngle %f %s\t\t}%s", double(cutOff), end, end);
  } else {
    tapLight(run.sinks, 2, d.firstPass, d.current.group, from, to, 0.0f, colour, m.intensity);
    emit(run, "\tDirectionalLight {%s", end);
    emit(run, "\t\ton\tTRUE%s", end);
    emit(run, "\t\tintensity %f%s", intensity, end);
    emit(run, "\t\tcolor %f %f %f%s", red, green, blue, end);
    emit(run, "\t\tdirection %f %f %f%s\t\t}%s", dx, dy, dz, end, end);
  }
}
