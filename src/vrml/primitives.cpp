// Shape nodes: the polygon of the face buffer as a double-sided face set, and
// spheres, cylinders and cones, each defined once in a hidden Switch and used
// under a Transform that scales, turns and places it.
#include <cmath>

#include "driver/run.h"

namespace {

// A circle of radius -r is the circle of radius r, and a reader takes no
// negative radius, so the primitive's own radius is the magnitude. The scale
// factors keep the signed radius: a sphere, cylinder or cone mirrored across
// its axes is the same shape.
double radiusField(float rx) { return std::fabs(double(rx)); }

// A length in radii of the shape; a shape without radius gets 0.
float perRadius(double length, float rx) { return rx == 0.0f ? 0.0f : f32(length / rx); }

// The texture of a sphere, cylinder or cone is repeated over its girth and its height.
void setShapeSpans(Run& run, float rx, float h) {
  run.spans.u = f32(2.0 * 3.141592 * rx);
  run.spans.v = h;
}

// The one use of the definition just written, which closes the TransformSeparator;
// a textured shape carries its texture transform in a texture Separator.
void writeShapeUse(Run& run, const char* useFormat, float rx, float h) {
  const char* le = run.drawing.settings.lineEnd;
  bool textured = run.writer.texture;
  if (textured) {
    writeSeparator(run, TextureStart);
    setShapeSpans(run, rx, h);
    writeTextureTransform(run);
  }
  emit(run, useFormat, le, le);
  if (textured) writeSeparator(run, TextureEnd);
  writeAnchor(run, false);
}

}  // namespace

void writeFaceSet(Run& run) {
  const FaceBuffer& f = run.face;
  const char* le = run.drawing.settings.lineEnd;
  int n = f.count;
  if (n < 1) return;
  computeTextureCoordinates(run);
  selectMaterial(run);
  writeAnchor(run, true);

  // Two copies of the polygon: the front face uses the first, the back face
  // the second in reverse order, so the face shows from both sides.
  emit(run, "\tCoordinate3 {%s\t\tpoint [%s", le, le);
  for (int copy = 0; copy < 2; ++copy)
    for (int i = 0; i < n; ++i)
      emit(run, "\t\t\t%f %f %f,%s", double(f.x[i]), double(f.y[i]), double(f.z[i]), le);
  emit(run, "\t\t\t]%s\t\t}%s", le, le);

  bool textured = run.writer.texture;
  if (textured) {
    writeSeparator(run, TextureStart);
    writeTextureCoordinates(run);
    writeTextureTransform(run);
  }
  emit(run, "\tIndexedFaceSet {%s\t\tcoordIndex [%s", le, le);
  emit(run, "\t\t\t");
  for (int i = 0; i < n; ++i) emit(run, "%d, ", i);
  emit(run, "-1,%s", le);
  emit(run, "\t\t\t");
  for (int i = 0; i < n; ++i) emit(run, "%d, ", 2 * n - 1 - i);
  emit(run, "-1 %s", le);
  emit(run, "\t\t\t]%s", le);
  if (textured) {
    emit(run, "\t\ttextureCoordIndex [%s", le);
    emit(run, "\t\t\t");
    for (int i = 0; i < n; ++i) emit(run, "%d, ", i);
    emit(run, "-1,%s", le);
    emit(run, "\t\t\t");
    for (int i = 0; i < n; ++i) emit(run, "%d, ", n - 1 - i);
    emit(run, "-1 %s", le);
    emit(run, "\t\t\t]%s", le);
  }
  emit(run, "\t\t} %s", le);
  if (textured) writeSeparator(run, TextureEnd);
  writeAnchor(run, false);
}

void writeSphere(Run& run, float rx, float ry, float z1, float z2, float cx, float cy, float cz) {
  const char* le = run.drawing.settings.lineEnd;
  selectMaterial(run);
  float h = z2 >= z1 ? f32(double(z2) - z1) : f32(double(z1) - z2);
  writeAnchor(run, true);
  emit(run, "\tSwitch { DEF SPH0 Separator {%s", le);
  writeShapeRotations(run, false);
  emit(run, "\t\tSphere {%s\t\t\tradius %f%s\t\t} } }%s", le, radiusField(rx), le, le);
  writeTransformSeparator(run, 0.0f, 0.0f, 1.0f, run.angles.placement, cx, cy, cz, 1.0f,
                          perRadius(ry, rx), perRadius(double(h) / 2.0, rx));
  writeShapeUse(run, "\t\tUSE SPH0 %s\t\t}%s", rx, h);
}

void writeCylinderOrCone(Run& run, PrimitiveKind kind, float rx, float ry, float z1, float z2,
                         float cx, float cy, float cz) {
  const char* le = run.drawing.settings.lineEnd;
  selectMaterial(run);
  // A shape standing downwards is turned upside down in its definition.
  bool flip = z2 < z1;
  float h = flip ? f32(double(z1) - z2) : f32(double(z2) - z1);
  writeAnchor(run, true);
  emit(run, "\tSwitch { DEF CYL0 Separator {%s", le);
  writeShapeRotations(run, flip);
  if (kind == ConePrimitive) {
    emit(run, "\t\tCone {%s\t\t\tparts ALL %s", le, le);
    emit(run, "\t\t\tbottomRadius %f %s", radiusField(rx), le);
  } else {
    emit(run, "\t\tCylinder {%s\t\t\tparts ALL %s", le, le);
    emit(run, "\t\t\tradius %f %s", radiusField(rx), le);
  }
  emit(run, "\t\t\theight %f %s\t\t\t} } }%s", double(h), le, le);
  writeTransformSeparator(run, 0.0f, 0.0f, 1.0f, run.angles.placement, cx, cy, cz, 1.0f,
                          perRadius(ry, rx), 1.0f);
  writeShapeUse(run, "\t\tUSE CYL0 %s\t\t}%s", rx, h);
}

void writeTransformSeparator(Run& run, float ax, float ay, float az, float angle, float tx,
                             float ty, float tz, float sx, float sy, float sz) {
  const char* le = run.drawing.settings.lineEnd;
  emit(run, "\tTransformSeparator {%s", le);
  emit(run, "\t\tTransform {%s", le);
  emit(run, "\t\t\trotation\t%f %f %f %f%s", double(ax), double(ay), double(az), double(angle), le);
  emit(run, "\t\t\ttranslation\t%f %f %f%s", double(tx), double(ty), double(tz), le);
  emit(run, "\t\t\tscaleFactor %f %f %f%s", double(sx), double(sy), double(sz), le);
  emit(run, "\t\t\t}%s", le);
}

void writeShapeRotations(Run& run, bool flip) {
  const char* le = run.drawing.settings.lineEnd;
  if (run.angles.turn != 0.0f)
    emit(run, "\t\t\tRotation { rotation 0 0 1 %f }%s", double(run.angles.turn), le);
  if (run.angles.tilt != 0.0f)
    emit(run, "\t\t\tRotation { rotation 1 0 0 %f }%s", double(run.angles.tilt), le);
  if (flip) emit(run, "\t\t\tRotation { rotation 1 0 0 %f }%s", 3.141592, le);
}

void writeTextureCoordinates(Run& run) {
  const FaceBuffer& f = run.face;
  const char* le = run.drawing.settings.lineEnd;
  emit(run, "\tTextureCoordinate2{%s", le);
  emit(run, "\t\tpoint [%s", le);
  for (int i = 0; i < f.count; ++i) emit(run, "\t\t\t%f %f,%s", double(f.u[i]), double(f.v[i]), le);
  emit(run, "\t\t\t]%s\t\t}%s", le, le);
}
