// The loop finder written to be read: every search a plain scan over the
// LineTable or the CandidateList, no index, no shortcut, nothing remembered.
// It is the twin that the fast loop finder is checked against.
#pragma once

#include "faces/faces.h"

// The layer pass over the current group and layer, as findLayerFaces does it;
// it shares with it only the face registry, the face output and the
// seed-line counter.
void findLayerFacesPlainly(LoopSearch& search);
