// Exact shortcuts of the loop finder: each skips only work whose outcome is
// known, so the faces, marks, warnings and bytes are those of the full search.
#include "faces/faces.h"

// Once the face registry is full and has said so, and the edge-count warning
// is raised, no walk can change anything that shows: every face offered is
// rejected (the registry keeps its count, and its warning is raised already),
// so no line is marked, no edge use count or face number changes and nothing
// is written; a walk can raise only warnings that are raised already. The
// face and its keys that a walk leaves behind are set afresh by every later
// producer before it hands a face on. What a seed pair still leaves is its
// face plane: the next face written without a plane of its own is mapped by
// it. With the plain scans forced, no shortcut is taken.
namespace {

bool registryIsFull(const DrawingStore& d) {
  return d.stats.registeredFaces == MaxRegisteredFaces && d.warnings.faceCount != 0;
}

// True when the CandidateList just gathered is the one the walks of the last
// seed pair went over, with the same projection, and no face has been
// registered since those walks began. The walks would then go the same way
// again and offer the same faces, which the registry rejects again (as equal
// to a registered face, with fewer than 3 vertices, or because it is full and
// has said so): they would mark no line and write nothing, and the edge-count
// warning they could raise is raised already. Otherwise the list is kept as
// the one walked last.
bool repeatsLastWalks(LoopSearch& search, int filled) {
  LoopFinder& f = search.loops;
  int projection = chooseProjection(search.work.plane);
  int registered = search.drawing.stats.registeredFaces;
  f.work += filled;
  if (f.walkedCount == filled && f.walkedProjection == projection &&
      f.walkedFaces == registered) {
    bool same = true;
    for (int p = 0; p < filled && same; ++p) same = f.walkedLine[p] == f.candidate[p];
    if (same) return true;
  }
  f.walkedCount = filled;
  f.walkedProjection = projection;
  f.walkedFaces = registered;
  for (int p = 0; p < filled; ++p) f.walkedLine[p] = f.candidate[p];
  return false;
}

}  // namespace

bool registryRejectsAll(const LoopSearch& search) {
  return !search.loops.forceScans && registryIsFull(search.drawing);
}

bool nothingLeftToFind(const LoopSearch& search) {
  return registryRejectsAll(search) && search.drawing.warnings.edgeCount != 0;
}

// Fewer than 3 lines make no walk.
bool walksCanBeSkipped(LoopSearch& search, int filled) {
  return !search.loops.forceScans && (filled < 3 || repeatsLastWalks(search, filled));
}
