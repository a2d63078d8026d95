// The loop finder as plain scans: seed pairs, the seed plane's lines, loose
// ends peeled, walks from the lowest vertex, each step the way on that turns
// least. Slow and simple on purpose; the tests hold the fast one to it.
#include <cmath>
#include <initializer_list>

#include "faces/reference/reference.h"

namespace {

// A way on from the current vertex of a walk.
struct WayOn {
  Point3 far;
  double turn;  // counterclockwise from the back direction
  int slot;     // CandidateList slot of the line, -1 for none
};

// The working storage of one layer pass; a seed plane, a walk each start it afresh.
struct Plain {
  LoopSearch& search;
  int16_t candidate[CandidateRoom];     // line numbers, -1 for an empty or removed slot
  uint8_t endDegree[CandidateRoom][2];  // lines meeting the start point, the end point
  int16_t edgeList[MaxWalkSteps + 1];   // slot of the line of each step, from step 1
  WayOn table[ContinuationRoom];
};

Point3 startOf(const LineTable& lines, int k) { return {lines.x1[k], lines.y1[k], lines.z1[k]}; }
Point3 endOf(const LineTable& lines, int k) { return {lines.x2[k], lines.y2[k], lines.z2[k]}; }

bool same(const Plain& s, const Point3& p, const Point3& q) {
  const DrawingStore& d = s.search.drawing;
  return coordinatesEqual(d, p.x, q.x) && coordinatesEqual(d, p.y, q.y) &&
         coordinatesEqual(d, p.z, q.z);
}

// A solid line of the group searched, of the given layer and colour.
bool takesPart(const LoopSearch& search, int k, int layer, int colour) {
  const LineTable& lines = search.drawing.lines;
  return lines.group[k] == search.at.group && lines.layer[k] == layer &&
         lines.colour[k] == colour && lines.lineType[k] == 1;
}

double angleFrom(int projection, const Point3& from, const Point3& to) {
  return directionAngle(projection, from.x, from.y, from.z, to.x, to.y, to.z);
}

// Removing loose ends: a line with an endpoint that no other line meets goes,
// again and again. A line meets its own endpoints once.
void pruneLooseEnds(Plain& s, int& active, int filled) {
  const LineTable& lines = s.search.drawing.lines;
  for (;;) {
    if (active < 3) return;
    for (int p = 0; p < filled; ++p) s.endDegree[p][0] = s.endDegree[p][1] = 0;
    for (int p = 0; p < filled; ++p) {
      int k = s.candidate[p];
      if (k < 0) continue;
      for (int q = 0; q < filled; ++q) {
        int m = s.candidate[q];
        if (m < 0) continue;
        if (same(s, startOf(lines, m), startOf(lines, k)) ||
            same(s, endOf(lines, m), startOf(lines, k)))
          ++s.endDegree[p][0];
        if (same(s, startOf(lines, m), endOf(lines, k)) ||
            same(s, endOf(lines, m), endOf(lines, k)))
          ++s.endDegree[p][1];
      }
    }
    int removed = 0;
    for (int p = 0; p < filled; ++p) {
      if (s.candidate[p] < 0 || (s.endDegree[p][0] != 1 && s.endDegree[p][1] != 1)) continue;
      s.candidate[p] = -1;
      --active;
      ++removed;
    }
    if (removed == 0) return;
  }
}

// The endpoint with the smallest y, of those the smallest x, the first met
// in slot order; best comes in holding the start values.
Point3 lowestVertex(const Plain& s, int filled, Point3 best) {
  const LineTable& lines = s.search.drawing.lines;
  for (int p = 0; p < filled; ++p) {
    int k = s.candidate[p];
    if (k < 0) continue;
    for (const Point3& v : {startOf(lines, k), endOf(lines, k)})
      if (v.y < best.y || (v.y == best.y && v.x < best.x)) best = v;
  }
  return best;
}

// The walk.
struct Walk {
  Point3 start, current, previous;
  double back;   // direction from the current vertex back to the previous one
  int steps;     // recorded, at most MaxWalkSteps
  int taken;     // taken
  int lastSlot;  // slot of the line walked last, -1 for none
  int projection;
  int colour;  // output colour of the last line walked
};

// The ways on from the current vertex into the table: every line with an
// endpoint there whose other endpoint is not the previous vertex. Only the
// first ContinuationsTakingPart take part; later ones overwrite the entry
// after them, which is never chosen. Returns how many take part.
int waysOn(Plain& s, const Walk& w, int filled) {
  const LineTable& lines = s.search.drawing.lines;
  s.table[0] = {w.previous, 0.0, w.lastSlot};
  int used = 0;
  auto record = [&](const Point3& far, int p) {
    double turn = angleFrom(w.projection, w.current, far) - w.back;
    if (turn < 0.0) turn += TwoPi;
    s.table[used] = {far, turn, p};
    if (used < ContinuationsTakingPart) ++used;
  };
  for (int p = 0; p < filled; ++p) {
    int k = s.candidate[p];
    if (k < 0) continue;
    if (same(s, startOf(lines, k), w.current)) {
      if (same(s, endOf(lines, k), w.previous)) continue;
      record(endOf(lines, k), p);
    }
    if (same(s, endOf(lines, k), w.current)) {
      if (same(s, startOf(lines, k), w.previous)) continue;
      record(startOf(lines, k), p);
    }
  }
  return used;
}

// The way on that turns least, the first of equals; with none, entry 0 steps back.
const WayOn& leastTurn(const Plain& s, int used) {
  int best = 0;
  for (int e = 1; e < used; ++e)
    if (s.table[e].turn < s.table[best].turn) best = e;
  return s.table[best];
}

// The face is offered to the registry; the lines of an accepted one are
// marked, and every line walked leaves the CandidateList. A line walked
// twice (a bridge, or a step back) is marked once.
int closeWalk(Plain& s, const Walk& w) {
  DrawingStore& d = s.search.drawing;
  bool accepted = registerFace(d, s.search.work, w.steps);
  if (w.taken > MaxWalkSteps) d.warnings.edgeCount = 1;
  for (int e = 1; e <= w.steps; ++e) {
    int slot = s.edgeList[e];
    if (slot < 0 || s.candidate[slot] < 0) continue;
    int line = s.candidate[slot];
    if (accepted) {
      raiseEdgeUse(d.lines, line);
      d.lines.faceNumber[line] = static_cast<int16_t>(d.stats.registeredFaces - 1);
    }
    s.candidate[slot] = -1;
  }
  if (accepted) emitFace(s.search.work, d, s.search.scene, s.search.at, w.colour);
  return accepted ? 1 : 0;
}

// A walk that has not closed after WalkBound steps repeats a state and never
// closes: it is a face the registry rejects.
int abandonWalk(Plain& s, const Walk& w) {
  for (int e = 1; e <= w.steps; ++e)
    if (s.edgeList[e] >= 0) s.candidate[s.edgeList[e]] = -1;
  return 0;
}

// True when the two points are one in the projection's two axes.
bool samePointProjected(int projection, const Point3& p, const Point3& q) {
  if (projection == ProjectXZ) return p.x == q.x && p.z == q.z;
  if (projection == ProjectYZ) return p.y == q.y && p.z == q.z;
  return p.x == q.x && p.y == q.y;
}

// From the start vertex round the face; returns 1 when the registry took it.
int traceFace(Plain& s, int& active, int filled, const Point3& start) {
  DrawingStore& d = s.search.drawing;
  SceneFace& face = s.search.work.face;
  const int colour = s.search.at.colour;
  Walk w{start, start, start, -Pi, 0, 0, -1, chooseProjection(s.search.work.plane), colour};
  for (;;) {
    const int used = waysOn(s, w, filled);
    const WayOn chosen = leastTurn(s, used);
    ++w.taken;
    if (w.steps < MaxWalkSteps) s.edgeList[++w.steps] = static_cast<int16_t>(chosen.slot);
    --active;
    if (chosen.slot >= 0) {
      int line = s.candidate[chosen.slot];
      s.search.work.keys[w.steps] = float(line);
      w.colour = outputColour(d, d.lines.colour[line]);
    }
    face.vertex[w.steps - 1] = chosen.far;
    face.count = w.steps;
    if (same(s, chosen.far, w.start)) return closeWalk(s, w);
    if (w.taken >= WalkBound) return abandonWalk(s, w);
    w.back = samePointProjected(w.projection, chosen.far, w.current)
                 ? 0.0
                 : angleFrom(w.projection, chosen.far, w.current);
    w.previous = w.current;
    w.current = chosen.far;
    w.lastSlot = chosen.slot;
  }
}

// The later lines of the layer and colour in the seed plane's slab, after the
// first line, while the CandidateList has room; then peeling and walking
// until fewer than 3 lines are left.
void collectPlaneLines(Plain& s, int first, int second, int layer, int colour) {
  const DrawingStore& d = s.search.drawing;
  const LineTable& lines = d.lines;
  const FacePlane plane = s.search.work.plane;
  const double t = f32(double(d.settings.scaleFactor) * 0.5);
  const double norm =
      sqrt(double(plane.a) * plane.a + double(plane.b) * plane.b + double(plane.c) * plane.c);
  auto inSlab = [&](const Point3& v) {
    double distance =
        (double(plane.a) * v.x + double(plane.b) * v.y + double(plane.c) * v.z + plane.d) / norm;
    return distance >= -t && distance <= t;
  };
  const int firstFace = lines.faceNumber[first], secondFace = lines.faceNumber[second];
  for (int16_t& slot : s.candidate) slot = -1;
  s.candidate[0] = static_cast<int16_t>(first);
  int filled = 1;
  for (int k = first + 1; k < lines.count && filled < MaxCandidates; ++k) {
    if (!takesPart(s.search, k, layer, colour)) continue;
    int face = lines.faceNumber[k];
    if (face != -1 && face == firstFace) continue;
    if (face != -1 && face == secondFace && k != second) continue;
    if (inSlab(startOf(lines, k)) && inSlab(endOf(lines, k)))
      s.candidate[filled++] = static_cast<int16_t>(k);
  }
  int active = filled;
  while (active >= 3) {
    pruneLooseEnds(s, active, filled);
    if (active < 3) return;
    const float* hn = d.header.hn;
    Point3 from{f32(double(hn[2]) + 1e35), f32(double(hn[1] > hn[3] ? hn[1] : hn[3]) + 1e35), 0.0f};
    traceFace(s, active, filled, lowestVertex(s, filled, from));
  }
}

// First line i and second line j, which must meet at an endpoint and not be
// collinear; they span the seed plane.
void trySeedPair(Plain& s, int i, int j) {
  const DrawingStore& d = s.search.drawing;
  const LineTable& lines = d.lines;
  if (lines.faceNumber[i] != -1 && lines.faceNumber[j] == lines.faceNumber[i]) return;
  if (!takesPart(s.search, j, lines.layer[i], lines.colour[i])) return;
  const Point3 p1 = startOf(lines, i), p2 = endOf(lines, i);
  Point3 p3;
  if (same(s, startOf(lines, j), p1) || same(s, startOf(lines, j), p2))
    p3 = endOf(lines, j);
  else if (same(s, endOf(lines, j), p1) || same(s, endOf(lines, j), p2))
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
  computeFacePlane(s.search.work.plane, p3, p1, p2);
  collectPlaneLines(s, i, j, lines.layer[i], lines.colour[i]);
}

}  // namespace

void findLayerFacesPlainly(LoopSearch& search) {
  DrawingStore& d = search.drawing;
  const int count = d.lines.count;
  if (count < 3) return;
  for (int k = 0; k < LineRows; ++k) d.lines.faceNumber[k] = -1;
  Plain s{search, {}, {}, {}, {}};
  // The last two lines are never first lines, the last never a second line.
  for (int i = 0; i <= count - 3; ++i) {
    if (!takesPart(search, i, search.at.layer, d.lines.colour[i])) continue;
    ++search.loops.seedLineCounter;
    reportProgress(search.scene, f32(100.0 * search.loops.seedLineCounter / count));
    for (int j = i + 1; j <= count - 2; ++j) trySeedPair(s, i, j);
  }
}
