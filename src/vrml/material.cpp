// Material blocks: the layer's material from a #vr colour code in its name, a
// configuration record of that name or the colour table, written as Texture2
// and Material nodes whenever group, layer or colour change.
#include <cstring>

#include "driver/run.h"
#include "vrml/tap.h"

namespace {

// Colours 0 to 9: red, green, blue.
const float ColourTable[10][3] = {
    {0, 0, 0}, {0, 0, 1}, {1, 0, 0}, {1, 0, 1}, {0, 1, 0},
    {0, 1, 1}, {1, 1, 0}, {1, 1, 1}, {0, 0, 0}, {0, 0, 0},
};
// Colours without an entry are shown white, as the colour map sends them to 7.
constexpr int FallbackColour = 7;

constexpr int NameRoom = 32;  // working copy of a layer name

// Single-byte capital letters to small ones; double-byte characters unchanged.
void foldName(char* name) {
  for (char* p = name; *p != 0; p += characterLength(p))
    if (characterLength(p) == 1 && *p >= 'A' && *p <= 'Z') *p = static_cast<char>(*p - 'A' + 'a');
}

bool isCBlank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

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
    while (isCBlank(*p)) ++p;
    int value = hexDigit(*p);
    if (value < 0) break;
    d = value;
    ++p;
  }
  return Material{f32(digit[0] / 15.0), f32(digit[1] / 15.0), f32(digit[2] / 15.0),
                  f32((1 + digit[3]) / 16.0), f32(digit[4] / 16.0), -1};
}

}  // namespace

Material lookupMaterial(Run& run, char* name) {
  VrmlWriter& w = run.writer;
  const Configuration& config = run.drawing.config;
  w.selectedRecord = -1;
  if (name[0] == '#') foldName(name);
  if (strncmp(name, "#vr", 3) == 0) return colourCode(name + 3);
  // Equal bytes over the whole name are equal characters as well.
  for (int i = 0; i < config.count; ++i) {
    const ConfigRecord& r = config.record[i];
    if (strcmp(name, r.name) != 0) continue;
    w.selectedRecord = i;
    return Material{r.red, r.green, r.blue, r.intensity, r.transparency, i};
  }
  int colour = run.drawing.current.colour;
  if (colour < 0 || colour > 9) colour = FallbackColour;
  const float* rgb = ColourTable[colour];
  return Material{rgb[0], rgb[1], rgb[2], 0.75f, 0.0f, -1};
}

void writeMaterial(Run& run, const char* texture, const Material& material) {
  const VrmlWriter& w = run.writer;
  const char* end = run.drawing.settings.lineEnd;
  if (texture[0] != 0) {
    emit(run, "\tTexture2 { filename \"");
    emitQuoted(run, texture);
    emit(run, "\" }%s", end);
  } else {
    emit(run, "\tTexture2 { }%s", end);
  }
  emit(run, "\tMaterial {%s", end);
  if (w.ambientOn)
    emit(run, "\t\tambientColor %f %f %f%s", double(w.ambient[0]), double(w.ambient[1]),
         double(w.ambient[2]), end);
  float red = material.red, green = material.green, blue = material.blue;
  // A textured surface is never black.
  if (red == 0.0f && green == 0.0f && blue == 0.0f && w.texture) red = green = blue = 1.0f;
  emit(run, "\t\tdiffuseColor %f %f %f%s", double(red), double(green), double(blue), end);
  emit(run, "\t\tspecularColor %f %f %f%s", 1.0, 1.0, 1.0, end);
  if (w.emissive)
    emit(run, "\t\temissiveColor %f %f %f%s", double(red), double(green), double(blue), end);
  emit(run, "\t\tshininess     %f%s", 1.0 - double(material.intensity), end);
  emit(run, "\t\ttransparency  %f%s", double(material.transparency), end);
  emit(run, "\t\t}%s", end);
}

bool selectMaterial(Run& run) {
  DrawingStore& d = run.drawing;
  VrmlWriter& w = run.writer;
  const CurrentAttributes& c = d.current;
  if (c.group == w.keyGroup && c.layer == w.keyLayer && c.colour == w.keyColour) return false;
  w.keyGroup = c.group;
  w.keyLayer = c.layer;
  w.keyColour = c.colour;

  char name[NameRoom];
  strncpy(name, d.layers[c.group][c.layer].name, NameRoom - 1);
  name[NameRoom - 1] = 0;
  emit(run, "#layer:%X ", c.layer);
  // Control bytes would end the comment early and turn the rest into nodes.
  if (!(d.settings.noSjis && containsShiftJIS(name)))
    for (const char* p = name; *p != 0; ++p)
      if (static_cast<unsigned char>(*p) >= 0x20) fputc(*p, w.out);
  emit(run, "%s", d.settings.lineEnd);

  Material material = lookupMaterial(run, name);
  const char* texture = "";
  if (d.keywords.texture >= 0) {
    // The keyword and one separator character come before the texture name.
    const char* text = textCharacters(d, d.keywords.texture);
    size_t skip = strlen("vrml:texture") + 1;
    texture = strlen(text) > skip ? text + skip : "";
    w.texture = true;
    ++d.stats.keywordUses;
  } else if (material.record >= 0) {
    texture = d.config.record[material.record].texture;
    w.texture = true;
  } else {
    w.texture = false;
  }
  if (d.settings.noSjis && containsShiftJIS(texture)) texture = "";
  float colour[3] = {material.red, material.green, material.blue};
  if (colour[0] == 0.0f && colour[1] == 0.0f && colour[2] == 0.0f && w.texture)
    colour[0] = colour[1] = colour[2] = 1.0f;
  const int key[3] = {c.group, c.layer, c.colour};
  tapMaterial(run.sinks, key, d.layers[c.group][c.layer].name, colour, material.intensity,
              material.transparency, w.texture, texture, w.emissive);
  writeMaterial(run, texture, material);
  return true;
}

void writeTextureTransform(Run& run) {
  float a = 1.0f, b = 1.0f;
  textureRepeat(run, a, b);
  const char* end = run.drawing.settings.lineEnd;
  emit(run, "\tTexture2Transform {%s", end);
  emit(run, "\t\tscaleFactor %f %f%s", double(a), double(b), end);
  emit(run, "\t\t}%s", end);
}
