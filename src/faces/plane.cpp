// Face plane and projection. (to be written)
#include "driver/run.h"

void computeFacePlane(Run&, float, float, float, float, float, float, float, float, float) {}
int chooseProjection(const FacePlane&) { return ProjectXY; }
