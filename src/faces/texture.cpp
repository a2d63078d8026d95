// Texture coordinates of the face in the face buffer: the texture is spread
// once over the face in the projection chosen from its plane, and the face's
// real lengths along u and v give the texture repeat pair of its tiles.
#include <cmath>

#include "driver/run.h"

void computeTextureCoordinates(Run& run) {
  FaceBuffer& f = run.face;
  const FacePlane& p = run.plane;
  int n = f.count;
  if (n < 1) return;
  if (n > FaceVertexRoom) n = FaceVertexRoom;
  int projection = chooseProjection(p);

  float us[FaceVertexRoom], vs[FaceVertexRoom], ws[FaceVertexRoom];
  for (int i = 0; i < n; ++i) {
    if (projection == ProjectXY) {
      us[i] = f.x[i], vs[i] = f.y[i], ws[i] = f.z[i];
    } else if (projection == ProjectXZ) {
      us[i] = f.x[i], vs[i] = f.z[i], ws[i] = f.y[i];
    } else {
      us[i] = f.y[i], vs[i] = f.z[i], ws[i] = f.x[i];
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
  run.spans.u = pointDistance(minU, minV, minW, maxU, minV, w1);
  run.spans.v = pointDistance(minU, minV, minW, minU, maxV, w2);
}

void textureRepeat(const Run& run, float& a, float& b) {
  a = 1.0f;
  b = 1.0f;
  const Configuration& config = run.drawing.config;
  int r = run.writer.selectedRecord;
  if (r < 0 || r >= config.count) return;
  const ConfigRecord& record = config.record[r];
  if (record.tileWidth > 0.0f) a = f32(double(run.spans.u) / record.tileWidth);
  if (record.tileHeight > 0.0f) b = f32(double(run.spans.v) / record.tileHeight);
}

float pointDistance(float x1, float y1, float z1, float x2, float y2, float z2) {
  double dx = double(x2) - x1;
  double dy = double(y2) - y1;
  double dz = double(z2) - z1;
  return f32(sqrt(dx * dx + dy * dy + dz * dz));
}
