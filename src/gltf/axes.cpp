// From the scene's frame to glTF's: the drawing lies on the ground (glTF's
// x-z plane) and heights point up (+Y); and the small vector and rotation
// arithmetic the writer needs for lights, the camera and the shapes.
#include <cmath>

#include "gltf/gltf.h"

Vec3 gltfDirection(const GltfDocument& document, double x, double y, double z) {
  // Adding 0 makes a height of -0 (a 0 turned back with /L) the 0 of the run without /L.
  return Vec3{x, document.handedness * z + 0.0, -y};
}

Vec3 gltfPoint(const GltfDocument& document, const Point3& p) {
  return gltfDirection(document, double(p.x), double(p.y), double(p.z));
}

Vec3 cross(const Vec3& a, const Vec3& b) {
  return Vec3{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

double dot(const Vec3& a, const Vec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

double length(const Vec3& v) { return std::sqrt(dot(v, v)); }

Vec3 normalised(const Vec3& v) {
  double l = length(v);
  if (l == 0.0) return v;
  return Vec3{v.x / l, v.y / l, v.z / l};
}

Quaternion axisAngle(Vec3 axis, double angle) {
  axis = normalised(axis);
  double s = std::sin(angle / 2.0);
  return Quaternion{axis.x * s, axis.y * s, axis.z * s, std::cos(angle / 2.0)};
}

Quaternion multiply(const Quaternion& a, const Quaternion& b) {
  return Quaternion{
      a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
      a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
}

Vec3 rotate(const Quaternion& q, const Vec3& v) {
  Vec3 u{q.x, q.y, q.z};
  Vec3 t = cross(u, v);
  t = Vec3{2.0 * t.x, 2.0 * t.y, 2.0 * t.z};
  Vec3 c = cross(u, t);
  return Vec3{v.x + q.w * t.x + c.x, v.y + q.w * t.y + c.y, v.z + q.w * t.z + c.z};
}

namespace {

// The quaternion of a rotation matrix given by its three columns.
Quaternion fromColumns(const Vec3& c0, const Vec3& c1, const Vec3& c2) {
  double trace = c0.x + c1.y + c2.z;
  Quaternion q;
  if (trace > 0.0) {
    double s = 2.0 * std::sqrt(trace + 1.0);
    q = Quaternion{(c1.z - c2.y) / s, (c2.x - c0.z) / s, (c0.y - c1.x) / s, s / 4.0};
  } else if (c0.x > c1.y && c0.x > c2.z) {
    double s = 2.0 * std::sqrt(1.0 + c0.x - c1.y - c2.z);
    q = Quaternion{s / 4.0, (c1.x + c0.y) / s, (c2.x + c0.z) / s, (c1.z - c2.y) / s};
  } else if (c1.y > c2.z) {
    double s = 2.0 * std::sqrt(1.0 + c1.y - c0.x - c2.z);
    q = Quaternion{(c1.x + c0.y) / s, s / 4.0, (c2.y + c1.z) / s, (c2.x - c0.z) / s};
  } else {
    double s = 2.0 * std::sqrt(1.0 + c2.z - c0.x - c1.y);
    q = Quaternion{(c2.x + c0.z) / s, (c2.y + c1.z) / s, s / 4.0, (c0.y - c1.x) / s};
  }
  double l = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
  return Quaternion{q.x / l, q.y / l, q.z / l, q.w / l};
}

}  // namespace

Quaternion lookRotation(Vec3 forward, Vec3 up) {
  forward = normalised(forward);
  if (length(forward) == 0.0) return Quaternion{0, 0, 0, 1};
  Vec3 right = cross(forward, up);
  // Looking straight along up: any right angle to forward will do.
  if (length(right) < 1e-9 * length(up) || length(up) == 0.0) {
    right = cross(forward, Vec3{0, 0, -1});
    if (length(right) < 1e-9) right = cross(forward, Vec3{1, 0, 0});
  }
  right = normalised(right);
  Vec3 trueUp = cross(right, forward);
  Vec3 back{-forward.x, -forward.y, -forward.z};
  return fromColumns(right, trueUp, back);
}
