// Measuring the drawing: its extents, the tolerance of coordinate equality and
// the line ribbon width; then every element is moved so the drawing's middle
// lies at the origin of the scene.
#include "drawing/drawing.h"

#include <cmath>

bool coordinatesEqual(const DrawingStore& drawing, float a, float b) {
  float difference = f32(double(a) - b);
  float tolerance = drawing.extents.tolerance;
  return !(difference > tolerance) && !(difference < -tolerance);
}

namespace {

void takeX(Extents& e, float x) {
  if (x > e.maxX) e.maxX = x;
  if (x < e.minX) e.minX = x;
}

void takeY(Extents& e, float y) {
  if (y > e.maxY) e.maxY = y;
  if (y < e.minY) e.minY = y;
}

void move(float& value, float by) { value = f32(double(value) - by); }

}  // namespace

void prepareDrawing(DrawingStore& drawing) {
  Extents& e = drawing.extents;
  LineTable& lines = drawing.lines;
  CircleTable& circles = drawing.circles;
  TextTable& texts = drawing.texts;
  PointTable& points = drawing.points;

  // Construction lines and circles drawn as construction lines do not count;
  // a circle counts by its centre alone.
  e.maxX = e.maxY = f32(-1e35);
  e.minX = e.minY = f32(1e35);
  for (int i = 0; i < lines.count; ++i) {
    if (lines.lineType[i] == 9) continue;
    takeX(e, lines.x1[i]);
    takeX(e, lines.x2[i]);
    takeY(e, lines.y1[i]);
    takeY(e, lines.y2[i]);
  }
  for (int i = 0; i < circles.count; ++i) {
    const CircleRecord& c = circles.record[i];
    if (c.lineType == 9) continue;
    takeX(e, c.x);
    takeY(e, c.y);
  }

  double reach = double(e.maxY) + e.maxX;
  e.tolerance = f32(0.00005 * (reach / 100));
  e.ribbonWidth = f32((reach / 3000) / (double(drawing.settings.scaleFactor) * 1000));

  // Move everything, construction lines included, so the middle of the
  // extents lies at the origin; the extents keep their measured values.
  float cx = f32((double(e.minX) + e.maxX) / 2);
  float cy = f32((double(e.minY) + e.maxY) / 2);
  for (int i = 0; i < lines.count; ++i) {
    move(lines.x1[i], cx);
    move(lines.x2[i], cx);
    move(lines.y1[i], cy);
    move(lines.y2[i], cy);
  }
  for (int i = 0; i < circles.count; ++i) {
    move(circles.record[i].x, cx);
    move(circles.record[i].y, cy);
  }
  for (int i = 0; i < texts.count; ++i) {
    move(texts.record[i].x, cx);
    move(texts.record[i].y, cy);
  }
  for (int i = 0; i < points.count; ++i) {
    move(points.record[i].x, cx);
    move(points.record[i].y, cy);
  }
}

float pointDistance(float x1, float y1, float z1, float x2, float y2, float z2) {
  double dx = double(x2) - x1;
  double dy = double(y2) - y1;
  double dz = double(z2) - z1;
  return f32(sqrt(dx * dx + dy * dy + dz * dz));
}
