// The layer frame. (to be written)
#include "driver/run.h"

int setupLayerFrame(Run&) { return 0; }
void frameTransform(const Run&, float&, float&, float&) {}
