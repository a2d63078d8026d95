// Keyword texts, height texts and group levels. (to be written)
#include "drawing/drawing.h"

int findKeywordText(DrawingStore&, const char*, bool) { return -1; }
Heights lookupHeights(DrawingStore& d, float, float) { float l = d.groups[d.current.group].level; return Heights{l, l, -1}; }
void computeGroupLevels(DrawingStore&) {}
bool containsShiftJIS(const char*) { return false; }
