// The layer's remaining lines, the ones no face shows, as one line set or as
// line ribbons: narrow faces beside the lines.
#include "shapes/shapes.h"

bool isLineOfLayer(const DrawingStore& d, const LayerAt& at, int line) {
  const LineTable& l = d.lines;
  return l.group[line] == at.group && l.layer[line] == at.layer && l.lineType[line] != 9 &&
         l.edgeUse[line] == 0;
}

namespace {

bool layerHasLines(const DrawingStore& d, const LayerAt& at) {
  for (int i = 0; i < d.lines.count; ++i)
    if (isLineOfLayer(d, at, i)) return true;
  return false;
}

}  // namespace

void buildLineSet(DrawingStore& d, const LayerAt& at, Scene& scene) {
  const LineTable& l = d.lines;
  if (!layerHasLines(d, at)) return;
  int count = 0;
  for (int i = 0; i < l.count; ++i) {
    if (!isLineOfLayer(d, at, i)) continue;
    scene.linePoint[2 * count] = Point3{l.x1[i], l.y1[i], l.z1[i]};
    scene.linePoint[2 * count + 1] = Point3{l.x2[i], l.y2[i], l.z2[i]};
    ++count;
  }
  beginLineSet(scene, SceneLineSet{count, scene.linePoint});
  int k = 0;
  for (int i = 0; i < l.count; ++i) {
    if (!isLineOfLayer(d, at, i)) continue;
    useMaterial(scene, d, at, outputColour(d, l.colour[i]));
    addLine(scene, k++);
  }
  endLineSet(scene);
}

void buildLineRibbons(LayerBuild& b) {
  DrawingStore& d = b.drawing;
  const LayerAt& at = b.at;
  const LineTable& l = d.lines;
  SceneFace& f = b.work.face;
  if (!layerHasLines(d, at)) return;
  beginRibbonSet(b.scene);
  double w = d.extents.ribbonWidth;
  for (int i = 0; i < l.count; ++i) {
    if (!isLineOfLayer(d, at, i)) continue;
    const int colour = outputColour(d, l.colour[i]);
    useMaterial(b.scene, d, at, colour);
    // A narrow face beside the line, offset up and to one side; its texture
    // is mapped by the face plane of the last face that had one.
    double side = l.x1[i] > l.x2[i] && l.y1[i] > l.y2[i] ? -w : w;
    f.count = 4;
    f.vertex[0] = Point3{l.x1[i], l.y1[i], l.z1[i]};
    f.vertex[1] = Point3{l.x2[i], l.y2[i], l.z2[i]};
    f.vertex[2] = Point3{f32(l.x2[i] + side), f32(l.y2[i] + side), f32(l.z2[i] + w)};
    f.vertex[3] = Point3{f32(l.x1[i] + side), f32(l.y1[i] + side), f32(l.z1[i] + w)};
    emitFace(b.work, d, b.scene, at, colour);
  }
  endRibbonSet(b.scene);
}
