// Drawing extents, tolerance, ribbon width and centring. (to be written)
#include "drawing/drawing.h"

void prepareDrawing(DrawingStore&) {}
bool coordinatesEqual(const DrawingStore&, float a, float b) { return a == b; }
