// Enclosing nodes: a Separator per group and per textured shape, a SpinGroup
// around a spinning layer, and a WWWAnchor around each shape of a linked layer.
#include "vrml/vrml.h"

void writeSeparator(VrmlWriter& w, SeparatorKind kind) {
  switch (kind) {
    case GroupStart: emitLine(w, "Separator {\t\t\t\t \t#Group %X start", w.group); break;
    case GroupEnd:
      emitLine(w, "\t} \t\t\t\t\t#Group %X end", w.group);
      endLine(w);
      break;
    case TextureStart: emitLine(w, "  Separator {\t\t\t \t#Texture Separater start"); break;
    case TextureEnd:
      emitLine(w, "  } \t\t\t\t\t#Texture Separater end");
      endLine(w);
      break;
  }
}

void writeSpinGroup(VrmlWriter& w, const SceneLayer& layer, bool opening) {
  if (layer.spinRotation == nullptr) return;
  if (!opening) {
    emitLine(w, "\t} \t\t\t\t\t#SpinGroup %X(layer) end", layer.layer);
    endLine(w);
    return;
  }
  emitLine(w, "SpinGroup {\t\t\t\t#SpinGroup %X(layer) start", layer.layer);
  // The rotation goes into the file unquoted: only a checked axis and angle reach it.
  emitLine(w, "  rotation %s ", layer.spinRotation);
  emitLine(w, "  local TRUE");
}

void writeAnchor(VrmlWriter& w, bool opening) {
  if (w.linkName == nullptr) return;
  if (!opening) {
    emitLine(w, "  } \t\t\t\t\t#WWWAnchor end");
    return;
  }
  emitLine(w, "  WWWAnchor {");
  emit(w, "\tname \"");
  emitQuoted(w, w.linkName);
  emitLine(w, "\" ");
  emit(w, "\tdescription \"");
  emitQuoted(w, w.linkDescription);
  emitLine(w, "\" ");
}
