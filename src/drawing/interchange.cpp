// Reading the interchange file into the drawing store. (to be written)
#include "drawing/drawing.h"

int readInterchangeFile(DrawingStore&, const char*) { return 0; }
