// The face registry. (to be written)
#include "driver/run.h"

int registerFace(Run&, int) { return 0; }
