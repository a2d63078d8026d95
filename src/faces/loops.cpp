// The loop finder: closed outlines of solid lines in one plane become polygon
// faces. It seeds a plane from two lines that meet, gathers the plane's lines,
// peels off loose ends and walks around what is left, outermost edges first.
#include <cmath>
#include <cstring>

#include "driver/console.h"
#include "driver/run.h"

namespace {

constexpr double Pi = 3.141592;
constexpr double TwoPi = 6.283184;

struct Vertex {
  float x, y, z;
};

Vertex startOf(const LineTable& lines, int k) { return {lines.x1[k], lines.y1[k], lines.z1[k]}; }
Vertex endOf(const LineTable& lines, int k) { return {lines.x2[k], lines.y2[k], lines.z2[k]}; }

bool sameVertex(const Run& run, const Vertex& p, const Vertex& q) {
  const DrawingStore& d = run.drawing;
  return coordinatesEqual(d, p.x, q.x) && coordinatesEqual(d, p.y, q.y) &&
         coordinatesEqual(d, p.z, q.z);
}

// Once the face registry is full and has said so, and the edge-count warning
// is raised, no walk can change anything that shows: every face offered is
// rejected (the registry keeps its count, and its warning is raised already),
// so no line is marked, no edge use count or face number changes and nothing
// is written; a walk can raise only warnings that are raised already. The
// current colour, the FaceBuffer and FaceKeys that a walk leaves behind are
// set afresh by every later producer and writer before it reads them. What a
// seed pair still leaves is its face plane: the next face written without a
// plane of its own is mapped by it.
bool registryRejectsAll(const DrawingStore& d) {
  return d.stats.registeredFaces == MaxRegisteredFaces && d.warnings.faceCount != 0;
}

bool nothingLeftToFind(const DrawingStore& d) {
  return registryRejectsAll(d) && d.warnings.edgeCount != 0;
}

// One seed pair: first line i and second line j. Lines that meet at an
// endpoint and are not collinear span the seed plane.
void trySeedPair(Run& run, int i, int j) {
  DrawingStore& d = run.drawing;
  const LineTable& lines = d.lines;
  if (lines.faceNumber[i] != -1 && lines.faceNumber[j] == lines.faceNumber[i]) return;
  if (lines.group[j] != d.current.group || lines.layer[j] != lines.layer[i] ||
      lines.colour[j] != lines.colour[i] || lines.lineType[j] != 1)
    return;
  Vertex p1 = startOf(lines, i), p2 = endOf(lines, i), p3;
  if (startMatches(run, j, p1.x, p1.y, p1.z) || startMatches(run, j, p2.x, p2.y, p2.z))
    p3 = endOf(lines, j);
  else if (endMatches(run, j, p1.x, p1.y, p1.z) || endMatches(run, j, p2.x, p2.y, p2.z))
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
  computeFacePlane(run, p3.x, p3.y, p3.z, p1.x, p1.y, p1.z, p2.x, p2.y, p2.z);
  if (!run.loops.forceScans && nothingLeftToFind(d)) return;
  const FacePlane plane = run.plane;
  collectPlaneLines(run, i, j, lines.layer[i], lines.colour[i], plane.a, plane.b, plane.c,
                    plane.d);
}

// True when the CandidateList just gathered is one that the walks of one of
// the last seed pairs went over, with the same projection, and no face has
// been registered since those walks began. The walks would then go the same
// way again and offer the same faces, which the registry rejects again (as
// equal to a registered face, with fewer than 3 vertices, or because it is
// full and has said so): they would mark no line and write nothing, and the
// edge-count warning they could raise is raised already. Otherwise the list
// is kept as the one walked last.
bool repeatsEarlierWalks(Run& run, int filled) {
  LoopFinder& f = run.loops;
  int projection = chooseProjection(run.plane);
  int registered = run.drawing.stats.registeredFaces;
  f.work += filled;
  uint64_t hash = 1469598103934665603ull;
  for (int p = 0; p < filled; ++p)
    hash = (hash ^ static_cast<uint16_t>(f.candidate[p])) * 1099511628211ull;
  int n = 0;
  for (; n < WalkedRoom; ++n) {
    const LoopFinder::WalkedList& w = f.walked[f.walkedOrder[n]];
    if (w.count != filled || w.hash != hash || w.projection != projection) continue;
    bool same = true;
    for (int p = 0; p < filled && same; ++p) same = w.line[p] == f.candidate[p];
    if (same) break;
  }
  f.work += WalkedRoom;
  if (n < WalkedRoom && f.walked[f.walkedOrder[n]].faces == registered) return true;
  // Kept first, the others moving down; the one walked longest ago goes.
  if (n == WalkedRoom) n = WalkedRoom - 1;
  int entry = f.walkedOrder[n];
  for (; n > 0; --n) f.walkedOrder[n] = f.walkedOrder[n - 1];
  f.walkedOrder[0] = entry;
  LoopFinder::WalkedList& w = f.walked[entry];
  w.count = filled;
  w.projection = projection;
  w.faces = registered;
  w.hash = hash;
  for (int p = 0; p < filled; ++p) w.line[p] = f.candidate[p];
  return false;
}

bool sameBits(const Vertex& p, const Vertex& q) { return memcmp(&p, &q, sizeof p) == 0; }

// The direction angle from `from` to `to`. When they are exactly the endpoints
// of slot p's line, `to` its endpoint `end` (known to be so when `exact`), it
// is the line's own angle, worked out once for the walks of a CandidateList.
double towardsEnd(Run& run, int projection, int p, int end, const Vertex& from, const Vertex& to,
                  bool exact) {
  LoopFinder& f = run.loops;
  int k = f.candidate[p];
  if (!f.forceScans && k >= 0) {
    const LineTable& lines = run.drawing.lines;
    if (!exact) {
      Vertex near = end == 1 ? startOf(lines, k) : endOf(lines, k);
      Vertex far = end == 1 ? endOf(lines, k) : startOf(lines, k);
      exact = sameBits(near, from) && sameBits(far, to);
    }
    if (exact) {
      if (f.angleStamp[p][end] != f.walksStamp) {
        f.lineAngle[p][end] = directionAngle(projection, from.x, from.y, from.z, to.x, to.y, to.z);
        f.angleStamp[p][end] = f.walksStamp;
      }
      return f.lineAngle[p][end];
    }
  }
  return directionAngle(projection, from.x, from.y, from.z, to.x, to.y, to.z);
}

// Marks the lines of a closed walk; only an accepted face is written and counted.
int closeWalk(Run& run, int steps, int taken) {
  DrawingStore& d = run.drawing;
  LoopFinder& f = run.loops;
  // A full registry that has said so rejects every face, and asking it again
  // changes nothing that shows.
  int accepted = !f.forceScans && registryRejectsAll(d) ? 0 : registerFace(run, steps);
  if (taken > MaxWalkSteps) d.warnings.edgeCount = 1;
  for (int e = 1; e <= steps; ++e) {
    int slot = f.edgeList[e];
    if (slot < 0) continue;
    int line = f.candidate[slot];
    // A line walked twice (a bridge, or a step back) is marked once.
    if (line < 0) continue;
    if (accepted != 0) {
      raiseEdgeUse(d.lines, line);
      d.lines.faceNumber[line] = static_cast<int16_t>(d.stats.registeredFaces - 1);
    }
    dropSlot(f, slot);
  }
  if (accepted != 0) writeFaceSet(run);
  return accepted;
}

// Gathers the lines from layer position lo on through the slab index, which
// leaves out leaves wholly outside the slab and takes the plane test as passed
// in leaves wholly inside it. Returns true, gathering nothing, when the list
// would be the last one gathered (from the same first line, whose lines all
// lay in leaves wholly inside its slab, and inside this one), with the same
// projection and no face registered since: the list then ends as the last one
// did, with fewer than 3 lines or with walks that repeat the last walks.
template <typename Consider>
bool gatherThroughSlabs(Run& run, int first, int secondFace, int lo, int& filled,
                        int gatheredFirst, const SlabQuery& q, Consider& consider) {
  LoopFinder& f = run.loops;
  const int count = f.layerLineCount;
  int projection = chooseProjection(run.plane);
  int registered = run.drawing.stats.registeredFaces;
  if (gatheredFirst == first && f.gatheredInside && secondFace == -1 &&
      f.gatheredFaces == registered && f.gatheredProjection == projection &&
      slabHolds(f, q, f.gatheredBounds)) {
    f.gatheredFirst = first;
    return true;
  }
  int n = lo, expected = lo;
  bool inside = true;
  while (filled < MaxCandidates) {
    int end = count, side = SlabOutside;
    n = nextSlabLeaf(f, q, n, end, side);
    if (n >= count) break;
    inside = inside && n == expected && side == SlabInside;
    int from = n;
    for (; n < end && filled < MaxCandidates; ++n) consider(f.layerLine[n], side == SlabInside);
    f.work += n - from;
    if (inside)
      for (int leaf = from; leaf < n; leaf = (leaf / SlabLeafLines + 1) * SlabLeafLines)
        widenByLeaf(f, f.gatheredBounds, leaf, leaf == lo);
    expected = n;
  }
  // Lines left out as wholly outside at the end were not taken either.
  if (filled < MaxCandidates && expected != count) inside = false;
  f.gatheredFirst = first;
  f.gatheredInside = inside && secondFace == -1;
  f.gatheredFaces = registered;
  f.gatheredProjection = projection;
  return false;
}

}  // namespace

bool startMatches(const Run& run, int k, float x, float y, float z) {
  return sameVertex(run, startOf(run.drawing.lines, k), {x, y, z});
}

bool endMatches(const Run& run, int k, float x, float y, float z) {
  return sameVertex(run, endOf(run.drawing.lines, k), {x, y, z});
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

void findLayerFaces(Run& run) {
  DrawingStore& d = run.drawing;
  LoopFinder& f = run.loops;
  int count = d.lines.count;
  if (count < 3) return;
  for (int k = 0; k < LineRows; ++k) d.lines.faceNumber[k] = -1;
  for (int n = 0; n < WalkedRoom; ++n) {
    f.walked[n].count = -1;
    f.walkedOrder[n] = n;
  }
  indexLayerLines(run);
  bool searching = true;
  for (int n = 0; n < f.layerLineCount && searching; ++n) {
    int i = f.layerLine[n];
    // The last two lines are never first lines.
    if (i > count - 3) break;
    ++f.seedLineCounter;
    showProgress(run, f32(100.0 * f.seedLineCounter / count));
    int seconds = findSecondLines(run, i);
    for (int s = 0; s < seconds && searching; ++s) {
      // A layer crowded with lines that meet at a few points costs the pair
      // search far more than any drawing needs; past the budget the run goes
      // on without further faces and says so.
      searching = f.work < f.budget;
      ++f.work;
      if (searching)
        trySeedPair(run, i, f.pairLine[s]);
      else
        d.warnings.faceSearch = 1;
    }
  }
  f.layerIndexed = false;
  f.endpointIndexed = false;
  f.meetingsIndexed = false;
}

void collectPlaneLines(Run& run, int first, int second, int layer, int colour, float a, float b,
                       float c, float d) {
  DrawingStore& ds = run.drawing;
  const LineTable& lines = ds.lines;
  LoopFinder& f = run.loops;
  double t = f32(double(ds.settings.scaleFactor) * 0.5);
  double norm = sqrt(double(a) * a + double(b) * b + double(c) * c);
  // A plane whose normal is not finite or has no length, or whose d is not
  // finite, holds no point: every distance below is then NaN or infinite.
  bool holdsPoints = std::isfinite(norm) && norm > 0.0 && std::isfinite(double(d));
  auto inSlab = [&](float x, float y, float z) {
    double distance = (double(a) * x + double(b) * y + double(c) * z + d) / norm;
    return distance >= -t && distance <= t;
  };
  for (int16_t& slot : f.candidate) slot = -1;
  f.candidate[0] = static_cast<int16_t>(first);
  int filled = 1;
  int firstFace = lines.faceNumber[first], secondFace = lines.faceNumber[second];
  // inSlab: the slab index found the line's leaf wholly inside the slab.
  auto consider = [&](int k, bool inside = false) {
    if (lines.group[k] != ds.current.group || lines.layer[k] != layer ||
        lines.colour[k] != colour || lines.lineType[k] != 1)
      return;
    int face = lines.faceNumber[k];
    if (face != -1 && face == firstFace) return;
    if (face != -1 && face == secondFace && k != second) return;
    if (!inside && (!inSlab(lines.x1[k], lines.y1[k], lines.z1[k]) ||
                    !inSlab(lines.x2[k], lines.y2[k], lines.z2[k])))
      return;
    f.candidate[filled++] = static_cast<int16_t>(k);
  };
  int gatheredFirst = f.gatheredFirst;
  f.gatheredFirst = -1;
  // Once the list is full every further line would be dropped, so the scan ends there.
  if (!holdsPoints && !f.forceScans) {
    // No further line can be taken.
  } else if (f.layerIndexed && layer == ds.current.layer) {
    int lo = 0, hi = f.layerLineCount;
    while (lo < hi) {
      int mid = (lo + hi) / 2;
      if (f.layerLine[mid] <= first)
        lo = mid + 1;
      else
        hi = mid;
    }
    if (f.slabIndexed) {
      if (gatherThroughSlabs(run, first, secondFace, lo, filled, gatheredFirst,
                             slabQuery(a, b, c, d, norm, t), consider))
        return;
    } else {
      int n = lo;
      for (; n < f.layerLineCount && filled < MaxCandidates; ++n) consider(f.layerLine[n]);
      f.work += n - lo + 1;
    }
  } else {
    int k = first + 1;
    for (; k < lines.count && filled < MaxCandidates; ++k) consider(k);
    f.work += k - first;
  }

  // Fewer than 3 lines make no walk.
  if (!f.forceScans && (filled < 3 || repeatsEarlierWalks(run, filled))) return;
  // Over a full registry that has said so, only a walk of more than
  // MaxWalkSteps steps would still show, by the edge-count warning.
  if (!f.forceScans && registryRejectsAll(ds) && walksStayShort(run, filled)) return;
  linkCandidates(run, filled);
  int active = filled;
  while (active >= 3) {
    pruneOpenEnds(run, active, filled);
    if (active < 3) break;
    const float* hn = ds.header.hn;
    float x = f32(double(hn[2]) + 1e35);
    float y = f32(double(hn[1] > hn[3] ? hn[1] : hn[3]) + 1e35);
    float z = 0.0f;
    findLowestVertex(run, filled, x, y, z);
    traceFace(run, active, filled, x, y, z);
  }
}

void pruneOpenEnds(Run& run, int& active, int filled) {
  LoopFinder& f = run.loops;
  if (active < 3) return;
  // Each line meeting an endpoint counts once, the line itself included.
  countEndDegrees(f, filled);
  for (;;) {
    // Loose ends found together are removed together.
    int loose = findLooseSlots(f, filled);
    if (loose == 0) return;
    for (int n = 0; n < loose; ++n) dropSlot(f, f.dropping[n]);
    active -= loose;
    if (active < 3) return;
  }
}

void findLowestVertex(Run& run, int filled, float& x, float& y, float& z) {
  const LineTable& lines = run.drawing.lines;
  LoopFinder& f = run.loops;
  if (!f.forceScans && findLowestByGroups(f, lines, x, y, z)) return;
  f.startEndpoint = -1;
  f.work += filled;
  for (int p = 0; p < filled; ++p) {
    int k = f.candidate[p];
    if (k < 0) continue;
    for (int e = 0; e < 2; ++e) {
      Vertex v = e == 0 ? startOf(lines, k) : endOf(lines, k);
      if (v.y < y || (v.y == y && v.x < x)) {
        x = v.x;
        y = v.y;
        z = v.z;
        f.startEndpoint = 2 * p + e;
      }
    }
  }
}

int traceFace(Run& run, int& active, int filled, float x, float y, float z) {
  DrawingStore& d = run.drawing;
  const LineTable& lines = d.lines;
  LoopFinder& f = run.loops;
  const Vertex start = {x, y, z};
  Vertex current = start, previous = start;
  // The walk follows the links of the endpoint it stands on; away from any
  // endpoint (or when asked to) it looks at every slot.
  int currentEnd = -1;
  if (!f.forceScans && f.startEndpoint >= 0) {
    int k = f.candidate[f.startEndpoint / 2];
    if (k >= 0) {
      Vertex v = f.startEndpoint % 2 == 0 ? startOf(lines, k) : endOf(lines, k);
      if (v.x == x && v.y == y && v.z == z) currentEnd = f.startEndpoint;
    }
  }
  int previousEnd = currentEnd;
  double back = -Pi;
  int steps = 0, taken = 0, lastSlot = -1;
  int projection = chooseProjection(run.plane);
  Continuation* table = f.continuation;

  for (;;) {
    // Entry 0 steps back along the line just walked when nothing else leads on.
    table[0] = {previous.x, previous.y, previous.z, 0.0, static_cast<int16_t>(lastSlot),
                static_cast<int16_t>(previousEnd)};
    int used = 0;
    // Every endpoint at a vertex of an exact group lies exactly at the vertex.
    bool exactHere = currentEnd >= 0 && f.grouped && !f.forceScans &&
                     f.groupExact[f.groupOf[currentEnd / 2][currentEnd % 2]] != 0;
    auto record = [&](const Vertex& far, int p, int end) {
      // A 10th or later continuation would go into the entry that is never chosen.
      if (used == ContinuationsTakingPart && !f.forceScans) return;
      double turn = towardsEnd(run, projection, p, end, current, far, exactHere) - back;
      if (turn < 0.0) turn += TwoPi;
      table[used] = {far.x, far.y, far.z, turn, static_cast<int16_t>(p),
                     static_cast<int16_t>(2 * p + end)};
      if (used < ContinuationsTakingPart) ++used;
    };
    // Which endpoints of each slot's line are at the previous vertex: where
    // every endpoint meeting it lies at exactly its point, those that share
    // its meeting list.
    int previousOwner = -1;
    if (previousEnd >= 0 && f.grouped && !f.forceScans) {
      int k = f.candidate[previousEnd / 2];
      int e = 2 * k + previousEnd % 2;
      if (k >= 0 && f.meetsOnlyItsPoint[e] != 0) previousOwner = f.meetingOwner[e];
    }
    if (previousEnd >= 0 && previousOwner < 0) {
      const SlotLink* link = f.link + f.linkStart[previousEnd / 2][previousEnd % 2];
      for (int n = 0; n < f.linkCount[previousEnd / 2][previousEnd % 2]; ++n)
        f.endsAtPrevious[link[n].slot] = link[n].ends;
    }
    auto atPrevious = [&](int p, int k, int end) {
      if (previousOwner >= 0) return f.meetingOwner[2 * k + end] == previousOwner;
      if (previousEnd >= 0) return (f.endsAtPrevious[p] & (1 << end)) != 0;
      return end == 0 ? startMatches(run, k, previous.x, previous.y, previous.z)
                      : endMatches(run, k, previous.x, previous.y, previous.z);
    };
    // ends: which endpoints of the slot's line are at the current vertex.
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
    if (currentEnd >= 0) {
      const SlotLink* link = f.link + f.linkStart[currentEnd / 2][currentEnd % 2];
      int links = f.linkCount[currentEnd / 2][currentEnd % 2];
      int n = 0;
      // Slots dropped from the front of a group's list stay dropped.
      if (f.grouped && f.degreesCounted) {
        int16_t& first = f.groupFirst[f.groupOf[currentEnd / 2][currentEnd % 2]];
        while (first < links && f.candidate[link[first].slot] < 0) ++first;
        n = first;
      }
      f.work += links - n + 1;
      for (; n < links && used < ContinuationsTakingPart; ++n)
        consider(link[n].slot, link[n].ends);
    } else {
      f.work += filled;
      for (int p = 0; p < filled; ++p) {
        int k = f.candidate[p];
        if (k < 0) continue;
        consider(p, (startMatches(run, k, current.x, current.y, current.z) ? 1 : 0) |
                        (endMatches(run, k, current.x, current.y, current.z) ? 2 : 0));
      }
    }
    if (previousEnd >= 0 && previousOwner < 0) {
      const SlotLink* link = f.link + f.linkStart[previousEnd / 2][previousEnd % 2];
      for (int n = 0; n < f.linkCount[previousEnd / 2][previousEnd % 2]; ++n)
        f.endsAtPrevious[link[n].slot] = 0;
    }
    int best = 0;
    for (int e = 1; e < used; ++e)
      if (table[e].turn < table[best].turn) best = e;
    const Continuation chosen = table[best];

    ++taken;
    if (steps < MaxWalkSteps) {
      ++steps;
      f.edgeList[steps] = chosen.slot;
    }
    --active;
    if (chosen.slot >= 0) {
      int line = f.candidate[chosen.slot];
      run.faceKeys[steps] = float(line);
      d.current.colour = outputColour(d, lines.colour[line]);
    }
    run.face.x[steps - 1] = chosen.x;
    run.face.y[steps - 1] = chosen.y;
    run.face.z[steps - 1] = chosen.z;
    run.face.count = steps;
    const Vertex far = {chosen.x, chosen.y, chosen.z};
    if (sameVertex(run, far, start)) return closeWalk(run, steps, taken);
    if (taken >= WalkBound) {
      // It would never close: treated as a face the registry rejects.
      for (int e = 1; e <= steps; ++e)
        if (f.edgeList[e] >= 0 && f.candidate[f.edgeList[e]] >= 0) dropSlot(f, f.edgeList[e]);
      return 0;
    }
    bool samePoint = far.x == current.x && far.y == current.y;
    if (projection == ProjectXZ) samePoint = far.x == current.x && far.z == current.z;
    if (projection == ProjectYZ) samePoint = far.y == current.y && far.z == current.z;
    if (samePoint)
      back = 0.0;
    else if (used > 0)
      back = towardsEnd(run, projection, chosen.endpoint / 2, 1 - chosen.endpoint % 2, far, current,
                        exactHere);
    else
      back = directionAngle(projection, far.x, far.y, far.z, current.x, current.y, current.z);
    previous = current;
    previousEnd = currentEnd;
    current = far;
    currentEnd = f.forceScans ? -1 : chosen.endpoint;
    lastSlot = chosen.slot;
  }
}
