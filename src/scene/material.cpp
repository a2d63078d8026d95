// Materials: the layer's material from a #vr colour code in its name, a
// configuration record of that name or the colour table, sent whenever the
// group, layer or colour of the next shape differ from the material sent last.
#include <cstring>

#include "scene/send.h"

namespace {

// Colours 0 to 9: red, green, blue.
const float ColourTable[10][3] = {
    {0, 0, 0}, {0, 0, 1}, {1, 0, 0}, {1, 0, 1}, {0, 1, 0},
    {0, 1, 1}, {1, 1, 0}, {1, 1, 1}, {0, 0, 0}, {0, 0, 0},
};
// Colours without an entry are shown white, as the colour map sends them to 7.
constexpr int FallbackColour = 7;

// Single-byte capital letters to small ones; double-byte characters unchanged.
void foldName(char* name) {
  for (char* p = name; *p != 0; p += characterLength(p))
    if (characterLength(p) == 1 && *p >= 'A' && *p <= 'Z') *p = static_cast<char>(*p - 'A' + 'a');
}

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Colour code after "#vr": up to five hexadecimal digits, blanks allowed before each.
Material colourCode(const char* code) {
  int digit[5] = {0, 0, 0, 0, 0};
  const char* p = code;
  for (int& d : digit) {
    while (isBlank(*p)) ++p;
    int value = hexDigit(*p);
    if (value < 0) break;
    d = value;
    ++p;
  }
  return Material{f32(digit[0] / 15.0),       f32(digit[1] / 15.0), f32(digit[2] / 15.0),
                  f32((1 + digit[3]) / 16.0), f32(digit[4] / 16.0), -1};
}

}  // namespace

Material lookupMaterial(const DrawingStore& drawing, char* name, int colour) {
  const Configuration& config = drawing.config;
  if (name[0] == '#') foldName(name);
  if (strncmp(name, "#vr", 3) == 0) return colourCode(name + 3);
  // Equal bytes over the whole name are equal characters as well.
  for (int i = 0; i < config.count; ++i) {
    const ConfigRecord& r = config.record[i];
    if (strcmp(name, r.name) != 0) continue;
    return Material{r.red, r.green, r.blue, r.intensity, r.transparency, i};
  }
  if (colour < 0 || colour > 9) colour = FallbackColour;
  const float* rgb = ColourTable[colour];
  return Material{rgb[0], rgb[1], rgb[2], 0.75f, 0.0f, -1};
}

bool useMaterial(Scene& scene, DrawingStore& d, const LayerAt& c, int colour) {
  SceneMaterial& m = scene.material;
  MaterialKey& key = scene.materialKey;
  if (scene.materialSent && c.group == key.group && c.layer == key.layer && colour == key.colour)
    return false;
  scene.materialSent = true;
  key = MaterialKey{c.group, c.layer, colour};
  m.layer = c.layer;
  m.layerName = d.layers[c.group][c.layer].name;

  char name[MaterialNameRoom];
  strncpy(name, m.layerName, MaterialNameRoom - 1);
  name[MaterialNameRoom - 1] = 0;
  Material material = lookupMaterial(d, name, colour);
  scene.materialRecord = material.record;
  const char* texture = "";
  if (d.keywords.texture >= 0) {
    // The keyword and one separator character come before the texture name.
    const char* text = textCharacters(d, d.keywords.texture);
    size_t skip = strlen("vrml:texture") + 1;
    texture = strlen(text) > skip ? text + skip : "";
    m.textured = true;
    ++d.stats.keywordUses;
  } else if (material.record >= 0) {
    texture = d.config.record[material.record].texture;
    m.textured = true;
  } else {
    m.textured = false;
  }
  if (d.settings.noSjis && containsShiftJIS(texture)) texture = "";
  m.texture = texture;
  m.red = material.red;
  m.green = material.green;
  m.blue = material.blue;
  // A textured surface is never black.
  if (m.red == 0.0f && m.green == 0.0f && m.blue == 0.0f && m.textured)
    m.red = m.green = m.blue = 1.0f;
  m.intensity = material.intensity;
  m.transparency = material.transparency;
  m.emissive = scene.inLineSet;
  send(scene, &SceneSink::material, m);
  return true;
}

void textureRepeat(const Scene& scene, const DrawingStore& drawing, float spanU, float spanV,
                   float& repeatU, float& repeatV) {
  repeatU = 1.0f;
  repeatV = 1.0f;
  const Configuration& config = drawing.config;
  int r = scene.materialRecord;
  if (r < 0 || r >= config.count) return;
  const ConfigRecord& record = config.record[r];
  if (record.tileWidth > 0.0f) repeatU = f32(double(spanU) / record.tileWidth);
  if (record.tileHeight > 0.0f) repeatV = f32(double(spanV) / record.tileHeight);
}
