// The two ends of the document: the header with its ShapeHints, and the
// statistics comment that closes the file.
#include "vrml/vrml.h"

void writeHeader(VrmlWriter& w, const SceneStart& start) {
  emitLine(w, "#VRML V1.0 ascii");
  emitLine(w, "#written by zaf_vrml ver %s ", start.version);
  if (w.noShiftJis) emitLine(w, "#/J option : No SJIScode");
  if (start.leftHanded) emitLine(w, "#/L option : LEFTHAND Coordinate");
  endLine(w);
  emitLine(w, "ShapeHints {");
  emitLine(w, "\tshapeType UNKNOWN_SHAPE_TYPE #SOLID ");
  emitLine(w, "\tfaceType  CONVEX             #UNKNOWN_FACE_TYPE ");
  emitLine(w, "\tvertexOrdering  COUNTERCLOCKWISE ");
  emitLine(w, "\tcreaseAngle 0.5 ");
  emitLine(w, "\t}");
}

void writeStatistics(VrmlWriter& w, const SceneStatistics& s) {
  if (w.noShiftJis) return;
  // 計算した各要素の数: number of each element computed, against the maximum
  emitLine(w,
           "# ===== \x8cv\x8eZ\x82\xb5\x82\xbd\x8a"
           "e\x97v\x91"
           "f\x82\xcc\x90\x94 /MAX ===== ");
  // 文字: text items
  emitLine(w, "# \x95\xb6\x8e\x9a /MAX         :\t%5d /%5d (%.2f)", s.texts, s.textCapacity,
           s.texts / double(s.textCapacity));
  // 高さ 文字 /文字: height texts among all texts
  emitLine(w, "#   \x8d\x82\x82\xb3 \x95\xb6\x8e\x9a /\x95\xb6\x8e\x9a :\t%5d /%5d", s.heightTexts,
           s.texts);
  // LINK:文字 /文字: texts used as links
  emitLine(w, "#   LINK:\x95\xb6\x8e\x9a /\x95\xb6\x8e\x9a :\t%5d /%5d", s.anchors, s.texts);
  // VRML:文字 /文字: texts used as keywords
  emitLine(w, "#   VRML:\x95\xb6\x8e\x9a /\x95\xb6\x8e\x9a :\t%5d /%5d", s.keywordUses, s.texts);
  // 文字buffer: the character buffer
  emitLine(w,
           "# \x95\xb6\x8e\x9a"
           "buffer /MAX   :\t%5ld /%5d (%.2f)",
           s.characters, s.characterLimit,
           static_cast<double>(s.characters) / double(s.characterLimit));
  // 円柱,球(光): cylinders and spheres (and lights), that is circle records
  emitLine(w, "# \x89~\x92\x8c,\x8b\x85(\x8c\xf5) /MAX  :\t%5d /%5d (%.2f)", s.circles,
           s.circleCapacity, s.circles / double(s.circleCapacity));
  // 光源 /円柱,球: light sources among the circle records
  emitLine(w, "#    \x8c\xf5\x8c\xb9 /\x89~\x92\x8c,\x8b\x85  :\t%5d /%5d", s.lights, s.circles);
  // 直線: straight lines
  emitLine(w, "# \x92\xbc\x90\xfc /MAX         :\t%5d /%5d (%.2f)", s.lines, s.lineRows,
           s.lines / double(s.lineRows));
  // 点: points
  emitLine(w, "# \x93_ /MAX           :\t%5d /%5d (%.2f)", s.points, s.pointCapacity,
           s.points / double(s.pointCapacity));
  // 登録面: registered faces
  emitLine(w, "# \x93o\x98^\x96\xca /MAX       :\t%5d /%5d (%.2f)", s.faces, s.faceCapacity,
           s.faces / double(s.faceCapacity));
  emitLine(w, "# ===================================");
  // 座標: the largest and smallest coordinates, before centring
  emitLine(w, "# \x8d\xc0\x95W /MAX  X,Y    :\t%f , %f", double(s.maxX), double(s.maxY));
  emitLine(w, "#      /MIN  X,Y    :\t%f , %f", double(s.minX), double(s.minY));
  // 計算上の許容誤差: the computational tolerance
  emitLine(w,
           "# \x8cv\x8eZ\x8f\xe3\x82\xcc\x8b\x96\x97"
           "e\x8c\xeb\x8d\xb7  :\t%f",
           double(s.tolerance));
}
