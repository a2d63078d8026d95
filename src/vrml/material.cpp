// Materials and textures. (to be written)
#include "driver/run.h"

Material lookupMaterial(Run&, char*) { return Material{0, 0, 1, 0.75f, 0, -1}; }
void writeMaterial(Run&, const char*, const Material&) {}
bool selectMaterial(Run&) { return false; }
void writeTextureTransform(Run&) {}
