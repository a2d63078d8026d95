// The slab index of the loop finder: bounds of the layer's lines in runs of
// table order, so that a seed plane looks only at the leaves that can hold
// lines of its slab, and takes those wholly inside it without the plain test.
#include <algorithm>
#include <cmath>
#include <limits>

#include "faces/faces.h"

namespace {

// Lines per leaf or node at each level of the slab index: 2 to this power.
constexpr int slabShift(int level) { return SlabLeafShift + level * SlabBranchShift; }
constexpr int slabSpan(int level) { return 1 << slabShift(level); }

void widen(SlabBounds& box, const SlabBounds& part) {
  for (int e = 0; e < 2; ++e)
    for (int i = 0; i < 3; ++i) {
      box.low[e][i] = std::min(box.low[e][i], part.low[e][i]);
      box.high[e][i] = std::max(box.high[e][i], part.high[e][i]);
    }
}

SlabBox boxOf(const SlabBounds& bounds) {
  SlabBox box;
  for (int e = 0; e < 2; ++e)
    for (int i = 0; i < 3; ++i) {
      double low = bounds.low[e][i], high = bounds.high[e][i];
      box.centre[e][i] = 0.5 * (low + high);
      box.half[e][i] = 0.5 * (high - low);
      box.reach[e][i] = std::max(fabs(low), fabs(high));
    }
  return box;
}

}  // namespace

// Bounds of every leaf and node over the layer's lines; a layer with a
// coordinate that is not finite is left to the plain test.
void indexSlabs(SlabIndex& slabs, const LayerLines& layer, const LineTable& lines) {
  slabs.built = false;
  const int count = layer.count;
  slabs.lineCount = count;
  for (int n = 0; n < count; ++n) {
    int k = layer.line[n];
    for (int end = 0; end < 2; ++end)
      if (!std::isfinite(endX(lines, k, end)) || !std::isfinite(endY(lines, k, end)) ||
          !std::isfinite(endZ(lines, k, end)))
        return;
  }
  const float huge = std::numeric_limits<float>::infinity();
  const SlabBounds empty = {{{huge, huge, huge}, {huge, huge, huge}},
                            {{-huge, -huge, -huge}, {-huge, -huge, -huge}}};
  for (int level = 0; level < SlabLevels; ++level) {
    int nodes = (count + slabSpan(level) - 1) / slabSpan(level);
    for (int i = 0; i < nodes; ++i) {
      SlabBounds& box = slabs.node[level][i];
      box = empty;
      if (level == 0) {
        for (int n = i * SlabLeafLines; n < std::min(count, (i + 1) * SlabLeafLines); ++n) {
          int k = layer.line[n];
          for (int end = 0; end < 2; ++end) {
            const float v[3] = {endX(lines, k, end), endY(lines, k, end), endZ(lines, k, end)};
            for (int c = 0; c < 3; ++c) {
              box.low[end][c] = std::min(box.low[end][c], v[c]);
              box.high[end][c] = std::max(box.high[end][c], v[c]);
            }
          }
        }
      } else {
        int below = (count + slabSpan(level - 1) - 1) / slabSpan(level - 1);
        for (int j = i * SlabBranching; j < std::min(below, (i + 1) * SlabBranching); ++j)
          widen(box, slabs.node[level - 1][j]);
      }
      slabs.box[level][i] = boxOf(box);
    }
  }
  slabs.built = true;
}

namespace {

// The plain test takes a point when (a x + b y + c z + d) / norm, computed in
// double, lies within t of 0. Over a box the exact numerator lies within the
// half spread of its value at the centre; the centre, the half widths and the
// plain test err by a few units in the last place of the largest term, far
// less than the margin, so a box judged wholly outside (inside) holds no
// point the plain test takes (rejects). End points first: the lines of a
// crowded layer often start at one point.
int slabSide(const SlabBox& box, const SlabQuery& q) {
  const double k[3] = {q.a, q.b, q.c};
  int side = SlabInside;
  for (int e = 1; e >= 0; --e) {
    double middle = q.d, spread = 0.0, size = fabs(q.d);
    for (int i = 0; i < 3; ++i) {
      middle += k[i] * box.centre[e][i];
      spread += q.size[i] * box.half[e][i];
      size += q.size[i] * box.reach[e][i];
    }
    double margin = 1e-12 * (size + fabs(q.reach)) + spread * 1e-15;
    double low = middle - spread - margin, high = middle + spread + margin;
    if (low > q.reach || high < -q.reach) return SlabOutside;
    if (!(low >= -q.reach && high <= q.reach)) side = SlabMixed;
  }
  return side;
}

}  // namespace

SlabQuery slabQuery(float a, float b, float c, float d, double norm, double t) {
  return {a, b, c, d, t * norm, {fabs(double(a)), fabs(double(b)), fabs(double(c))}};
}

int nextSlabLeaf(const SlabIndex& slabs, FaceBudget& budget, const SlabQuery& q, int n, int& end,
                 int& side) {
  ZAF_ASSERT(slabs.built);
  const int count = slabs.lineCount;
  while (n < count) {
    bool skipped = false;
    for (int level = SlabLevels - 1; level >= 0 && !skipped; --level) {
      int shift = slabShift(level);
      // A leaf is looked at from inside too; a higher node only from its start.
      if (level > 0 && (n & ((1 << shift) - 1)) != 0) continue;
      budget.spent += SlabTestUnits;
      side = slabSide(slabs.box[level][n >> shift], q);
      end = std::min(count, ((n >> shift) + 1) << shift);
      if (side == SlabOutside) {
        n = end;
        skipped = true;
      } else if (side == SlabInside || level == 0) {
        return n;
      }
    }
  }
  end = count;
  side = SlabOutside;
  return count;
}

bool slabHolds(FaceBudget& budget, const SlabQuery& q, const SlabBox& box) {
  budget.spent += SlabTestUnits;
  return slabSide(box, q) == SlabInside;
}

SlabBox slabBoxOf(const SlabBounds& bounds) { return boxOf(bounds); }

void widenByLeaf(const SlabIndex& slabs, SlabBounds& bounds, int n, bool first) {
  const SlabBounds& leaf = slabs.node[0][n / SlabLeafLines];
  if (first)
    bounds = leaf;
  else
    widen(bounds, leaf);
}
