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
// it.
namespace {

// True when the CandidateList just gathered is one that the walks of one of
// the last seed pairs went over, with the same projection, and no face has
// been registered since those walks began. The walks would then go the same
// way again and offer the same faces, which the registry rejects again (as
// equal to a registered face, with fewer than 3 vertices, or because it is
// full and has said so): they would mark no line and write nothing, and the
// edge-count warning they could raise is raised already. Otherwise the list
// is kept as the one walked last.
bool repeatsEarlierWalks(RecentWalks& recent, FaceBudget& budget, const int16_t* candidate,
                         int filled, int projection, int registered) {
  budget.spent += filled + WalkedRoom;
  uint64_t hash = 1469598103934665603ull;
  for (int p = 0; p < filled; ++p)
    hash = (hash ^ static_cast<uint16_t>(candidate[p])) * 1099511628211ull;
  int n = 0;
  for (; n < WalkedRoom; ++n) {
    const RecentWalks::List& w = recent.list[recent.order[n]];
    if (w.count != filled || w.hash != hash || w.projection != projection) continue;
    bool same = true;
    for (int p = 0; p < filled && same; ++p) same = w.line[p] == candidate[p];
    if (same) break;
  }
  if (n < WalkedRoom && recent.list[recent.order[n]].faces == registered) return true;
  // Kept first, the others moving down; the one walked longest ago goes.
  if (n == WalkedRoom) n = WalkedRoom - 1;
  int entry = recent.order[n];
  for (; n > 0; --n) recent.order[n] = recent.order[n - 1];
  recent.order[0] = entry;
  RecentWalks::List& w = recent.list[entry];
  w.count = filled;
  w.projection = projection;
  w.faces = registered;
  w.hash = hash;
  for (int p = 0; p < filled; ++p) w.line[p] = candidate[p];
  return false;
}

// Peeling leaves only lines of the layer's core, so a list with fewer than 3
// of them is peeled to nothing.
bool holdsFewCoreLines(const LayerCore& core, FaceBudget& budget, const int16_t* candidate,
                       int filled) {
  if (!core.found) return false;
  int held = 0;
  int p = 0;
  for (; p < filled && held < 3; ++p)
    if (candidate[p] >= 0 && core.holds[candidate[p]] != 0) ++held;
  budget.spent += p;
  return held < 3;
}

}  // namespace

const char* shortcutName(Shortcut s) {
  static const char* const names[ShortcutKinds] = {
      "RegistryFull",     "NothingLeft",    "ShortLayerWalks", "FewCoreLinesAhead", "SameGathering",
      "FewCoreLines",     "RepeatedWalks",  "ShortWalks",      "OnePointAhead",     "TurnAsLast",
      "LowestFromGroups", "LowestAsBefore", "LinksFromOwners"};
  return names[s];
}

void beginRecentWalks(RecentWalks& recent) {
  for (int n = 0; n < WalkedRoom; ++n) {
    recent.list[n].count = -1;
    recent.order[n] = n;
  }
}

bool nothingLeftToFind(const LoopSearch& search) {
  return registryRejectsAll(search) && search.drawing.warnings.edgeCount != 0;
}

// Fewer than 3 lines, or fewer than 3 of the layer's core, make no walk.
// Over a full registry that has said so, only a walk of more than
// MaxWalkSteps steps would still show, by the edge-count warning.
bool walksCanBeSkipped(LoopSearch& search, int filled) {
  LoopFinder& f = search.loops;
  return filled < 3 ||
         (holdsFewCoreLines(f.core, f.budget, f.candidate, filled) &&
          tookShortcut(f, FewCoreLines)) ||
         (repeatsEarlierWalks(f.recent, f.budget, f.candidate, filled,
                              chooseProjection(search.work.plane),
                              search.drawing.stats.registeredFaces) &&
          tookShortcut(f, RepeatedWalks)) ||
         (registryRejectsAll(search) && walksStayShort(search, filled) &&
          tookShortcut(f, ShortWalks));
}
