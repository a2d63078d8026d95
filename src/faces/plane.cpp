// The face plane of the face prepared last, and the projection chosen from it.
#include "driver/run.h"

void computeFacePlane(Run& run, float x1, float y1, float z1, float x2, float y2, float z2,
                      float x3, float y3, float z3) {
  FacePlane& p = run.plane;
  p.a = f32((double(y2) - y1) * (double(z3) - z1) - (double(z2) - z1) * (double(y3) - y1));
  p.b = f32((double(z2) - z1) * (double(x3) - x1) - (double(x2) - x1) * (double(z3) - z1));
  p.c = f32((double(x2) - x1) * (double(y3) - y1) - (double(y2) - y1) * (double(x3) - x1));
  // d places the plane through the second point, from the stored a, b and c.
  p.d = f32(-(double(p.a) * x2 + double(p.b) * y2 + double(p.c) * z2));
}

int chooseProjection(const FacePlane& plane) {
  if (plane.c != 0.0f) return ProjectXY;
  if (plane.a == 0.0f) return ProjectXZ;
  return ProjectYZ;
}
