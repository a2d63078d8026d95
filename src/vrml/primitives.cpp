// Face sets, spheres, cylinders and cones. (to be written)
#include "driver/run.h"

void writeFaceSet(Run&) {}
void writeSphere(Run&, float, float, float, float, float, float, float) {}
void writeCylinderOrCone(Run&, PrimitiveKind, float, float, float, float, float, float, float) {}
void writeTransformSeparator(Run&, float, float, float, float, float, float, float, float, float, float) {}
void writeShapeRotations(Run&, bool) {}
void writeTextureCoordinates(Run&) {}
