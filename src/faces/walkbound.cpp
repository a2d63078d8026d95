// Walks too short to raise the edge-count warning. Over a full registry that
// has said so, that warning is all a walk can still change, so the walks of a
// CandidateList need not be made when none of them can take more than
// MaxWalkSteps steps and still close.
//
// Within one walk the slots it may take do not change. Where its next step is
// decided by where it stands and where it came from alone, a walk that passes
// the same pair of places twice goes round for ever, so a walk that closes
// takes no more steps than there are such pairs, and one more for its first.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "faces/faces.h"

namespace {

// Two ways on whose directions are this far apart, at the least, keep their
// order whatever their points' last bits: it covers the walk's full turn,
// 6.283184, falling short of 2 pi by 1.3e-6, and the rounding of atan2.
constexpr double ArcMargin = 4e-6;
constexpr double FullTurn = 6.283185307179586;

bool isLayerLine(const LoopSearch& search, int k) {
  const LineTable& lines = search.drawing.lines;
  return lines.group[k] == search.at.group && lines.layer[k] == search.at.layer &&
         lines.lineType[k] == 1;
}

// Every endpoint lies below this, the y the search for the lowest vertex
// starts from, where the walks are sure to start at an endpoint.
float lowestStartY(const DrawingStore& d) {
  const float* hn = d.header.hn;
  return f32(double(hn[1] > hn[3] ? hn[1] : hn[3]) + 1e35);
}

// Places are the lines' end points themselves, where every endpoint met lies
// at exactly the point of the endpoint meeting it: the pairs are the lines'
// two ways between their end points, and lines lying on each other give the
// same pairs.
bool fewWaysBetweenPoints(LoopSearch& search, int filled) {
  LoopFinder& f = search.loops;
  const LineTable& lines = search.drawing.lines;
  const float startY = lowestStartY(search.drawing);
  int keys = 0;
  f.budget.spent += filled;
  for (int p = 0; p < filled; ++p) {
    int k = f.candidate[p];
    if (k < 0) continue;
    // Only lines of the layer's index have meeting lists.
    if (!isLayerLine(search, k)) return false;
    if (f.meetings.onlyItsPoint[2 * k] == 0 || f.meetings.onlyItsPoint[2 * k + 1] == 0)
      return false;
    if (!(lines.y1[k] < startY) || !(lines.y2[k] < startY)) return false;
    int a = f.meetings.pointOwner[2 * k], b = f.meetings.pointOwner[2 * k + 1];
    f.classes.shapeKey[keys++] = a < b ? a * EndpointRoom + b : b * EndpointRoom + a;
  }
  std::sort(f.classes.shapeKey, f.classes.shapeKey + keys);
  int shapes = static_cast<int>(std::unique(f.classes.shapeKey, f.classes.shapeKey + keys) -
                                f.classes.shapeKey);
  return 2 * shapes <= MaxWalkSteps;
}

// The two axes of the walks' projection.
void projected(int projection, float x, float y, float z, double& u, double& v) {
  u = projection == ProjectYZ ? y : x;
  v = projection == ProjectXY ? y : z;
}

// Numbers the classes of the lines' endpoints, with the bounds of their
// points in the projection, and lists the pairs of neighbouring classes the
// lines join; their count, or -1 where the lines are not bounded so.
int pairClasses(LoopSearch& search, const int16_t* line, int count, int projection, int& classes) {
  const DrawingStore& d = search.drawing;
  const LineTable& lines = d.lines;
  LoopFinder& f = search.loops;
  const float startY = lowestStartY(d);
  const int stamp = beginWalkClasses(f.classes);
  const int MostPairs = (MaxWalkSteps - 1) / 2;
  int pairs = 0;
  f.budget.spent += count;
  for (int n = 0; n < count; ++n) {
    int k = line[n];
    if (k < 0) continue;
    if (!isLayerLine(search, k)) return -1;
    int16_t at[2];
    for (int end = 0; end < 2; ++end) {
      int owner = f.meetings.owner[2 * k + end];
      if (f.meetings.closed[owner] == 0) return -1;
      float x = end == 0 ? lines.x1[k] : lines.x2[k];
      float y = end == 0 ? lines.y1[k] : lines.y2[k];
      float z = end == 0 ? lines.z1[k] : lines.z2[k];
      if (!(y < startY) || !std::isfinite(x) || !std::isfinite(z)) return -1;
      double u, v;
      projected(projection, x, y, z, u, v);
      if (f.classes.mark[owner] != stamp) {
        // Every class is in a pair, so there are at most twice as many.
        if (classes == 2 * MostPairs) return -1;
        f.classes.mark[owner] = stamp;
        f.classes.of[owner] = static_cast<int16_t>(classes);
        f.classes.low[classes][0] = f.classes.high[classes][0] = u;
        f.classes.low[classes][1] = f.classes.high[classes][1] = v;
        ++classes;
      }
      int c = f.classes.of[owner];
      f.classes.low[c][0] = std::min(f.classes.low[c][0], u);
      f.classes.high[c][0] = std::max(f.classes.high[c][0], u);
      f.classes.low[c][1] = std::min(f.classes.low[c][1], v);
      f.classes.high[c][1] = std::max(f.classes.high[c][1], v);
      at[end] = f.classes.of[owner];
    }
    // A line within one class goes nowhere that a direction could tell.
    if (at[0] == at[1]) return -1;
    int a = std::min(at[0], at[1]), b = std::max(at[0], at[1]);
    int m = pairs - 1;
    while (m >= 0 && (f.classes.pair[m][0] != a || f.classes.pair[m][1] != b)) --m;
    f.budget.spent += pairs - m;
    if (m >= 0) continue;
    if (pairs == MostPairs) return -1;
    f.classes.pair[pairs][0] = static_cast<int16_t>(a);
    f.classes.pair[pairs][1] = static_cast<int16_t>(b);
    ++pairs;
  }
  return pairs;
}

// The neighbours of each class, from the pairs.
void listClassNeighbours(WalkClasses& walkClasses, FaceBudget& budget, int classes, int pairs) {
  int16_t* start = walkClasses.neighbourStart;
  std::fill(start, start + classes + 1, 0);
  for (int n = 0; n < pairs; ++n) {
    ++start[walkClasses.pair[n][0] + 1];
    ++start[walkClasses.pair[n][1] + 1];
  }
  for (int c = 0; c < classes; ++c) start[c + 1] = static_cast<int16_t>(start[c + 1] + start[c]);
  for (int c = 0; c < classes; ++c) walkClasses.degree[c] = 0;
  for (int n = 0; n < pairs; ++n) {
    int a = walkClasses.pair[n][0], b = walkClasses.pair[n][1];
    walkClasses.neighbour[start[a] + walkClasses.degree[a]++] = static_cast<int16_t>(b);
    walkClasses.neighbour[start[b] + walkClasses.degree[b]++] = static_cast<int16_t>(a);
  }
  // Each neighbour's arc takes an atan2 and an asin, and its place in the sort.
  budget.spent += 16 * 2 * pairs;
}

// True when, seen from every class, the directions towards its neighbours
// stay apart by more than the spread of the classes' points.
bool classArcsApart(WalkClasses& walkClasses, int classes) {
  const int16_t* start = walkClasses.neighbourStart;
  WayArc* arc = walkClasses.arc;
  for (int c = 0; c < classes; ++c) {
    const int n = walkClasses.degree[c];
    for (int m = 0; m < n; ++m) {
      int g = walkClasses.neighbour[start[c] + m];
      double w[2], h[2];
      for (int i = 0; i < 2; ++i) {
        w[i] = (walkClasses.low[g][i] + walkClasses.high[g][i]) / 2 -
               (walkClasses.low[c][i] + walkClasses.high[c][i]) / 2;
        h[i] = (walkClasses.high[g][i] - walkClasses.low[g][i]) / 2 +
               (walkClasses.high[c][i] - walkClasses.low[c][i]) / 2;
      }
      double length = std::hypot(w[0], w[1]), spread = std::hypot(h[0], h[1]);
      // Boxes that overlap in the projection, or touch it, leave no direction.
      if (!(length > spread)) return false;
      arc[m] = {atan2(w[1], w[0]), asin(spread / length) * (1 + 1e-9) + 1e-12};
    }
    std::sort(arc, arc + n, [](const WayArc& x, const WayArc& y) { return x.centre < y.centre; });
    for (int m = 0; m < n; ++m) {
      const WayArc& next = arc[(m + 1) % n];
      double gap = next.centre - arc[m].centre + (m + 1 == n ? FullTurn : 0.0);
      if (!(gap > arc[m].reach + next.reach + ArcMargin)) return false;
    }
  }
  return true;
}

// Places are the classes of a closed meeting list: endpoints a little apart
// that all meet each other and nothing else, as the walk's tests see them
// (the start, the previous vertex and the ways on are then matched by class).
// The points of a class spread over a small box. Where, seen from every
// class, the directions towards its neighbouring classes stay apart by more
// than that spread, the way on from a class, having come from a neighbour,
// is towards the same class whichever points the walk stands on and came
// from: the first neighbour turning counterclockwise from the way back among
// those its slots lead to. The pairs are then pairs of neighbouring classes.
// The lines are layer line numbers, -1 for none; a walk over any of them,
// in the projection given, is bounded so.
bool fewWaysBetweenClasses(LoopSearch& search, const int16_t* line, int count, int projection) {
  int classes = 0;
  const int pairs = pairClasses(search, line, count, projection, classes);
  if (pairs < 0) return false;
  listClassNeighbours(search.loops.classes, search.loops.budget, classes, pairs);
  return classArcsApart(search.loops.classes, classes);
}

}  // namespace

bool walksStayShort(LoopSearch& search, int filled) {
  if (!search.loops.meetings.listed) return false;
  return fewWaysBetweenPoints(search, filled) ||
         fewWaysBetweenClasses(search, search.loops.candidate, filled,
                               chooseProjection(search.work.plane));
}

void beginLayerWalkBounds(LayerWalkBounds& bounds) { memset(bounds.known, 0, sizeof bounds.known); }

// Peeling a CandidateList leaves only lines of the layer's core, all of the
// first line's colour: where every walk over those lines is bounded, so is
// every walk of a seed plane, which is then not gathered either.
bool layerWalksStayShort(LoopSearch& search, int colour) {
  const LoopFinder& f = search.loops;
  if (!f.core.found) return false;
  const int projection = chooseProjection(search.work.plane);
  uint8_t& known = search.loops.layerWalks.known[colour & 0xFF][projection];
  if (known == 0) {
    const LineTable& lines = search.drawing.lines;
    // The core's lines of the colour, for this one judgement.
    int16_t line[LineRows];
    int count = 0;
    for (int n = 0; n < f.core.count; ++n) {
      int k = f.layer.line[f.core.position[n]];
      if (lines.colour[k] == colour) line[count++] = static_cast<int16_t>(k);
    }
    known = fewWaysBetweenClasses(search, line, count, projection) ? 1 : 2;
  }
  return known == 1;
}
