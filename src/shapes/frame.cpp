// The layer frame: a layer that carries a frame anchor (point 5) and a
// direction line (construction line of colour 5) holds an elevation or, with a
// slope line (colour 6), a sloped plane; its points are placed into the plan.
#include <cmath>

#include "shapes/shapes.h"

namespace {

// The lower-left corner of the layer's lines and circles (construction lines
// left out); stays at (1e35, 1e35) when the layer has none.
void lowerLeftOrigin(const DrawingStore& d, const LayerAt& at, LayerFrame& f) {
  f.originX = f32(1e35);
  f.originY = f32(1e35);
  for (int i = 0; i < d.circles.count; ++i) {
    const CircleRecord& c = d.circles.record[i];
    if (c.group != at.group || c.layer != at.layer || c.lineType == 9) continue;
    float left = f32(double(c.x) - c.radius);
    if (left < f.originX) f.originX = left;
    float bottom = f32(double(c.y) - c.radius);
    if (bottom < f.originY) f.originY = bottom;
  }
  const LineTable& l = d.lines;
  for (int i = 0; i < l.count; ++i) {
    if (l.group[i] != at.group || l.layer[i] != at.layer || l.lineType[i] == 9) continue;
    if (l.x1[i] < f.originX) f.originX = l.x1[i];
    if (l.x2[i] < f.originX) f.originX = l.x2[i];
    if (l.y1[i] < f.originY) f.originY = l.y1[i];
    if (l.y2[i] < f.originY) f.originY = l.y2[i];
  }
}

// The plan angle points along the direction line away from the anchor.
void planDirection(const LineTable& l, LayerFrame& f, int line) {
  double ax = f.anchorX, ay = f.anchorY;
  double near1 = (l.x1[line] - ax) * (l.x1[line] - ax) + (l.y1[line] - ay) * (l.y1[line] - ay);
  double near2 = (l.x2[line] - ax) * (l.x2[line] - ax) + (l.y2[line] - ay) * (l.y2[line] - ay);
  double vx, vy;
  if (near1 < near2) {
    vx = double(l.x2[line]) - l.x1[line];
    vy = double(l.y2[line]) - l.y1[line];
  } else {
    vx = double(l.x1[line]) - l.x2[line];
    vy = double(l.y1[line]) - l.y2[line];
  }
  f.planAngle = f32(std::atan2(vy, vx));
  f.planSin = f32(std::sin(double(f.planAngle)));
  f.planCos = f32(std::cos(double(f.planAngle)));
}

// The inclination of the drawing plane, in 0..pi whichever way the slope line
// was drawn, and where the line crosses the origin's height.
void slopeDirection(const LineTable& l, LayerFrame& f, int line) {
  double vx = double(l.x1[line]) - l.x2[line];
  double vy = double(l.y1[line]) - l.y2[line];
  if (vy < 0.0) {
    vx = -vx;
    vy = -vy;
  }
  if (vy == 0.0) {
    f.slopeAngle = 0.0f;
    f.slopeOffset = 0.0f;
  } else {
    f.slopeAngle = f32(std::atan2(vy, vx));
    f.slopeOffset =
        f32((double(l.x2[line]) - f.originX) - (double(l.y2[line]) - f.originY) * (vx / vy));
  }
  f.slopeSin = f32(std::sin(double(f.slopeAngle)));
  f.slopeCos = f32(std::cos(double(f.slopeAngle)));
}

}  // namespace

LayerMode setupLayerFrame(const DrawingStore& d, const LayerAt& at, LayerFrame& f) {
  f.slopeOffset = 0.0f;
  f.slopeAngle = f32(HalfPi);
  f.planAngle = 0.0f;
  f.slopeSin = 1.0f;
  f.slopeCos = 0.0f;

  // Counted over the whole drawing, not the layer.
  if (d.points.count == 0) return Off;
  if (d.lines.count - d.lines.type9Count < 2 && d.circles.count == 0) return Off;

  bool anchor = false, origin = false;
  for (int i = 0; i < d.points.count; ++i) {
    const PointRecord& p = d.points.record[i];
    if (p.group != at.group || p.layer != at.layer) continue;
    if (p.number == 5) {
      f.anchorX = p.x;
      f.anchorY = p.y;
      anchor = true;
    } else if (p.number == 6) {
      f.originX = p.x;
      f.originY = p.y;
      origin = true;
    }
  }
  if (!anchor) return Off;

  // Direction and slope lines are told apart by their colour as read.
  int direction = -1, slope = -1;
  const LineTable& l = d.lines;
  for (int i = 0; i < l.count; ++i) {
    if (l.group[i] != at.group || l.layer[i] != at.layer || l.lineType[i] != 9) continue;
    if (l.colour[i] == 5) direction = i;
    if (l.colour[i] == 6) slope = i;
  }
  if (direction < 0) return Off;

  if (!origin) lowerLeftOrigin(d, at, f);
  planDirection(l, f, direction);
  if (slope < 0) return Projected;
  slopeDirection(l, f, slope);
  return Projected;
}

void frameTransform(const DrawingStore& drawing, const LayerFrame& f, LayerMode mode, float& x,
                    float& y, float& z) {
  if (mode != Projected && mode != Rotated) return;
  double u = double(x) - f.originX;
  double up = double(y) - f.originY;
  double d, h;
  if (mode == Rotated) {
    // The drawing is the true shape of the sloped plane, turned up about its
    // horizontal axis.
    d = (double(f.slopeSin) * z + double(f.slopeCos) * -up) - f.slopeOffset;
    h = double(f.slopeCos) * z + double(f.slopeSin) * up;
  } else {
    // The drawing is a vertical projection: heights stay as drawn.
    // A horizontal slope line leaves a sine of exactly 0, which a negative
    // tolerance would not find equal to 0: it divides by 0.05 all the same.
    double s = f.slopeSin;
    if (coordinatesEqual(drawing, f.slopeSin, 0.0f) || f.slopeSin == 0.0f) s = 0.05;
    d = (double(z) + (double(f.slopeCos) * -up) / s) - f.slopeOffset;
    h = up;
  }
  x = f32(double(f.anchorX) + (double(f.planSin) * d + double(f.planCos) * u));
  y = f32(double(f.anchorY) + (double(f.planSin) * u - double(f.planCos) * d));
  z = f32(h);
}
