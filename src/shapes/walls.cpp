// Walls from lines: every line of a layer is lifted to the heights of the
// height texts on its ends; spanned ends add top edges, verticals and wall
// faces. Also the one way builders add lines to the LineTable.
#include "shapes/shapes.h"

namespace {

void setLineEnds(LineTable& l, int i, float x1, float y1, float z1, float x2, float y2, float z2) {
  l.x1[i] = x1;
  l.y1[i] = y1;
  l.z1[i] = z1;
  l.x2[i] = x2;
  l.y2[i] = y2;
  l.z2[i] = z2;
}

}  // namespace

void appendLine(DrawingStore& d, const Scene& scene, const LayerAt& at, int lineType, int colour,
                const Point3& from, const Point3& to) {
  LineTable& l = d.lines;
  if (l.count >= MaxLines) {
    ++d.warnings.lineCount;
    return;
  }
  int i = l.count;
  setLineEnds(l, i, from.x, from.y, from.z, to.x, to.y, to.z);
  l.group[i] = static_cast<uint8_t>(at.group);
  l.layer[i] = static_cast<uint8_t>(at.layer);
  l.lineType[i] = static_cast<uint8_t>(lineType);
  l.colour[i] = static_cast<uint8_t>(colour);
  l.count = i + 1;
  reportLineCount(scene, l.count);
}

namespace {

// The four corners of a wall face go into the FaceBuffer bottom edge first,
// then back along the top edge.
void writeWallFace(LayerBuild& b, const Point3 (&corner)[4], int colour) {
  SceneFace& face = b.work.face;
  face.count = 4;
  for (int k = 0; k < 4; ++k) face.vertex[k] = corner[k];
  computeFacePlane(b.work.plane, corner[0], corner[1], corner[2]);
  emitFace(b.work, b.drawing, b.scene, b.at, outputColour(b.drawing, colour));
}

}  // namespace

void buildWalls(LayerBuild& b) {
  DrawingStore& d = b.drawing;
  LineTable& l = d.lines;
  if (l.count == 0) return;
  // Lines appended while the layer is built are not visited.
  const int present = l.count;
  for (int i = 0; i < present; ++i) {
    if (l.lineType[i] == 9 || l.group[i] != b.at.group || l.layer[i] != b.at.layer) continue;
    // Each line starts from the layer's frame; a height text ending in "v"
    // may turn it to Rotated for this line.
    LayerMode& mode = b.pass.mode;
    if (mode != Off) mode = Projected;
    const int lineType = l.lineType[i];
    const int colour = l.colour[i];
    float px1 = l.x1[i], py1 = l.y1[i], px2 = l.x2[i], py2 = l.y2[i];
    float tx1 = px1, ty1 = py1, tx2 = px2, ty2 = py2;
    Heights h1 = lookupHeights(d, b.at, mode, px1, py1);
    Heights h2 = lookupHeights(d, b.at, mode, px2, py2);
    float b1 = h1.bottom, t1 = h1.top, b2 = h2.bottom, t2 = h2.top;
    int spanned = (b1 != t1 ? 1 : 0) + (b2 != t2 ? 1 : 0);

    if (mode != Off) {
      frameTransform(d, b.frame, mode, px1, py1, b1);
      frameTransform(d, b.frame, mode, tx1, ty1, t1);
      frameTransform(d, b.frame, mode, px2, py2, b2);
      frameTransform(d, b.frame, mode, tx2, ty2, t2);
    }
    b1 = handed(d, b1);
    t1 = handed(d, t1);
    b2 = handed(d, b2);
    t2 = handed(d, t2);
    const Point3 base1{px1, py1, b1}, base2{px2, py2, b2}, top1{tx1, ty1, t1}, top2{tx2, ty2, t2};

    setLineEnds(l, i, px1, py1, b1, px2, py2, b2);

    if (spanned == 1) {
      // In a framed layer the spanned values became depths, so both points of
      // an end may now share one height: such an end gets no vertical.
      if (b1 != t1) appendLine(d, b.scene, b.at, 2, colour, base1, top1);
      if (b2 != t2) appendLine(d, b.scene, b.at, 2, colour, base2, top2);
    } else if (spanned == 2) {
      const int top = l.count;
      appendLine(d, b.scene, b.at, lineType, colour, top1, top2);
      const bool topAppended = l.count > top;
      if (lineType == 1) {
        const Point3 corner[4] = {base1, base2, top2, top1};
        writeWallFace(b, corner, colour);
        // The face shows the base and top edges; the line output leaves them out.
        raiseEdgeUse(l, i);
        if (topAppended) raiseEdgeUse(l, top);
      } else {
        appendLine(d, b.scene, b.at, lineType, colour, base1, top1);
        appendLine(d, b.scene, b.at, lineType, colour, base2, top2);
      }
    }
  }
}
