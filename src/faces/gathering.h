// Gathering the lines of a seed plane through the loop finder's indexes: the
// lines of the layer after the first line, in line order, as the plain scan
// over the LineTable would offer them, less lines that can never be taken.
// Each line offered goes to the caller's rule, which decides.
#pragma once

#include "faces/faces.h"

// The seed plane's slab: a*x + b*y + c*z + d within t of 0, over the normal's length.
struct PlaneSlab {
  float a, b, c, d;
  double norm, t;
  bool holdsPoints;  // false for a plane that no point can lie in
};

// True when the seed plane would gather again what the seed plane before
// gathered, from first line lastFirst: the same first line, no second line
// of a face, the lines all in leaves wholly inside that slab and its leaves
// wholly inside this one, the same projection and no face registered since.
inline bool repeatsLastGathering(const LastGathering& last, FaceBudget& budget, const SlabQuery& q,
                                 int lastFirst, int first, int secondFace, int projection,
                                 int registered) {
  return lastFirst == first && last.inside && secondFace == -1 && last.faces == registered &&
         last.projection == projection && slabHolds(budget, q, last.box);
}

// Gathers the lines from layer position lo on through the slab index, which
// leaves out leaves wholly outside the slab and takes the plane test as passed
// in leaves wholly inside it. Returns true, gathering nothing, when the list
// would be the last one gathered (from the same first line, whose lines all
// lay in leaves wholly inside its slab, and inside this one), with the same
// projection and no face registered since: the list then ends as the last one
// did, with fewer than 3 lines or with walks that repeat the last walks.
template <typename Consider>
bool gatherThroughSlabs(LoopSearch& search, int first, int secondFace, int lo, int& filled,
                        int lastFirst, const SlabQuery& q, Consider& consider) {
  LoopFinder& f = search.loops;
  LastGathering& last = f.gathered;
  const int count = f.layer.count;
  int projection = chooseProjection(search.work.plane);
  int registered = search.drawing.stats.registeredFaces;
  if (repeatsLastGathering(last, f.budget, q, lastFirst, first, secondFace, projection,
                           registered)) {
    last.first = first;
    return tookShortcut(f, SameGathering);
  }
  int n = lo, expected = lo;
  bool inside = true;
  while (filled < MaxCandidates) {
    int end = count, side = SlabOutside;
    n = nextSlabLeaf(f.slabs, f.budget, q, n, end, side);
    if (n >= count) break;
    inside = inside && n == expected && side == SlabInside;
    int from = n;
    for (; n < end && filled < MaxCandidates; ++n) consider(f.layer.line[n], side == SlabInside);
    f.budget.spent += n - from;
    if (inside)
      for (int leaf = from; leaf < n; leaf = (leaf / SlabLeafLines + 1) * SlabLeafLines)
        widenByLeaf(f.slabs, last.bounds, leaf, leaf == lo);
    expected = n;
  }
  // Lines left out as wholly outside at the end were not taken either.
  if (filled < MaxCandidates && expected != count) inside = false;
  last.first = first;
  last.inside = inside && secondFace == -1;
  // The seed pairs after it test their slab against these bounds.
  if (last.inside) last.box = slabBoxOf(last.bounds);
  last.faces = registered;
  last.projection = projection;
  return false;
}

// Offers the later lines to consider(k, inside), inside being true when the
// slab index found the line's leaf wholly inside the slab, until the list is
// full. Returns true, gathering nothing, when the list would repeat the last
// one gathered (see gatherThroughSlabs), the list whose first line was
// lastFirst.
template <typename Consider>
bool gatherPlaneLines(LoopSearch& search, int first, int secondFace, int layer, const PlaneSlab& s,
                      int lastFirst, int& filled, Consider& consider) {
  const DrawingStore& ds = search.drawing;
  const LineTable& lines = ds.lines;
  LoopFinder& f = search.loops;
  const LayerLines& layerLines = f.layer;
  // Once the list is full every further line would be dropped, so the scan ends there.
  if (!s.holdsPoints) {
    // No further line can be taken.
  } else if (layer == search.at.layer) {
    int lo = 0, hi = layerLines.count;
    while (lo < hi) {
      int mid = (lo + hi) / 2;
      if (layerLines.line[mid] <= first)
        lo = mid + 1;
      else
        hi = mid;
    }
    if (f.slabs.built) {
      if (gatherThroughSlabs(search, first, secondFace, lo, filled, lastFirst,
                             slabQuery(s.a, s.b, s.c, s.d, s.norm, s.t), consider))
        return true;
    } else {
      int n = lo;
      for (; n < layerLines.count && filled < MaxCandidates; ++n) consider(layerLines.line[n]);
      f.budget.spent += n - lo + 1;
    }
  } else {
    int k = first + 1;
    for (; k < lines.count && filled < MaxCandidates; ++k) consider(k);
    f.budget.spent += k - first;
  }
  return false;
}

// True when fewer than 3 lines of the layer's core can be taken into the list
// of the seed plane: peeling would then leave nothing to walk. Looked at only
// where the core is small; takes(k, false) is the plain rule for line k.
template <typename Takes>
bool coreHoldsTooFew(const LayerCore& core, const LayerLines& layer, FaceBudget& budget, int first,
                     Takes& takes) {
  if (!core.found || core.count > SmallCore) return false;
  int held = core.holds[first];
  int n = 0;
  for (; n < core.count && held < 3; ++n) {
    int k = layer.line[core.position[n]];
    if (k > first && takes(k, false)) ++held;
  }
  budget.spent += n + 1;
  return held < 3;
}
