// Walls from lines and appending lines. (to be written)
#include "driver/run.h"

void appendLine(Run&, int, int, float, float, float, float, float, float) {}
void buildWalls(Run&) {}
