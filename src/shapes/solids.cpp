// Faceted solids: a circle, arc or ellipse walked in angle steps into a bottom
// and a top outline, joined by edges and, for solid lines, by four-sided side
// faces. Gives open prisms, frustums, cones and skewed solids, or wire frames.
#include <cmath>

#include "driver/run.h"

namespace {

// A record with absurd angles (say 0 to 1e30) would never reach its end once
// adding the step no longer changes the single-precision angle.
constexpr int MaxSolidSegments = 720;

struct SolidPoint {
  float x, y, z;
};

// The bottom and top points of the outline at angle a, placed into the scene.
void outlinePoints(const Run& run, float r, float r2, float R1, float R2, float dx, float dy,
                   float bottom, float top, float x, float y, float a, SolidPoint& b,
                   SolidPoint& t) {
  const DrawingStore& d = run.drawing;
  ellipsePoint(run, x, y, r, r2, a, b.x, b.y);
  b.z = bottom;
  float px, py;
  ellipsePoint(run, x, y, R1, R2, a, px, py);
  t.x = f32(double(px) + dx);
  t.y = f32(double(py) + dy);
  t.z = top;
  if (d.layerMode != Off) {
    frameTransform(run, b.x, b.y, b.z);
    frameTransform(run, t.x, t.y, t.z);
  }
  b.z = f32(double(b.z) * d.settings.handedness);
  t.z = f32(double(t.z) * d.settings.handedness);
}

// Appends an edge of the solid; the result is the new line's number, -1 when the table is full.
int appendEdge(Run& run, const CircleRecord& circle, const SolidPoint& p, const SolidPoint& q) {
  int before = run.drawing.lines.count;
  appendLine(run, circle.lineType, circle.colour, p.x, p.y, p.z, q.x, q.y, q.z);
  return run.drawing.lines.count > before ? before : -1;
}

void setFaceVertex(FaceBuffer& face, int i, const SolidPoint& p) {
  face.x[i] = p.x;
  face.y[i] = p.y;
  face.z[i] = p.z;
}

}  // namespace

void ellipsePoint(const Run& run, float cx, float cy, float rx, float ry, float angle, float& px,
                  float& py) {
  float t = f32(3.141592 * (double(angle) / 180));
  px = f32(double(cx) + std::cos(double(t)) * rx);
  py = f32(double(cy) + std::sin(double(t)) * ry);
  float p = run.angles.placement;
  if (p != 0.0f) {
    double ux = double(px) - cx, uy = double(py) - cy;
    double c = std::cos(double(p)), s = std::sin(double(p));
    px = f32(double(cx) + (c * ux - s * uy));
    py = f32(double(cy) + (c * uy + s * ux));
  }
}

void buildSolid(Run& run, const CircleRecord& circle, float r, float r2, float R1, float R2,
                float dx, float dy, float step, float start, float end, float bottom, float top,
                float x, float y) {
  const int L = run.drawing.lines.count;
  SolidPoint b0, t0;
  outlinePoints(run, r, r2, R1, R2, dx, dy, bottom, top, x, y, start, b0, t0);
  if (step >= 360.0f) step = 30.0f;
  const bool fullRing = start == 0.0f && end == 360.0f;
  const bool spanned = top != bottom;
  const bool solidLines = circle.lineType == 1;
  const bool straightPrism = R1 == r && R2 == r2 && dx == 0.0f && dy == 0.0f;

  SolidPoint prevB = b0, prevT = t0;
  float a = f32(double(start) + step);
  int k = 0;
  while (a <= end && k < MaxSolidSegments) {
    ++k;
    SolidPoint b, t;
    outlinePoints(run, r, r2, R1, R2, dx, dy, bottom, top, x, y, a, b, t);
    if (a == end && fullRing) {
      // The last point of a full ring is its first one, so the ring closes exactly.
      b.x = b0.x;
      b.y = b0.y;
      t.x = t0.x;
      t.y = t0.y;
    }
    int bottomEdge = appendEdge(run, circle, prevB, b);
    if (spanned) {
      int topEdge = -1;
      if (R1 != 0.0f && R2 != 0.0f) topEdge = appendEdge(run, circle, prevT, t);
      if (solidLines) {
        if (bottomEdge >= 0) raiseEdgeUse(run.drawing.lines, bottomEdge);
        if (topEdge >= 0) raiseEdgeUse(run.drawing.lines, topEdge);
        FaceBuffer& face = run.face;
        face.count = 4;
        setFaceVertex(face, 0, prevB);
        setFaceVertex(face, 1, b);
        setFaceVertex(face, 2, t);
        setFaceVertex(face, 3, prevT);
        run.faceKeys[1] = f32(double(L) + 3 * k - 3);
        run.faceKeys[2] = f32(double(L) + 3 * k - 2);
        run.faceKeys[3] = f32(double(L) + 3 * k - 1);
        run.faceKeys[4] = f32(double(L) + 3 * k + 1);
        writeFaceSet(run);
        if (straightPrism) registerFace(run, 4);
      } else {
        appendEdge(run, circle, prevB, prevT);
        // A full ring closes on its first vertical edge; an arc needs one at its end.
        if (a == end && !fullRing) appendEdge(run, circle, b, t);
      }
    }
    prevB = b;
    prevT = t;
    // The last segment ends exactly at the end angle: shorter than a step, or
    // up to 0.1 degree longer.
    if (double(a) >= double(end) - step - 0.1 && a < end) a = f32(double(end) - step);
    a = f32(double(a) + step);
  }
}
