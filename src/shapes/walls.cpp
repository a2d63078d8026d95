// Walls from lines: every line of a layer is lifted to the heights of the
// height texts on its ends; spanned ends add top edges, verticals and wall
// faces. Also the one way builders add lines to the LineTable.
#include "driver/console.h"
#include "driver/run.h"
#include "vrml/vrml.h"

namespace {

void setLineEnds(LineTable& l, int i, float x1, float y1, float z1, float x2, float y2,
                 float z2) {
  l.x1[i] = x1;
  l.y1[i] = y1;
  l.z1[i] = z1;
  l.x2[i] = x2;
  l.y2[i] = y2;
  l.z2[i] = z2;
}

}  // namespace

void appendLine(Run& run, int lineType, int colour, float x1, float y1, float z1, float x2,
                float y2, float z2) {
  DrawingStore& d = run.drawing;
  LineTable& l = d.lines;
  if (l.count >= MaxLines) {
    ++d.warnings.lineCount;
    return;
  }
  int i = l.count;
  setLineEnds(l, i, x1, y1, z1, x2, y2, z2);
  l.group[i] = static_cast<uint8_t>(d.current.group);
  l.layer[i] = static_cast<uint8_t>(d.current.layer);
  l.lineType[i] = static_cast<uint8_t>(lineType);
  l.colour[i] = static_cast<uint8_t>(colour);
  l.count = i + 1;
  showLineCount(run);
}

namespace {

// The four corners of a wall face go into the FaceBuffer bottom edge first,
// then back along the top edge.
void writeWallFace(Run& run, const float (&x)[4], const float (&y)[4], const float (&z)[4],
                   int colour) {
  FaceBuffer& face = run.face;
  face.count = 4;
  for (int k = 0; k < 4; ++k) {
    face.x[k] = x[k];
    face.y[k] = y[k];
    face.z[k] = z[k];
  }
  computeFacePlane(run, x[0], y[0], z[0], x[1], y[1], z[1], x[2], y[2], z[2]);
  run.drawing.current.colour = outputColour(run.drawing, colour);
  writeFaceSet(run);
}

}  // namespace

void buildWalls(Run& run) {
  DrawingStore& d = run.drawing;
  LineTable& l = d.lines;
  if (l.count == 0) return;
  // Lines appended while the layer is built are not visited.
  const int present = l.count;
  for (int i = 0; i < present; ++i) {
    if (l.lineType[i] == 9 || l.group[i] != d.current.group || l.layer[i] != d.current.layer)
      continue;
    // Each line starts from the layer's frame; a height text ending in "v"
    // may turn it to Rotated for this line.
    if (d.layerMode != Off) d.layerMode = Projected;
    const int lineType = l.lineType[i];
    const int colour = l.colour[i];
    float px1 = l.x1[i], py1 = l.y1[i], px2 = l.x2[i], py2 = l.y2[i];
    float tx1 = px1, ty1 = py1, tx2 = px2, ty2 = py2;
    Heights h1 = lookupHeights(d, px1, py1);
    Heights h2 = lookupHeights(d, px2, py2);
    float b1 = h1.bottom, t1 = h1.top, b2 = h2.bottom, t2 = h2.top;
    int spanned = (b1 != t1 ? 1 : 0) + (b2 != t2 ? 1 : 0);

    if (d.layerMode != Off) {
      frameTransform(run, px1, py1, b1);
      frameTransform(run, tx1, ty1, t1);
      frameTransform(run, px2, py2, b2);
      frameTransform(run, tx2, ty2, t2);
    }
    const double hand = d.settings.handedness;
    b1 = f32(b1 * hand);
    t1 = f32(t1 * hand);
    b2 = f32(b2 * hand);
    t2 = f32(t2 * hand);

    setLineEnds(l, i, px1, py1, b1, px2, py2, b2);

    if (spanned == 1) {
      // In a framed layer the spanned values became depths, so both points of
      // an end may now share one height: such an end gets no vertical.
      if (b1 != t1) appendLine(run, 2, colour, px1, py1, b1, tx1, ty1, t1);
      if (b2 != t2) appendLine(run, 2, colour, px2, py2, b2, tx2, ty2, t2);
    } else if (spanned == 2) {
      const int top = l.count;
      appendLine(run, lineType, colour, tx1, ty1, t1, tx2, ty2, t2);
      const bool topAppended = l.count > top;
      if (lineType == 1) {
        const float x[4] = {px1, px2, tx2, tx1};
        const float y[4] = {py1, py2, ty2, ty1};
        const float z[4] = {b1, b2, t2, t1};
        writeWallFace(run, x, y, z, colour);
        // The face shows the base and top edges; the line output leaves them out.
        raiseEdgeUse(l, i);
        if (topAppended) raiseEdgeUse(l, top);
      } else {
        appendLine(run, lineType, colour, px1, py1, b1, tx1, ty1, t1);
        appendLine(run, lineType, colour, px2, py2, b2, tx2, ty2, t2);
      }
    }
  }
}
