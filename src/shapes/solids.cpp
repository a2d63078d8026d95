// Faceted solids. (to be written)
#include "driver/run.h"

void buildSolid(Run&, const CircleRecord&, float, float, float, float, float, float, float, float, float, float, float, float, float) {}
void ellipsePoint(const Run&, float, float, float, float, float, float&, float&) {}
