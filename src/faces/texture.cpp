// Texture coordinates. (to be written)
#include "driver/run.h"

void computeTextureCoordinates(Run&) {}
void textureRepeat(const Run&, float& a, float& b) { a = b = 1.0f; }
float pointDistance(float, float, float, float, float, float) { return 0.0f; }
