// Background, camera, ambient colour and lights. (to be written)
#include "driver/run.h"

void writeBackground(Run&) {}
void writeCamera(Run&) {}
void setAmbientColour(Run&) {}
void writeLight(Run&, float, float, float, float, float, float, float, float) {}
