// The two ends of the document: the header with its ShapeHints, and the
// statistics comment that closes the file.
#include "driver/run.h"

void writeHeader(Run& run) {
  const RunSettings& s = run.drawing.settings;
  const char* le = s.lineEnd;
  emit(run, "#VRML V1.0 ascii%s", le);
  emit(run, "#written by zaf_vrml ver %s %s", s.version, le);
  if (s.noSjis) emit(run, "#/J option : No SJIScode%s", le);
  if (s.handedness == -1) emit(run, "#/L option : LEFTHAND Coordinate%s", le);
  emit(run, "%s", le);
  emit(run, "ShapeHints {%s", le);
  emit(run, "\tshapeType UNKNOWN_SHAPE_TYPE #SOLID %s", le);
  emit(run, "\tfaceType  CONVEX             #UNKNOWN_FACE_TYPE %s", le);
  emit(run, "\tvertexOrdering  COUNTERCLOCKWISE %s", le);
  emit(run, "\tcreaseAngle 0.5 %s\t}%s", le, le);
}

void writeStatistics(Run& run) {
  const DrawingStore& d = run.drawing;
  if (d.settings.noSjis) return;
  const char* le = d.settings.lineEnd;
  const int texts = d.texts.count;
  const int circles = d.circles.count;
  const int lines = d.lines.count;
  const int points = d.points.count;
  const int faces = d.stats.registeredFaces;
  const long characters = d.texts.charactersUsed;
  // 計算した各要素の数: number of each element computed, against the maximum
  emit(run, "# ===== \x8cv\x8eZ\x82\xb5\x82\xbd\x8a" "e\x97v\x91" "f\x82\xcc\x90\x94 /MAX ===== %s", le);
  // 文字: text items
  emit(run, "# \x95\xb6\x8e\x9a /MAX         :\t%5d /%5d (%.2f)%s", texts, TextCapacity,
       texts / 3000.0, le);
  // 高さ 文字 /文字: height texts among all texts
  emit(run, "#   \x8d\x82\x82\xb3 \x95\xb6\x8e\x9a /\x95\xb6\x8e\x9a :\t%5d /%5d%s",
       d.stats.heightTexts, texts, le);
  // LINK:文字 /文字: texts used as links
  emit(run, "#   LINK:\x95\xb6\x8e\x9a /\x95\xb6\x8e\x9a :\t%5d /%5d%s", d.stats.anchors, texts, le);
  // VRML:文字 /文字: texts used as keywords
  emit(run, "#   VRML:\x95\xb6\x8e\x9a /\x95\xb6\x8e\x9a :\t%5d /%5d%s", d.stats.keywordUses, texts,
       le);
  // 文字buffer: the character buffer
  emit(run, "# \x95\xb6\x8e\x9a" "buffer /MAX   :\t%5ld /%5d (%.2f)%s", characters, CharacterLimit,
       static_cast<double>(characters) / 30000.0, le);
  // 円柱,球(光): cylinders and spheres (and lights), that is circle records
  emit(run, "# \x89~\x92\x8c,\x8b\x85(\x8c\xf5) /MAX  :\t%5d /%5d (%.2f)%s", circles, CircleCapacity,
       circles / 500.0, le);
  // 光源 /円柱,球: light sources among the circle records
  emit(run, "#    \x8c\xf5\x8c\xb9 /\x89~\x92\x8c,\x8b\x85  :\t%5d /%5d%s", d.stats.lights, circles, le);
  // 直線: straight lines
  emit(run, "# \x92\xbc\x90\xfc /MAX         :\t%5d /%5d (%.2f)%s", lines, LineRows, lines / 6000.0,
       le);
  // 点: points
  emit(run, "# \x93_ /MAX           :\t%5d /%5d (%.2f)%s", points, PointCapacity, points / 100.0, le);
  // 登録面: registered faces
  emit(run, "# \x93o\x98^\x96\xca /MAX       :\t%5d /%5d (%.2f)%s", faces, FaceSignatureRoom,
       faces / 4000.0, le);
  emit(run, "# ===================================%s", le);
  // 座標: the largest and smallest coordinates, before centring
  emit(run, "# \x8d\xc0\x95W /MAX  X,Y    :\t%f , %f%s", static_cast<double>(d.extents.maxX),
       static_cast<double>(d.extents.maxY), le);
  emit(run, "#      /MIN  X,Y    :\t%f , %f%s", static_cast<double>(d.extents.minX),
       static_cast<double>(d.extents.minY), le);
  // 計算上の許容誤差: the computational tolerance
  emit(run, "# \x8cv\x8eZ\x8f\xe3\x82\xcc\x8b\x96\x97" "e\x8c\xeb\x8d\xb7  :\t%f%s",
       static_cast<double>(d.extents.tolerance), le);
}
