// The loop finder. (to be written)
#include "driver/run.h"

void findLayerFaces(Run&) {}
