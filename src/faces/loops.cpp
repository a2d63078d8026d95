// The loop finder: closed outlines of solid lines in one plane become polygon
// faces. It seeds a plane from two lines that meet, gathers the plane's lines,
// peels off loose ends and walks around what is left, outermost edges first.
#include <cmath>
#include <cstring>

#include "faces/faces.h"
#include "faces/gathering.h"

namespace {

using Vertex = Point3;

Vertex startOf(const LineTable& lines, int k) { return {lines.x1[k], lines.y1[k], lines.z1[k]}; }
Vertex endOf(const LineTable& lines, int k) { return {lines.x2[k], lines.y2[k], lines.z2[k]}; }

bool sameVertex(const LoopSearch& search, const Vertex& p, const Vertex& q) {
  const DrawingStore& d = search.drawing;
  return coordinatesEqual(d, p.x, q.x) && coordinatesEqual(d, p.y, q.y) &&
         coordinatesEqual(d, p.z, q.z);
}

// One seed pair: first line i and second line j. Lines that meet at an
// endpoint and are not collinear span the seed plane.
void trySeedPair(LoopSearch& search, int i, int j) {
  DrawingStore& d = search.drawing;
  const LineTable& lines = d.lines;
  LoopFinder& f = search.loops;
  // The last line is never a second line.
  ZAF_ASSERT(i >= 0 && i < j && j <= lines.count - 2);
  if (lines.faceNumber[i] != -1 && lines.faceNumber[j] == lines.faceNumber[i]) return;
  if (lines.group[j] != search.at.group || lines.layer[j] != lines.layer[i] ||
      lines.colour[j] != lines.colour[i] || lines.lineType[j] != 1)
    return;
  Vertex p1 = startOf(lines, i), p2 = endOf(lines, i), p3;
  // Which of j's endpoints meet i's, as the search for second lines found them.
  const bool known = f.seconds.endsKnown;
  if (known
          ? (f.seconds.ends[j] & 1) != 0
          : startMatches(search, j, p1.x, p1.y, p1.z) || startMatches(search, j, p2.x, p2.y, p2.z))
    p3 = endOf(lines, j);
  else if (known
               ? (f.seconds.ends[j] & 2) != 0
               : endMatches(search, j, p1.x, p1.y, p1.z) || endMatches(search, j, p2.x, p2.y, p2.z))
    p3 = startOf(lines, j);
  else
    return;
  // n = (P2 - P1) x (P3 - P1); all of it within the tolerance of 0 means collinear.
  float nx = f32((double(p2.y) - p1.y) * (double(p3.z) - p1.z) -
                 (double(p2.z) - p1.z) * (double(p3.y) - p1.y));
  float ny = f32((double(p2.z) - p1.z) * (double(p3.x) - p1.x) -
                 (double(p2.x) - p1.x) * (double(p3.z) - p1.z));
  float nz = f32((double(p2.x) - p1.x) * (double(p3.y) - p1.y) -
                 (double(p2.y) - p1.y) * (double(p3.x) - p1.x));
  if (coordinatesEqual(d, nx, 0.0f) && coordinatesEqual(d, ny, 0.0f) &&
      coordinatesEqual(d, nz, 0.0f))
    return;
  computeFacePlane(search.work.plane, p3, p1, p2);
  if (nothingLeftToFind(search) && tookShortcut(f, NothingLeft)) return;
  const FacePlane plane = search.work.plane;
  collectPlaneLines(search, i, j, lines.layer[i], lines.colour[i], plane.a, plane.b, plane.c,
                    plane.d);
}

// Marks the lines of a closed walk; only an accepted face is written and counted.
int closeWalk(LoopSearch& search, int steps, int taken, int colour) {
  DrawingStore& d = search.drawing;
  LoopFinder& f = search.loops;
  // A full registry that has said so rejects every face, and asking it again
  // changes nothing that shows.
  const bool full = registryRejectsAll(search) && tookShortcut(f, RegistryFull);
  bool accepted = !full && registerFace(d, search.work, steps);
  if (taken > MaxWalkSteps) d.warnings.edgeCount = 1;
  for (int e = 1; e <= steps; ++e) {
    int slot = f.walk.edgeList[e];
    if (slot < 0) continue;
    int line = f.candidate[slot];
    // A line walked twice (a bridge, or a step back) is marked once.
    if (line < 0) continue;
    if (accepted) {
      raiseEdgeUse(d.lines, line);
      d.lines.faceNumber[line] = static_cast<int16_t>(d.stats.registeredFaces - 1);
    }
    dropSlot(f, slot);
  }
  if (accepted) emitFace(search.work, d, search.scene, search.at, colour);
  return accepted ? 1 : 0;
}

// The plain test of a seed plane's slab: a point within t of the plane.
struct SlabTest {
  float a, b, c, d;
  double norm, t, reach;
  bool compareFirst;
  bool holdsPoints;
};

SlabTest slabTestOf(float a, float b, float c, float d, double t) {
  double norm = sqrt(double(a) * a + double(b) * b + double(c) * c);
  // A plane whose normal is not finite or has no length, or whose d is not
  // finite, holds no point: every distance below is then NaN or infinite.
  bool holdsPoints = std::isfinite(norm) && norm > 0.0 && std::isfinite(double(d));
  // Far from the slab's edges the distance need not be divided out: the
  // numerator against t times the norm, with a margin far above their
  // rounding, decides as the division does.
  const double reach = t * norm;
  const bool compareFirst = std::isfinite(reach) && reach > 1e-200;
  return {a, b, c, d, norm, t, reach, compareFirst, holdsPoints};
}

inline bool inSlabOf(const SlabTest& s, float x, float y, float z) {
  double numerator = double(s.a) * x + double(s.b) * y + double(s.c) * z + s.d;
  if (s.compareFirst) {
    double size = fabs(numerator);
    if (size > s.reach * (1.0 + 1e-12)) return false;
    if (size < s.reach * (1.0 - 1e-12)) return true;
  }
  double distance = numerator / s.norm;
  return distance >= -s.t && distance <= s.t;
}

// Peels the loose ends off the CandidateList just gathered and walks
// around what is left, lowest vertex first, until fewer than 3 slots remain.
void walkCandidateList(LoopSearch& search, int filled) {
  linkCandidates(search, filled);
  int active = filled;
  while (active >= 3) {
    pruneOpenEnds(search, active, filled);
    if (active < 3) break;
    const float* hn = search.drawing.header.hn;
    float x = f32(double(hn[2]) + 1e35);
    float y = f32(double(hn[1] > hn[3] ? hn[1] : hn[3]) + 1e35);
    float z = 0.0f;
    findLowestVertex(search, filled, x, y, z);
    traceFace(search, active, filled, x, y, z);
  }
}

}  // namespace

bool startMatches(const LoopSearch& search, int k, float x, float y, float z) {
  return sameVertex(search, startOf(search.drawing.lines, k), {x, y, z});
}

bool endMatches(const LoopSearch& search, int k, float x, float y, float z) {
  return sameVertex(search, endOf(search.drawing.lines, k), {x, y, z});
}

double directionAngle(int projection, float fromX, float fromY, float fromZ, float toX, float toY,
                      float toZ) {
  double dx = double(toX) - fromX, dy = double(toY) - fromY, dz = double(toZ) - fromZ;
  double u = dx, v = dy;
  if (projection == ProjectXZ) v = dz;
  if (projection == ProjectYZ) {
    u = dy;
    v = dz;
  }
  if (u == 0.0 && v == 0.0) return 0.0;
  return atan2(v, u);
}

void findLayerFaces(LoopSearch& search) {
  DrawingStore& d = search.drawing;
  LoopFinder& f = search.loops;
  int count = d.lines.count;
  if (count < 3) return;
  for (int k = 0; k < LineRows; ++k) d.lines.faceNumber[k] = -1;
  beginLayerSearch(search);
  bool searching = true;
  for (int n = 0; n < f.layer.count && searching; ++n) {
    int i = f.layer.line[n];
    // The last two lines are never first lines.
    if (i > count - 3) break;
    ++f.seedLineCounter;
    reportProgress(search.scene, f32(100.0 * f.seedLineCounter / count));
    int seconds = findSecondLines(f.seconds, f.endpoints, f.meetings, f.budget, d, i);
    for (int s = 0; s < seconds && searching; ++s) {
      // A layer crowded with lines that meet at a few points costs the pair
      // search far more than any drawing needs; past the budget the run goes
      // on without further faces and says so.
      searching = f.budget.spent < f.budget.limit;
      f.budget.spent += SeedPairUnits;
      if (searching)
        trySeedPair(search, i, f.seconds.line[s]);
      else
        d.warnings.faceSearch = 1;
    }
  }
}

void collectPlaneLines(LoopSearch& search, int first, int second, int layer, int colour, float a,
                       float b, float c, float d) {
  DrawingStore& ds = search.drawing;
  const LineTable& lines = ds.lines;
  LoopFinder& f = search.loops;
  ZAF_ASSERT(first >= 0 && first < second && second < lines.count);
  // Whatever this seed plane gathers, the next one takes it for the last one.
  const int lastFirst = forgetLastGathering(f.gathered);
  if (layer == search.at.layer && registryRejectsAll(search) &&
      layerWalksStayShort(search, colour) && tookShortcut(f, ShortLayerWalks))
    return;
  const SlabTest test = slabTestOf(a, b, c, d, f32(double(ds.settings.scaleFactor) * 0.5));
  auto inSlab = [&](float x, float y, float z) { return inSlabOf(test, x, y, z); };
  int filled = 1;
  int firstFace = lines.faceNumber[first], secondFace = lines.faceNumber[second];
  // inside: the slab index found the line's leaf wholly inside the slab.
  // The lines of the layer being searched come from its own list, which
  // holds only solid lines of its group and layer.
  const bool fromLayerLines = layer == search.at.layer;
  auto takes = [&](int k, bool inside) {
    if (!fromLayerLines &&
        (lines.group[k] != search.at.group || lines.layer[k] != layer || lines.lineType[k] != 1))
      return false;
    if (lines.colour[k] != colour) return false;
    int face = lines.faceNumber[k];
    if (face != -1 && face == firstFace) return false;
    if (face != -1 && face == secondFace && k != second) return false;
    return inside || (inSlab(lines.x1[k], lines.y1[k], lines.z1[k]) &&
                      inSlab(lines.x2[k], lines.y2[k], lines.z2[k]));
  };
  auto consider = [&](int k, bool inside = false) {
    if (takes(k, inside)) f.candidate[filled++] = static_cast<int16_t>(k);
  };
  if (layer == search.at.layer && coreHoldsTooFew(f.core, f.layer, f.budget, first, takes) &&
      tookShortcut(f, FewCoreLinesAhead))
    return;
  for (int16_t& slot : f.candidate) slot = -1;
  f.candidate[0] = static_cast<int16_t>(first);
  // The lines of the plane in line order; the indexes leave out only lines
  // that cannot be taken.
  const PlaneSlab slab{a, b, c, d, test.norm, test.t, test.holdsPoints};
  if (gatherPlaneLines(search, first, secondFace, layer, slab, lastFirst, filled, consider)) return;

  // Fewer than 3 lines make no walk.
  if (walksCanBeSkipped(search, filled)) return;
  walkCandidateList(search, filled);
}

void pruneOpenEnds(LoopSearch& search, int& active, int filled) {
  LoopFinder& f = search.loops;
  ZAF_ASSERT(filled <= MaxCandidates && active <= filled);
  if (active < 3) return;
  // Each line meeting an endpoint counts once, the line itself included.
  countEndDegrees(f.degrees, f.links, f.groups, f.candidate, f.budget, filled);
  for (;;) {
    // Loose ends found together are removed together.
    int loose = findLooseSlots(f.degrees, f.links, f.groups, f.candidate, f.budget, filled);
    if (loose == 0) return;
    for (int n = 0; n < loose; ++n) dropSlot(f, f.degrees.dropping[n]);
    active -= loose;
    if (active < 3) return;
  }
}

void findLowestVertex(LoopSearch& search, int filled, float& x, float& y, float& z) {
  const LineTable& lines = search.drawing.lines;
  LoopFinder& f = search.loops;
  ZAF_ASSERT(filled >= 1 && filled <= MaxCandidates);
  if (findLowestByGroups(f, lines, x, y, z) && tookShortcut(f, LowestFromGroups)) return;
  // Slots only leave the list: while the endpoint found last is still there,
  // it is still the first of the lowest.
  if (f.listWalks.lowest.foundStamp == f.listWalks.stamp && f.listWalks.lowest.found >= 0 &&
      f.candidate[f.listWalks.lowest.found / 2] >= 0) {
    int k = f.candidate[f.listWalks.lowest.found / 2];
    Vertex v = f.listWalks.lowest.found % 2 == 0 ? startOf(lines, k) : endOf(lines, k);
    f.budget.spent += 1;
    if (v.y < y || (v.y == y && v.x < x)) {
      x = v.x;
      y = v.y;
      z = v.z;
      f.walk.startEndpoint = f.listWalks.lowest.found;
      tookShortcut(f, LowestAsBefore);
      return;
    }
  }
  f.walk.startEndpoint = -1;
  f.budget.spent += filled;
  for (int p = 0; p < filled; ++p) {
    int k = f.candidate[p];
    if (k < 0) continue;
    for (int e = 0; e < 2; ++e) {
      Vertex v = e == 0 ? startOf(lines, k) : endOf(lines, k);
      if (v.y < y || (v.y == y && v.x < x)) {
        x = v.x;
        y = v.y;
        z = v.z;
        f.walk.startEndpoint = 2 * p + e;
      }
    }
  }
  f.listWalks.lowest.found = f.walk.startEndpoint;
  f.listWalks.lowest.foundStamp = f.listWalks.stamp;
}

namespace {

// A walk around a face, from the lowest vertex on, always taking the way that
// turns least away from the way it came.
struct Walk {
  Vertex start, current, previous;
  // Endpoints (2 * slot + end) at the current and previous vertex, -1 away
  // from any endpoint.
  int currentEnd, previousEnd;
  double back;   // direction from the current vertex back to the previous one
  int steps;     // steps recorded, at most MaxWalkSteps
  int taken;     // steps taken
  int lastSlot;  // slot of the line walked last, -1 for none
  int projection;
  int colour;  // output colour of the last line walked: the colour of the face
};

constexpr int StillWalking = -1;

// The bits on purpose: 0 and -0, equal as values, are not the same point here.
bool sameBits(const Vertex& p, const Vertex& q) {
  return memcmp(&p, &q, sizeof p) == 0;  // NOLINT(bugprone-suspicious-memory-comparison)
}

// Towards the very point of the way on recorded last, as lines drawn over
// each other lead, a way on turns as far as that one.
bool turnsAsLastRecorded(const Continuation* table, int used, const Vertex& to, double& turn) {
  if (used == 0) return false;
  const Continuation& last = table[used - 1];
  if (!sameBits(to, Vertex{last.x, last.y, last.z})) return false;
  turn = last.turn;
  return true;
}

// The layer endpoint (2k + end) of a CandidateList endpoint (2 * slot + end), -1 for none.
int layerEndpoint(const LoopFinder& f, int endpoint) {
  if (endpoint < 0) return -1;
  int k = f.candidate[endpoint / 2];
  return k < 0 ? -1 : 2 * k + endpoint % 2;
}

// True when every endpoint at the walk's current vertex lies exactly at it.
bool exactAtCurrent(const LoopFinder& f, const Walk& w) {
  return w.currentEnd >= 0 && f.links.grouped &&
         f.groups.exact[f.groups.of[w.currentEnd / 2][w.currentEnd % 2]] != 0;
}

// The direction angle from the point of layer endpoint `from` (2k + end) to
// that of endpoint `to`, which `a` and `b` hold, remembered for the layer:
// walks over CandidateLists of many seed planes keep coming back to the same
// points. A table entry is looked up only for points that are the endpoints'
// own, bit for bit.
double angleBetweenEndpoints(LoopSearch& search, int projection, int from, int to, const Vertex& a,
                             const Vertex& b) {
  LoopFinder& f = search.loops;
  const LineTable& lines = search.drawing.lines;
  auto at = [&](int e) { return e % 2 == 0 ? startOf(lines, e / 2) : endOf(lines, e / 2); };
  if (!sameBits(at(from), a) || !sameBits(at(to), b))
    return directionAngle(projection, a.x, a.y, a.z, b.x, b.y, b.z);
  const uint32_t key =
      (static_cast<uint32_t>(from) * EndpointRoom + static_cast<uint32_t>(to)) * 3 +
      static_cast<uint32_t>(projection);
  bool known = false;
  RememberedAngles::Entry* entry = rememberedAngle(f.angles, key, known);
  if (known) return entry->angle;
  const double angle = directionAngle(projection, a.x, a.y, a.z, b.x, b.y, b.z);
  if (entry != nullptr) *entry = {key, f.angles.layerStamp, angle};
  return angle;
}

// The direction angle of line k from its other endpoint towards endpoint
// `to`, worked out and remembered for the layer under stamp.
double rememberLineAngle(LoopSearch& search, int projection, int k, int to, uint32_t stamp) {
  LineAngles& known = search.loops.lineAngles;
  const LineTable& lines = search.drawing.lines;
  const Vertex a = to == 1 ? startOf(lines, k) : endOf(lines, k);
  const Vertex b = to == 1 ? endOf(lines, k) : startOf(lines, k);
  known.angle[k][to] = directionAngle(projection, a.x, a.y, a.z, b.x, b.y, b.z);
  known.stamp[k][to] = stamp;
  return known.angle[k][to];
}

// The direction angle of line k from its other endpoint towards endpoint
// `to`, remembered for the layer.
inline double lineAngle(LoopSearch& search, int projection, int k, int to) {
  const LineAngles& known = search.loops.lineAngles;
  const uint32_t stamp = 3 * known.layerStamp + static_cast<uint32_t>(projection) + 1;
  if (known.stamp[k][to] == stamp) return known.angle[k][to];
  return rememberLineAngle(search, projection, k, to, stamp);
}

// The direction angle from `from` to `to`. When they are exactly the endpoints
// of slot p's line, `to` its endpoint `end` (known to be so when `exact`), it
// is the line's own angle.
// Else, from the point of layer endpoint fromEnd to that of toEnd (-1 for
// none), it is remembered for the layer.
double towardsEnd(LoopSearch& search, int projection, int p, int end, const Vertex& from,
                  const Vertex& to, bool exact, int fromEnd, int toEnd) {
  LoopFinder& f = search.loops;
  int k = f.candidate[p];
  if (k >= 0) {
    const LineTable& lines = search.drawing.lines;
    if (!exact) {
      Vertex near = end == 1 ? startOf(lines, k) : endOf(lines, k);
      Vertex far = end == 1 ? endOf(lines, k) : startOf(lines, k);
      exact = sameBits(near, from) && sameBits(far, to);
    }
    if (exact) return lineAngle(search, projection, k, end);
    if (fromEnd >= 0 && toEnd >= 0)
      return angleBetweenEndpoints(search, projection, fromEnd, toEnd, from, to);
  }
  return directionAngle(projection, from.x, from.y, from.z, to.x, to.y, to.z);
}

Walk beginWalk(LoopSearch& search, float x, float y, float z) {
  Walk w{};
  w.start = w.current = w.previous = Vertex{x, y, z};
  // The walk follows the links of the endpoint it stands on; away from any
  // endpoint it looks at every slot.
  w.currentEnd = startingEndpoint(search, w.start);
  w.previousEnd = w.currentEnd;
  w.back = -Pi;
  w.lastSlot = -1;
  w.projection = chooseProjection(search.work.plane);
  w.colour = search.at.colour;
  return w;
}

// The ways on where every endpoint at the current vertex lies exactly at it
// and the previous vertex's list is closed, as gatherContinuations finds
// them, in one pass over the point group: a slot's line leads back when its
// far endpoint shares the previous vertex's list, and the angle of a line
// from the current vertex is its own.
int gatherAtExactPoint(LoopSearch& search, const Walk& w, int previousOwner) {
  LoopFinder& f = search.loops;
  const LineTable& lines = search.drawing.lines;
  Continuation* table = f.walk.continuation;
  const int p0 = w.currentEnd / 2, end0 = w.currentEnd % 2;
  const SlotLink* link = f.links.link + f.links.start[p0][end0];
  const int links = f.links.count[p0][end0];
  const int g = f.groups.of[p0][end0];
  const int first = firstLiveLink(f, g);
  // Where every way on that does not lead back leads to one and the same
  // point, the first of them turns least of all: the later ones turn as far.
  // (Worth knowing where more ways on meet than take part.)
  int kinds = 3;
  if (links - first > ContinuationsTakingPart) {
    if (f.listWalks.farStamp[g] != f.listWalks.stamp) findFarPoints(f, g);
    kinds = f.listWalks.farKinds[g];
  }
  const bool onePointAhead =
      kinds == 1 || (kinds == 2 && (f.listWalks.farOwner[g][0] == previousOwner ||
                                    f.listWalks.farOwner[g][1] == previousOwner));
  const int taking = onePointAhead && tookShortcut(f, OnePointAhead) ? 1 : ContinuationsTakingPart;
  int used = 0, n = first;
  for (; n < links && used < taking; ++n) {
    const int p = link[n].slot, k = f.candidate[p];
    if (k < 0) continue;
    // Its start at the current vertex leads to its end point, and its end to its start.
    for (int atStart = 1; atStart >= 0 && used < taking; --atStart) {
      if ((link[n].ends & (atStart != 0 ? 1 : 2)) == 0) continue;
      const int far = atStart;  // 1: the end point
      if (f.groups.slotOwner[p][far] == previousOwner) break;
      const Vertex to = far == 1 ? endOf(lines, k) : startOf(lines, k);
      double turn;
      if (!turnsAsLastRecorded(table, used, to, turn) || !tookShortcut(f, TurnAsLast)) {
        turn = lineAngle(search, w.projection, k, far) - w.back;
        if (turn < 0.0) turn += TwoPi;
      }
      table[used++] = {
          to.x, to.y, to.z, turn, static_cast<int16_t>(p), static_cast<int16_t>(2 * p + far)};
      f.budget.spent += ContinuationUnits;
    }
  }
  f.budget.spent += n - first + 1;
  return used;
}

// The list of the previous vertex where every endpoint meeting it shares it
// (as where they all lie at exactly its point), else -1.
int closedListAt(const LoopFinder& f, int previousEnd) {
  if (previousEnd < 0 || !f.links.grouped) return -1;
  int k = f.candidate[previousEnd / 2];
  int e = 2 * k + previousEnd % 2;
  return k >= 0 && f.meetings.closed[f.meetings.owner[e]] != 0 ? f.meetings.owner[e] : -1;
}

// Notes in endsAtPrevious which endpoints of each slot linked at the
// previous vertex lie there; clear: forgets them again.
void noteEndsAtPrevious(LoopFinder& f, int previousEnd, bool clear) {
  const SlotLink* link = f.links.link + f.links.start[previousEnd / 2][previousEnd % 2];
  for (int n = 0; n < f.links.count[previousEnd / 2][previousEnd % 2]; ++n)
    f.walk.endsAtPrevious[link[n].slot] = clear ? 0 : link[n].ends;
}

// Hands consider(slot, ends) every slot with an endpoint at the walk's
// current vertex (ends: which of its endpoints), from the links of the
// endpoint it stands on, until the choice is full; away from any endpoint,
// from a look at every slot.
template <typename Consider>
void visitSlotsAtCurrent(LoopSearch& search, const Walk& w, int filled, const int& used,
                         const Consider& consider) {
  LoopFinder& f = search.loops;
  const int currentEnd = w.currentEnd;
  if (currentEnd >= 0) {
    const SlotLink* link = f.links.link + f.links.start[currentEnd / 2][currentEnd % 2];
    int links = f.links.count[currentEnd / 2][currentEnd % 2];
    int n = 0;
    if (f.links.grouped && f.degrees.counted)
      n = firstLiveLink(f, f.groups.of[currentEnd / 2][currentEnd % 2]);
    const int from = n;
    for (; n < links && used < ContinuationsTakingPart; ++n) consider(link[n].slot, link[n].ends);
    f.budget.spent += n - from + 1;
    return;
  }
  f.budget.spent += NearbyUnits * filled;
  const Vertex& c = w.current;
  for (int p = 0; p < filled; ++p) {
    int k = f.candidate[p];
    if (k < 0) continue;
    consider(p, (startMatches(search, k, c.x, c.y, c.z) ? 1 : 0) |
                    (endMatches(search, k, c.x, c.y, c.z) ? 2 : 0));
  }
}

// Entry 0 of the continuation table: back along the line just walked, taken
// when nothing else leads on.
Continuation wayBack(const Walk& w) {
  const Vertex& p = w.previous;
  return {
      p.x, p.y, p.z, 0.0, static_cast<int16_t>(w.lastSlot), static_cast<int16_t>(w.previousEnd)};
}

// Every way on from the current vertex into the continuation table, with its
// turn from the way back; returns how many entries take part in the choice.
int gatherContinuations(LoopSearch& search, const Walk& w, int filled) {
  const LineTable& lines = search.drawing.lines;
  LoopFinder& f = search.loops;
  f.walk.continuation[0] = wayBack(w);
  int used = 0;
  const bool exact = exactAtCurrent(f, w);
  const int currentLayerEnd = exact ? -1 : layerEndpoint(f, w.currentEnd);
  auto record = [&](const Vertex& far, int p, int end) {
    // A 10th or later continuation would go into the entry that is never chosen.
    if (used == ContinuationsTakingPart) return;
    double turn;
    if (!turnsAsLastRecorded(f.walk.continuation, used, far, turn) ||
        !tookShortcut(f, TurnAsLast)) {
      // Known exact, the line's own angle is taken; else the layer's.
      int farEnd = exact || currentLayerEnd < 0 ? -1 : 2 * f.candidate[p] + end;
      turn =
          towardsEnd(search, w.projection, p, end, w.current, far, exact, currentLayerEnd, farEnd) -
          w.back;
      if (turn < 0.0) turn += TwoPi;
    }
    f.walk.continuation[used] = {
        far.x, far.y, far.z, turn, static_cast<int16_t>(p), static_cast<int16_t>(2 * p + end)};
    f.budget.spent += ContinuationUnits;
    if (used < ContinuationsTakingPart) ++used;
  };
  // Which endpoints of each slot's line are at the previous vertex: where
  // every endpoint meeting it shares its meeting list, those that share the list.
  const int previousEnd = w.previousEnd;
  const int previousOwner = closedListAt(f, previousEnd);
  if (previousOwner >= 0 && exact && f.degrees.counted)
    return gatherAtExactPoint(search, w, previousOwner);
  const bool noted = previousEnd >= 0 && previousOwner < 0;
  if (noted) noteEndsAtPrevious(f, previousEnd, false);
  auto atPrevious = [&](int p, int k, int end) {
    if (previousOwner >= 0) return f.groups.slotOwner[p][end] == previousOwner;
    if (previousEnd >= 0) return (f.walk.endsAtPrevious[p] & (1 << end)) != 0;
    return end == 0 ? startMatches(search, k, w.previous.x, w.previous.y, w.previous.z)
                    : endMatches(search, k, w.previous.x, w.previous.y, w.previous.z);
  };
  auto consider = [&](int p, int ends) {
    int k = f.candidate[p];
    if (k < 0) return;
    if ((ends & 1) != 0) {
      if (atPrevious(p, k, 1)) return;
      record(endOf(lines, k), p, 1);
    }
    if ((ends & 2) != 0) {
      if (atPrevious(p, k, 0)) return;
      record(startOf(lines, k), p, 0);
    }
  };
  visitSlotsAtCurrent(search, w, filled, used, consider);
  if (noted) noteEndsAtPrevious(f, previousEnd, true);
  return used;
}

// The continuation that turns least; the first of equals.
Continuation chooseContinuation(const LoopFinder& f, int used) {
  const Continuation* table = f.walk.continuation;
  int best = 0;
  for (int e = 1; e < used; ++e)
    if (table[e].turn < table[best].turn) best = e;
  return table[best];
}

// Walks on to the chosen vertex and records the step in the face being
// prepared; returns the walk's result once it has closed or can never close,
// else StillWalking. stepBack: nothing led on, and the walk goes back.
int takeStep(LoopSearch& search, Walk& w, const Continuation& chosen, bool stepBack, int& active) {
  const LineTable& lines = search.drawing.lines;
  LoopFinder& f = search.loops;
  SceneFace& face = search.work.face;
  ZAF_ASSERT(chosen.slot < MaxCandidates && w.steps <= MaxWalkSteps);
  ++w.taken;
  if (w.steps < MaxWalkSteps) {
    ++w.steps;
    f.walk.edgeList[w.steps] = chosen.slot;
  }
  --active;
  if (chosen.slot >= 0) {
    int line = f.candidate[chosen.slot];
    search.work.keys[w.steps] = float(line);
    w.colour = outputColour(search.drawing, lines.colour[line]);
  }
  face.vertex[w.steps - 1] = Point3{chosen.x, chosen.y, chosen.z};
  face.count = w.steps;
  const Vertex far = {chosen.x, chosen.y, chosen.z};
  if (sameVertex(search, far, w.start)) return closeWalk(search, w.steps, w.taken, w.colour);
  if (w.taken >= WalkBound) {
    // It would never close: treated as a face the registry rejects.
    for (int e = 1; e <= w.steps; ++e)
      if (f.walk.edgeList[e] >= 0 && f.candidate[f.walk.edgeList[e]] >= 0)
        dropSlot(f, f.walk.edgeList[e]);
    return 0;
  }
  const Vertex& current = w.current;
  bool samePoint = far.x == current.x && far.y == current.y;
  if (w.projection == ProjectXZ) samePoint = far.x == current.x && far.z == current.z;
  if (w.projection == ProjectYZ) samePoint = far.y == current.y && far.z == current.z;
  if (samePoint)
    w.back = 0.0;
  else if (!stepBack && exactAtCurrent(f, w))
    w.back = towardsEnd(search, w.projection, chosen.endpoint / 2, 1 - chosen.endpoint % 2, far,
                        current, true, -1, -1);
  else if (!stepBack)
    w.back =
        towardsEnd(search, w.projection, chosen.endpoint / 2, 1 - chosen.endpoint % 2, far, current,
                   false, layerEndpoint(f, chosen.endpoint), layerEndpoint(f, w.currentEnd));
  else
    w.back = directionAngle(w.projection, far.x, far.y, far.z, current.x, current.y, current.z);
  w.previous = current;
  w.previousEnd = w.currentEnd;
  w.current = far;
  w.currentEnd = chosen.endpoint;
  w.lastSlot = chosen.slot;
  return StillWalking;
}

}  // namespace

int traceFace(LoopSearch& search, int& active, int filled, float x, float y, float z) {
  ZAF_ASSERT(filled <= MaxCandidates && active <= filled);
  Walk walk = beginWalk(search, x, y, z);
  for (;;) {
    search.loops.budget.spent += StepUnits;
    const int used = gatherContinuations(search, walk, filled);
    const int result =
        takeStep(search, walk, chooseContinuation(search.loops, used), used == 0, active);
    if (result != StillWalking) return result;
  }
}
