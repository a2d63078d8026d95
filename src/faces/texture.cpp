// Texture coordinates of the face in the face buffer: the texture is spread
// once over the face in the projection chosen from its plane, and the face's
// real lengths along u and v give the texture repeat pair of its tiles.
#include <cmath>

#include "faces/faces.h"

void computeTextureCoordinates(SceneFace& f, const FacePlane& p, float& spanU, float& spanV) {
  int n = f.count;
  if (n < 1) return;
  if (n > FaceVertexRoom) n = FaceVertexRoom;
  int projection = chooseProjection(p);
  f.vAlongHeight = projection != ProjectXY;

  float us[FaceVertexRoom], vs[FaceVertexRoom], ws[FaceVertexRoom];
  for (int i = 0; i < n; ++i) {
    if (projection == ProjectXY) {
      us[i] = f.vertex[i].x, vs[i] = f.vertex[i].y, ws[i] = f.vertex[i].z;
    } else if (projection == ProjectXZ) {
      us[i] = f.vertex[i].x, vs[i] = f.vertex[i].z, ws[i] = f.vertex[i].y;
    } else {
      us[i] = f.vertex[i].y, vs[i] = f.vertex[i].z, ws[i] = f.vertex[i].x;
    }
  }

  // A sloped face is turned about the vertical so that its lines of equal
  // height run along u; the slope then shows in v.
  if (projection == ProjectXY && p.b != 0.0f) {
    double q0 = double(p.d) / p.b;
    double q100 = (double(p.d) + 100.0 * p.a) / p.b;
    float theta = f32(-atan2(q0 - q100, 100.0));
    double s = sin(double(theta));
    double c = cos(double(theta));
    for (int i = 0; i < n; ++i) {
      double u0 = us[i], v0 = vs[i];
      us[i] = f32(c * u0 - s * v0);
      vs[i] = f32(s * u0 + c * v0);
    }
  }

  float minU = us[0], maxU = us[0], minV = vs[0], maxV = vs[0], minW = ws[0], maxW = ws[0];
  for (int i = 1; i < n; ++i) {
    if (us[i] < minU) minU = us[i];
    if (us[i] > maxU) maxU = us[i];
    if (vs[i] < minV) minV = vs[i];
    if (vs[i] > maxV) maxV = vs[i];
    if (ws[i] < minW) minW = ws[i];
    if (ws[i] > maxW) maxW = ws[i];
  }
  float uRange = f32(double(maxU) - minU);
  if (uRange == 0.0f) uRange = 1.0f;
  float vRange = f32(double(maxV) - minV);
  if (vRange == 0.0f) vRange = 1.0f;
  for (int i = 0; i < n; ++i) {
    f.u[i] = f32((double(us[i]) - minU) / uRange);
    f.v[i] = f32((double(vs[i]) - minV) / vRange);
  }

  // Corners along u and along v; for a wall seen in yz the u corner lies at
  // the other end in x, so that the span is the wall's length in plan.
  float w1 = projection == ProjectYZ ? maxW : minW;
  float w2 = projection == ProjectYZ ? minW : maxW;
  spanU = pointDistance(minU, minV, minW, maxU, minV, w1);
  spanV = pointDistance(minU, minV, minW, minU, maxV, w2);
}
