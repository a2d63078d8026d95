// Line sets, line ribbons and texts. (to be written)
#include "driver/run.h"

bool isLineOfLayer(const Run&, int) { return false; }
void writeLineSet(Run&) {}
void writeLineRibbons(Run&) {}
bool isPrintableText(const Run&, int) { return false; }
void writeTexts(Run&) {}
