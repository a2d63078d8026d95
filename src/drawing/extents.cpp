// Measuring the drawing: its extents, the tolerance of coordinate equality and
// the line ribbon width; then every element is moved so the drawing's middle
// lies at the origin of the scene.
#include "drawing/drawing.h"

bool coordinatesEqual(const DrawingStore& drawing, float a, float b) {
  float difference = f32(double(a) - b);
  float tolerance = drawing.extents.tolerance;
  return !(difference > tolerance) && !(difference < -tolerance);
}

void prepareDrawing(DrawingStore&) {}
