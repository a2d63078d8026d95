// The layer's remaining lines, as one point list with an IndexedLineSet per
// run of lines under one material block, or as line ribbons; and its text
// items as flat AsciiText nodes, each placed, turned and sized.
#include "vrml/vrml.h"

void writeLineSetStart(VrmlWriter& w, const SceneLineSet& lines) {
  endLine(w);
  emitLine(w, "#----- LINES -----");
  // One point list for the whole layer: line k owns points 2k and 2k + 1.
  emitLine(w, "\tCoordinate3 {");
  emitLine(w, "\t\tpoint [");
  for (int i = 0; i < 2 * lines.count; ++i) emitPointLine(w, lines.point[i]);  // "\t\t\t%f %f %f,"
  emitLine(w, "\t\t\t]");
  emitLine(w, "\t\t}");
  w.firstLine = true;
  w.newMaterial = false;
  w.indexLines = 0;
}

void writeLineMaterial(VrmlWriter& w, const SceneMaterial& material) {
  if (!w.firstLine && w.indexLines > 0) {
    emitLine(w, "\t\t\t]");
    emitLine(w, "\t\t}");
    w.indexLines = 0;
  }
  writeMaterial(w, material);
  w.newMaterial = true;
}

void writeLine(VrmlWriter& w, const SceneLine& line) {
  if (w.firstLine || w.newMaterial) {
    emitLine(w, "\tIndexedLineSet {");
    emitLine(w, "\t\tcoordIndex [");
  }
  emitLine(w, "\t\t\t%d, %d, -1,", 2 * line.index, 2 * line.index + 1);
  ++w.indexLines;
  w.firstLine = false;
  w.newMaterial = false;
}

void writeLineSetEnd(VrmlWriter& w) {
  if (w.indexLines > 0) {
    emitLine(w, "\t\t\t]");
    emitLine(w, "\t\t}\t#IndexedLineSet end ");
  }
  w.indexLines = 0;
}

void writeRibbonSetStart(VrmlWriter& w) {
  endLine(w);
  emitLine(w, "#----- LINES -----");
}

void writeRibbonSetEnd(VrmlWriter& w) { emitLine(w, "#Line end "); }

void writeTextSetStart(VrmlWriter& w) {
  endLine(w);
  emitLine(w, "#----- AsciiText -----");
  w.lastFont = 0;
}

void writeText(VrmlWriter& w, const SceneText& text) {
  if (text.font != w.lastFont) {
    w.lastFont = text.font;
    emitLine(w, "\tFontStyle {");
    emitLine(w, "\t\tsize 1");
    emitLine(w, "\t\t}");
  }
  const float s = text.size;
  const VrmlTransform placed{{0.0f, 0.0f, 1.0f}, text.angle, text.position, {s, s, s}};
  writeTransformSeparator(w, placed);
  emitLine(w, "\t\tAsciiText {");
  emit(w, "\t\t\tstring \"");
  emitQuoted(w, text.bytes);
  emitLine(w, "\" ");
  emitLine(w, "\t\t\tjustification LEFT");
  emitLine(w, "\t\t\twidth 0");
  emitLine(w, "\t\t\t}");
  emitLine(w, "\t\t}");
}
