// Material blocks: a comment naming the layer, then Texture2 and Material
// nodes, written for every material of the scene.
#include <cstring>

#include "drawing/drawing.h"
#include "vrml/vrml.h"

namespace {

constexpr int NameRoom = 32;  // working copy of a layer name

}  // namespace

void writeMaterial(VrmlWriter& w, const SceneMaterial& m) {
  char name[NameRoom];
  strncpy(name, m.layerName, NameRoom - 1);
  name[NameRoom - 1] = 0;
  emit(w, "#layer:%X ", m.layer);
  // Control bytes would end the comment early and turn the rest into nodes.
  if (!(w.noShiftJis && containsShiftJIS(name)))
    for (const char* p = name; *p != 0; ++p)
      if (static_cast<unsigned char>(*p) >= 0x20) emitByte(w, *p);
  endLine(w);

  w.textured = m.textured;
  if (m.texture[0] != 0) {
    emit(w, "\tTexture2 { filename \"");
    emitQuoted(w, m.texture);
    emitLine(w, "\" }");
  } else {
    emitLine(w, "\tTexture2 { }");
  }
  emitLine(w, "\tMaterial {");
  if (w.ambientOn)
    emitLine(w, "\t\tambientColor %f %f %f", double(w.ambient[0]), double(w.ambient[1]),
             double(w.ambient[2]));
  const double red = double(m.red), green = double(m.green), blue = double(m.blue);
  emitLine(w, "\t\tdiffuseColor %f %f %f", red, green, blue);
  emitLine(w, "\t\tspecularColor %f %f %f", 1.0, 1.0, 1.0);
  if (m.emissive) emitLine(w, "\t\temissiveColor %f %f %f", red, green, blue);
  emitLine(w, "\t\tshininess     %f", 1.0 - double(m.intensity));
  emitLine(w, "\t\ttransparency  %f", double(m.transparency));
  emitLine(w, "\t\t}");
}
