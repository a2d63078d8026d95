// Circle shapes. (to be written)
#include "driver/run.h"

void buildCircleShapes(Run&) {}
