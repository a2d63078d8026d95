// Faceted solids: a circle, arc or ellipse walked in angle steps into a bottom
// and a top outline, joined by edges and, for solid lines, by four-sided side
// faces. Gives open prisms, frustums, cones and skewed solids, or wire frames.
#include <cmath>

#include "shapes/shapes.h"

namespace {

// A record with absurd angles (say 0 to 1e30) would never reach its end once
// adding the step no longer changes the single-precision angle.
constexpr int MaxSolidSegments = 720;

// The bottom and top points of the outline at angle a, placed into the scene.
void outlinePoints(const LayerBuild& build, const SolidOutline& o, float a, Point3& b, Point3& t) {
  const DrawingStore& d = build.drawing;
  ellipsePoint(o.x, o.y, o.r, o.r2, a, o.placement, b.x, b.y);
  b.z = o.bottom;
  float px, py;
  ellipsePoint(o.x, o.y, o.R1, o.R2, a, o.placement, px, py);
  t.x = f32(double(px) + o.dx);
  t.y = f32(double(py) + o.dy);
  t.z = o.top;
  if (build.pass.mode != Off) {
    frameTransform(d, build.frame, build.pass.mode, b.x, b.y, b.z);
    frameTransform(d, build.frame, build.pass.mode, t.x, t.y, t.z);
  }
  b.z = handed(d, b.z);
  t.z = handed(d, t.z);
}

// Appends an edge of the solid; the result is the new line's number, -1 when the table is full.
int appendEdge(LayerBuild& build, const CircleRecord& circle, const Point3& p, const Point3& q) {
  int before = build.drawing.lines.count;
  appendLine(build.drawing, build.scene, build.at, circle.lineType, circle.colour, p, q);
  return build.drawing.lines.count > before ? before : -1;
}

}  // namespace

void ellipsePoint(float cx, float cy, float rx, float ry, float angle, float placement, float& px,
                  float& py) {
  float t = f32(Pi * (double(angle) / 180));
  px = f32(double(cx) + std::cos(double(t)) * rx);
  py = f32(double(cy) + std::sin(double(t)) * ry);
  float p = placement;
  if (p != 0.0f) {
    double ux = double(px) - cx, uy = double(py) - cy;
    double c = std::cos(double(p)), s = std::sin(double(p));
    px = f32(double(cx) + (c * ux - s * uy));
    py = f32(double(cy) + (c * uy + s * ux));
  }
}

void buildSolid(LayerBuild& build, const CircleRecord& circle, const SolidOutline& o,
                SolidSweep sweep) {
  DrawingStore& d = build.drawing;
  const int L = d.lines.count;
  const float start = sweep.start, end = sweep.end;
  float step = sweep.step;
  const int colour = outputColour(d, circle.colour);
  Point3 b0, t0;
  outlinePoints(build, o, start, b0, t0);
  if (step >= 360.0f) step = 30.0f;
  const bool fullRing = start == 0.0f && end == 360.0f;
  const bool spanned = o.top != o.bottom;
  const bool solidLines = circle.lineType == 1;
  const bool straightPrism = o.R1 == o.r && o.R2 == o.r2 && o.dx == 0.0f && o.dy == 0.0f;

  Point3 prevB = b0, prevT = t0;
  const bool faced = spanned && solidLines;
  if (faced) beginFaceSet(build.scene);
  float a = f32(double(start) + step);
  int k = 0;
  while (a <= end && k < MaxSolidSegments) {
    ++k;
    Point3 b, t;
    outlinePoints(build, o, a, b, t);
    if (a == end && fullRing) {
      // The last point of a full ring is its first one, so the ring closes exactly.
      b.x = b0.x;
      b.y = b0.y;
      t.x = t0.x;
      t.y = t0.y;
    }
    int bottomEdge = appendEdge(build, circle, prevB, b);
    if (spanned) {
      int topEdge = -1;
      if (o.R1 != 0.0f && o.R2 != 0.0f) topEdge = appendEdge(build, circle, prevT, t);
      if (solidLines) {
        if (bottomEdge >= 0) raiseEdgeUse(d.lines, bottomEdge);
        if (topEdge >= 0) raiseEdgeUse(d.lines, topEdge);
        SceneFace& face = build.work.face;
        face.count = 4;
        face.vertex[0] = prevB;
        face.vertex[1] = b;
        face.vertex[2] = t;
        face.vertex[3] = prevT;
        build.work.keys[1] = f32(double(L) + 3 * k - 3);
        build.work.keys[2] = f32(double(L) + 3 * k - 2);
        build.work.keys[3] = f32(double(L) + 3 * k - 1);
        build.work.keys[4] = f32(double(L) + 3 * k + 1);
        emitFace(build.work, d, build.scene, build.at, colour);
        if (straightPrism) registerFace(d, build.work, 4);
      } else {
        appendEdge(build, circle, prevB, prevT);
        // A full ring closes on its first vertical edge; an arc needs one at its end.
        if (a == end && !fullRing) appendEdge(build, circle, b, t);
      }
    }
    prevB = b;
    prevT = t;
    // The last segment ends exactly at the end angle: shorter than a step, or
    // up to 0.1 degree longer. Going back a step and forward again in single
    // precision can miss the end by a bit (below it, the walk would repeat that
    // angle to its bound), so the end angle is taken as it stands.
    if (double(a) >= double(end) - step - 0.1 && a < end)
      a = end;
    else
      a = f32(double(a) + step);
  }
  if (faced) endFaceSet(build.scene);
}
