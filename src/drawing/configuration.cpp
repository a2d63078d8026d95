// The material configuration file. (to be written)
#include "drawing/drawing.h"

int readConfigurationFile(DrawingStore&, const char*) { return 0; }
