// The face plane of the face prepared last, and the projection chosen from it.
#include "faces/faces.h"

void computeFacePlane(FacePlane& p, const Point3& p1, const Point3& p2, const Point3& p3) {
  const float x1 = p1.x, y1 = p1.y, z1 = p1.z;
  const float x2 = p2.x, y2 = p2.y, z2 = p2.z;
  const float x3 = p3.x, y3 = p3.y, z3 = p3.z;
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
