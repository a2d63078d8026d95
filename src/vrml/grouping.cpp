// Group Separators, SpinGroups and WWWAnchors. (to be written)
#include "driver/run.h"

void writeSeparator(Run&, SeparatorKind) {}
void writeSpinGroup(Run&, bool) {}
void writeAnchor(Run&, bool) {}
