// Shape nodes: a polygon as a double-sided face set, and spheres, cylinders
// and cones, each defined once in a hidden Switch and used under a Transform
// that scales, turns and places it.
#include <cmath>

#include "drawing/drawing.h"
#include "vrml/vrml.h"

namespace {

// A circle of radius -r is the circle of radius r, and a reader takes no
// negative radius, so the primitive's own radius is the magnitude. The scale
// factors keep the signed radius: a sphere, cylinder or cone mirrored across
// its axes is the same shape.
double radiusField(float rx) { return std::fabs(double(rx)); }

// The one use of the definition just written, which closes the TransformSeparator;
// a textured shape carries its texture transform in a texture Separator.
void writeShapeUse(VrmlWriter& w, const char* name, const ScenePrimitive& primitive) {
  bool textured = w.textured;
  if (textured) {
    writeSeparator(w, TextureStart);
    writeTextureTransform(w, primitive.repeatU, primitive.repeatV);
  }
  emitLine(w, "\t\tUSE %s ", name);
  emitLine(w, "\t\t}");
  if (textured) writeSeparator(w, TextureEnd);
  writeAnchor(w, false);
}

// Vertex indexes i of the polygon, in order or from the last, after a tab indent.
void writeIndexes(VrmlWriter& w, int first, int step, int n) {
  emit(w, "\t\t\t");
  for (int i = 0; i < n; ++i) emitIndex(w, first + step * i);  // "%d, "
}

}  // namespace

void writeFaceSet(VrmlWriter& w, const SceneFace& f) {
  int n = f.count;
  if (n < 1) return;
  writeAnchor(w, true);

  // Two copies of the polygon: the front face uses the first, the back face
  // the second in reverse order, so the face shows from both sides.
  emitLine(w, "\tCoordinate3 {");
  emitLine(w, "\t\tpoint [");
  for (int copy = 0; copy < 2; ++copy)
    for (int i = 0; i < n; ++i) emitPointLine(w, f.vertex[i]);  // "\t\t\t%f %f %f,"
  emitLine(w, "\t\t\t]");
  emitLine(w, "\t\t}");

  bool textured = w.textured;
  if (textured) {
    writeSeparator(w, TextureStart);
    writeTextureCoordinates(w, f);
    writeTextureTransform(w, f.repeatU, f.repeatV);
  }
  emitLine(w, "\tIndexedFaceSet {");
  emitLine(w, "\t\tcoordIndex [");
  writeIndexes(w, 0, 1, n);
  emitLine(w, "-1,");
  writeIndexes(w, 2 * n - 1, -1, n);
  emitLine(w, "-1 ");
  emitLine(w, "\t\t\t]");
  if (textured) {
    emitLine(w, "\t\ttextureCoordIndex [");
    writeIndexes(w, 0, 1, n);
    emitLine(w, "-1,");
    writeIndexes(w, n - 1, -1, n);
    emitLine(w, "-1 ");
    emitLine(w, "\t\t\t]");
  }
  emitLine(w, "\t\t} ");
  if (textured) writeSeparator(w, TextureEnd);
  writeAnchor(w, false);
}

void writePrimitive(VrmlWriter& w, const ScenePrimitive& p) {
  writeAnchor(w, true);
  const char* name = p.kind == SpherePrimitive ? "SPH0" : "CYL0";
  emitLine(w, "\tSwitch { DEF %s Separator {", name);
  writeShapeRotations(w, p);
  switch (p.kind) {
    case SpherePrimitive:
      emitLine(w, "\t\tSphere {");
      emitLine(w, "\t\t\tradius %f", radiusField(p.radius));
      emitLine(w, "\t\t} } }");
      break;
    case CylinderPrimitive:
    case ConePrimitive:
      if (p.kind == ConePrimitive) {
        emitLine(w, "\t\tCone {");
        emitLine(w, "\t\t\tparts ALL ");
        emitLine(w, "\t\t\tbottomRadius %f ", radiusField(p.radius));
      } else {
        emitLine(w, "\t\tCylinder {");
        emitLine(w, "\t\t\tparts ALL ");
        emitLine(w, "\t\t\tradius %f ", radiusField(p.radius));
      }
      emitLine(w, "\t\t\theight %f ", double(p.height));
      emitLine(w, "\t\t\t} } }");
      break;
  }
  writeTransformSeparator(w, VrmlTransform{{0.0f, 0.0f, 1.0f}, p.placement, p.centre, p.scale});
  writeShapeUse(w, name, p);
}

void writeTransformSeparator(VrmlWriter& w, const VrmlTransform& t) {
  emitLine(w, "\tTransformSeparator {");
  emitLine(w, "\t\tTransform {");
  emitLine(w, "\t\t\trotation\t%f %f %f %f", double(t.axis.x), double(t.axis.y), double(t.axis.z),
           double(t.angle));
  emitLine(w, "\t\t\ttranslation\t%f %f %f", double(t.translation.x), double(t.translation.y),
           double(t.translation.z));
  emitLine(w, "\t\t\tscaleFactor %f %f %f", double(t.scale.x), double(t.scale.y),
           double(t.scale.z));
  emitLine(w, "\t\t\t}");
}

void writeShapeRotations(VrmlWriter& w, const ScenePrimitive& p) {
  if (p.turn != 0.0f) emitLine(w, "\t\t\tRotation { rotation 0 0 1 %f }", double(p.turn));
  if (p.tilt != 0.0f) emitLine(w, "\t\t\tRotation { rotation 1 0 0 %f }", double(p.tilt));
  if (p.flipped) emitLine(w, "\t\t\tRotation { rotation 1 0 0 %f }", Pi);
}

void writeTextureCoordinates(VrmlWriter& w, const SceneFace& f) {
  emitLine(w, "\tTextureCoordinate2{");
  emitLine(w, "\t\tpoint [");
  for (int i = 0; i < f.count; ++i) emitLine(w, "\t\t\t%f %f,", double(f.u[i]), double(f.v[i]));
  emitLine(w, "\t\t\t]");
  emitLine(w, "\t\t}");
}

void writeTextureTransform(VrmlWriter& w, float repeatU, float repeatV) {
  emitLine(w, "\tTexture2Transform {");
  emitLine(w, "\t\tscaleFactor %f %f", double(repeatU), double(repeatV));
  emitLine(w, "\t\t}");
}
