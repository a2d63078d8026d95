// The loop finder's records of one layer: its solid lines, their endpoints
// hashed by position, and the endpoints that meet each endpoint. They answer
// exactly what a scan over every line would find.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "faces/faces.h"

namespace {

// Coordinates farther out than this many tolerances are left to the plain scans,
// so that cell numbers stay exact and rounding stays far below the tolerance.
constexpr double IndexReach = 1e12;

int64_t cellOf(const EndpointIndex& index, double v) {
  return static_cast<int64_t>(floor(v / index.cellSize));
}

int bucketOf(int64_t cx, int64_t cy) {
  uint64_t h = static_cast<uint64_t>(cx) * 0x9E3779B97F4A7C15ull ^
               static_cast<uint64_t>(cy) * 0xC2B2AE3D27D4EB4Full;
  return static_cast<int>((h ^ (h >> 31)) & (EndpointBuckets - 1));
}

bool indexable(float v, double reach) { return std::isfinite(v) && fabs(double(v)) <= reach; }

// The bits on purpose: 0 and -0, equal as values, are not the same point here.
bool sameBits(float a, float b) {
  return memcmp(&a, &b, sizeof a) == 0;  // NOLINT(bugprone-suspicious-memory-comparison)
}

// Endpoint `end` of line k equals (x, y, z) within the tolerance, as the
// search's own matching has it.
bool endpointMatches(const DrawingStore& d, int k, int end, float x, float y, float z) {
  const LineTable& lines = d.lines;
  return coordinatesEqual(d, endX(lines, k, end), x) &&
         coordinatesEqual(d, endY(lines, k, end), y) && coordinatesEqual(d, endZ(lines, k, end), z);
}

}  // namespace

void listLayerLines(LayerLines& layer, const LineTable& lines, const LayerAt& at) {
  layer.count = 0;
  for (int k = 0; k < lines.count; ++k)
    if (lines.group[k] == at.group && lines.layer[k] == at.layer && lines.lineType[k] == 1)
      layer.line[layer.count++] = static_cast<int16_t>(k);
}

void indexEndpoints(EndpointIndex& index, const LayerLines& layer, const LineTable& lines,
                    double tolerance) {
  double reach = tolerance * IndexReach;
  bool usable = tolerance > 0.0 && std::isfinite(reach);
  for (int n = 0; n < layer.count && usable; ++n) {
    int k = layer.line[n];
    usable = indexable(lines.x1[k], reach) && indexable(lines.y1[k], reach) &&
             indexable(lines.x2[k], reach) && indexable(lines.y2[k], reach);
  }
  index.usable = usable;
  if (!usable) return;
  // A cell is wider than the whole range of x (or y) that can equal a point's.
  index.cellSize = 4.0 * tolerance;
  for (int16_t& h : index.bucketHead) h = -1;
  for (int n = 0; n < layer.count; ++n) {
    int k = layer.line[n];
    for (int end = 0; end < 2; ++end) {
      int e = 2 * k + end;
      index.cellX[e] = cellOf(index, endX(lines, k, end));
      index.cellY[e] = cellOf(index, endY(lines, k, end));
      int b = bucketOf(index.cellX[e], index.cellY[e]);
      index.nextInBucket[e] = index.bucketHead[b];
      index.bucketHead[b] = static_cast<int16_t>(e);
    }
  }
}

int endpointsNear(EndpointIndex& index, FaceBudget& budget, double tolerance, float x, float y) {
  ZAF_ASSERT(index.usable);
  double margin = 2.0 * tolerance;
  int64_t x0 = cellOf(index, x - margin), x1 = cellOf(index, x + margin);
  int64_t y0 = cellOf(index, y - margin), y1 = cellOf(index, y + margin);
  int n = 0;
  for (int64_t cx = x0; cx <= x1; ++cx)
    for (int64_t cy = y0; cy <= y1; ++cy)
      for (int e = index.bucketHead[bucketOf(cx, cy)]; e >= 0; e = index.nextInBucket[e])
        if (index.cellX[e] == cx && index.cellY[e] == cy)
          index.nearby[n++] = static_cast<int16_t>(e);
  budget.spent += NearbyUnits * n + 1;
  return n;
}

namespace {

// An endpoint before e (2k + end) at exactly e's point among those near it, -1 for none.
int samePointBefore(const EndpointIndex& index, const LineTable& lines, int e, int found, float x,
                    float y, float z) {
  for (int m = 0; m < found; ++m) {
    int other = index.nearby[m] / 2, itsEnd = index.nearby[m] % 2;
    if (index.nearby[m] < e && endX(lines, other, itsEnd) == x && endY(lines, other, itsEnd) == y &&
        endZ(lines, other, itsEnd) == z)
      return index.nearby[m];
  }
  return -1;
}

// Endpoint e takes the list, and the links, of `same`, at exactly its point.
void shareMeetings(MeetingLists& m, int e, int same) {
  m.onlyItsPoint[e] = m.onlyItsPoint[same];
  m.pointOwner[e] = m.pointOwner[same];
  m.owner[e] = m.owner[same];
  m.start[e] = m.start[same];
  m.count[e] = m.count[same];
}

// Whether every endpoint in the list of e lies at exactly (x, y, z), bit for bit.
bool listAtOnePoint(const MeetingLists& m, const LineTable& lines, int e, int used, float x,
                    float y, float z) {
  bool alone = true;
  for (int n = m.start[e]; n < used && alone; ++n) {
    int other = m.endpoint[n] / 2, itsEnd = m.endpoint[n] % 2;
    alone = sameBits(endX(lines, other, itsEnd), x) && sameBits(endY(lines, other, itsEnd), y) &&
            sameBits(endZ(lines, other, itsEnd), z);
  }
  return alone;
}

// Lists the endpoints that meet endpoint e, at x, y, z, among the `found`
// near it, from endpoint[used] on; false when the table is full.
bool listEndpointMeetings(MeetingLists& m, const EndpointIndex& index, const DrawingStore& d, int e,
                          int found, float x, float y, float z, int& used) {
  m.pointOwner[e] = static_cast<int16_t>(e);
  m.start[e] = used;
  for (int n = 0; n < found; ++n) {
    if (!endpointMatches(d, index.nearby[n] / 2, index.nearby[n] % 2, x, y, z)) continue;
    if (used == MeetingRoom) return false;
    m.endpoint[used++] = index.nearby[n];
  }
  std::sort(m.endpoint + m.start[e], m.endpoint + used);
  m.onlyItsPoint[e] = listAtOnePoint(m, d.lines, e, used, x, y, z) ? 1 : 0;
  m.count[e] = static_cast<int16_t>(used - m.start[e]);
  // Points a little apart, all within the tolerance of each other, meet
  // the same endpoints: the first of them met keeps the one list.
  m.owner[e] = static_cast<int16_t>(e);
  int earlier = m.endpoint[m.start[e]];
  if (earlier < e) {
    int owner = m.owner[earlier];
    const int16_t* list = meetingsOf(m, owner);
    if (m.count[owner] == m.count[e] && std::equal(list, list + m.count[e], meetingsOf(m, e))) {
      used = m.start[e];
      m.start[e] = m.start[owner];
      m.owner[e] = static_cast<int16_t>(owner);
    }
  }
  return true;
}

// A list all of whose endpoints keep it as their own is closed.
void markClosedLists(MeetingLists& m, const LayerLines& layer) {
  for (int n = 0; n < layer.count; ++n)
    for (int end = 0; end < 2; ++end) {
      int e = 2 * layer.line[n] + end;
      if (m.owner[e] != e) continue;
      bool closed = true;
      const int16_t* list = meetingsOf(m, e);
      for (int i = 0; i < m.count[e] && closed; ++i) closed = m.owner[list[i]] == e;
      m.closed[e] = closed ? 1 : 0;
    }
}

}  // namespace

// Endpoints at exactly the same point meet the same endpoints and share one
// list: outlines drawn many times over on top of each other would otherwise
// fill the table with copies. Endpoints whose lists hold the same endpoints
// share one list too, and the links made from it.
void listMeetings(MeetingLists& meetings, EndpointIndex& index, const LayerLines& layer,
                  const DrawingStore& d, FaceBudget& budget) {
  const LineTable& lines = d.lines;
  meetings.listed = false;
  if (!index.usable) return;
  int used = 0;
  for (int n = 0; n < layer.count; ++n) {
    int k = layer.line[n];
    for (int end = 0; end < 2; ++end) {
      int e = 2 * k + end;
      float x = endX(lines, k, end), y = endY(lines, k, end), z = endZ(lines, k, end);
      int found = endpointsNear(index, budget, d.extents.tolerance, x, y);
      int same = samePointBefore(index, lines, e, found, x, y, z);
      if (same >= 0)
        shareMeetings(meetings, e, same);
      else if (!listEndpointMeetings(meetings, index, d, e, found, x, y, z, used))
        return;
    }
  }
  markClosedLists(meetings, layer);
  meetings.listed = true;
}

void beginLayerSearch(LoopSearch& search) {
  const DrawingStore& d = search.drawing;
  LoopFinder& f = search.loops;
  listLayerLines(f.layer, d.lines, search.at);
  indexSlabs(f.slabs, f.layer, d.lines);
  indexEndpoints(f.endpoints, f.layer, d.lines, d.extents.tolerance);
  listMeetings(f.meetings, f.endpoints, f.layer, d, f.budget);
  indexLayerCore(f.core, f.meetings, f.layer);
  forgetLastGathering(f.gathered);
  beginRememberedAngles(f.angles);
  beginLineAngles(f.lineAngles);
  beginLayerWalkBounds(f.layerWalks);
  beginRecentWalks(f.recent);
  forgetLastLinked(f.lastLinked);
  clearLinkScratch(f.scratch);
  // What the seed pairs of another layer left.
  for (int& m : f.seconds.namedBy) m = -1;
}
