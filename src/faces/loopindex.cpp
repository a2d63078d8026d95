// Indexes of the loop finder: the solid lines of the layer being built, their
// endpoints hashed by position, and for one CandidateList the slots that meet at
// each endpoint. They return exactly what a scan over every line would find.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "faces/faces.h"

namespace {

// Coordinates farther out than this many tolerances are left to the plain scans,
// so that cell numbers stay exact and rounding stays far below the tolerance.
constexpr double IndexReach = 1e12;

int64_t cellOf(const LoopFinder& f, double v) {
  return static_cast<int64_t>(floor(v / f.cellSize));
}

int bucketOf(int64_t cx, int64_t cy) {
  uint64_t h = static_cast<uint64_t>(cx) * 0x9E3779B97F4A7C15ull ^
               static_cast<uint64_t>(cy) * 0xC2B2AE3D27D4EB4Full;
  return static_cast<int>((h ^ (h >> 31)) & (EndpointBuckets - 1));
}

bool indexable(float v, double reach) { return std::isfinite(v) && fabs(double(v)) <= reach; }

// The endpoints (2k + end) whose x and y may equal (x, y) under the tolerance;
// every endpoint that does equal it is among them.
int endpointsNear(LoopFinder& f, double tolerance, float x, float y) {
  double margin = 2.0 * tolerance;
  int64_t x0 = cellOf(f, x - margin), x1 = cellOf(f, x + margin);
  int64_t y0 = cellOf(f, y - margin), y1 = cellOf(f, y + margin);
  int n = 0;
  for (int64_t cx = x0; cx <= x1; ++cx)
    for (int64_t cy = y0; cy <= y1; ++cy)
      for (int e = f.bucketHead[bucketOf(cx, cy)]; e >= 0; e = f.nextInBucket[e])
        if (f.cellX[e] == cx && f.cellY[e] == cy) f.nearby[n++] = static_cast<int16_t>(e);
  f.budget.spent += NearbyUnits * n + 1;
  return n;
}

void sortShorts(int16_t* values, int n) { std::sort(values, values + n); }

float endX(const LineTable& lines, int k, int end) { return end == 0 ? lines.x1[k] : lines.x2[k]; }
float endY(const LineTable& lines, int k, int end) { return end == 0 ? lines.y1[k] : lines.y2[k]; }
float endZ(const LineTable& lines, int k, int end) { return end == 0 ? lines.z1[k] : lines.z2[k]; }

// The bits on purpose: 0 and -0, equal as values, are not the same point here.
bool sameBits(float a, float b) {
  return memcmp(&a, &b, sizeof a) == 0;  // NOLINT(bugprone-suspicious-memory-comparison)
}

void listMeetings(LoopSearch& search);
void indexSlabs(LoopSearch& search);

}  // namespace

void indexLayerLines(LoopSearch& search) {
  const DrawingStore& d = search.drawing;
  const LineTable& lines = d.lines;
  LoopFinder& f = search.loops;
  f.layerLineCount = 0;
  for (int k = 0; k < lines.count; ++k)
    if (lines.group[k] == search.at.group && lines.layer[k] == search.at.layer &&
        lines.lineType[k] == 1)
      f.layerLine[f.layerLineCount++] = static_cast<int16_t>(k);
  f.layerIndexed = true;
  ++f.angleLayerStamp;  // the angles remembered are of another layer's endpoints
  f.meetingsIndexed = false;
  f.coreIndexed = false;
  f.linkedCount = -1;
  for (int16_t& s : f.slotOf) s = -1;
  for (int& m : f.seconds.namedBy) m = -1;
  indexSlabs(search);

  double tolerance = d.extents.tolerance;
  double reach = tolerance * IndexReach;
  bool usable = tolerance > 0.0 && std::isfinite(reach);
  for (int n = 0; n < f.layerLineCount && usable; ++n) {
    int k = f.layerLine[n];
    usable = indexable(lines.x1[k], reach) && indexable(lines.y1[k], reach) &&
             indexable(lines.x2[k], reach) && indexable(lines.y2[k], reach);
  }
  f.endpointIndexed = usable;
  if (!usable) return;
  // A cell is wider than the whole range of x (or y) that can equal a point's.
  f.cellSize = 4.0 * tolerance;
  for (int16_t& h : f.bucketHead) h = -1;
  for (int n = 0; n < f.layerLineCount; ++n) {
    int k = f.layerLine[n];
    for (int end = 0; end < 2; ++end) {
      int e = 2 * k + end;
      f.cellX[e] = cellOf(f, endX(lines, k, end));
      f.cellY[e] = cellOf(f, endY(lines, k, end));
      int b = bucketOf(f.cellX[e], f.cellY[e]);
      f.nextInBucket[e] = f.bucketHead[b];
      f.bucketHead[b] = static_cast<int16_t>(e);
    }
  }
  listMeetings(search);
  indexLayerCore(f);
}

namespace {

// An endpoint before e (2k + end) at exactly e's point among those near it, -1 for none.
int samePointBefore(const LoopFinder& f, const LineTable& lines, int e, int found, float x, float y,
                    float z) {
  for (int m = 0; m < found; ++m) {
    int other = f.nearby[m] / 2, itsEnd = f.nearby[m] % 2;
    if (f.nearby[m] < e && endX(lines, other, itsEnd) == x && endY(lines, other, itsEnd) == y &&
        endZ(lines, other, itsEnd) == z)
      return f.nearby[m];
  }
  return -1;
}

// Endpoint e takes the list, and the links, of `same`, at exactly its point.
void shareMeetings(LoopFinder& f, int e, int same) {
  f.meetsOnlyItsPoint[e] = f.meetsOnlyItsPoint[same];
  f.meetingOwner[e] = f.meetingOwner[same];
  f.linkOwner[e] = f.linkOwner[same];
  f.meetingStart[e] = f.meetingStart[same];
  f.meetingCount[e] = f.meetingCount[same];
}

// Lists the endpoints that meet endpoint e, at x, y, z, among the `found`
// near it, from meeting[used] on; false when the table is full.
bool listEndpointMeetings(LoopSearch& search, int e, int found, float x, float y, float z,
                          int& used) {
  const LineTable& lines = search.drawing.lines;
  LoopFinder& f = search.loops;
  f.meetingOwner[e] = static_cast<int16_t>(e);
  f.meetingStart[e] = used;
  for (int m = 0; m < found; ++m) {
    int other = f.nearby[m] / 2, itsEnd = f.nearby[m] % 2;
    bool meets =
        itsEnd == 0 ? startMatches(search, other, x, y, z) : endMatches(search, other, x, y, z);
    if (!meets) continue;
    if (used == MeetingRoom) return false;
    f.meeting[used++] = f.nearby[m];
  }
  sortShorts(f.meeting + f.meetingStart[e], used - f.meetingStart[e]);
  bool alone = true;
  for (int m = f.meetingStart[e]; m < used && alone; ++m) {
    int other = f.meeting[m] / 2, itsEnd = f.meeting[m] % 2;
    alone = sameBits(endX(lines, other, itsEnd), x) && sameBits(endY(lines, other, itsEnd), y) &&
            sameBits(endZ(lines, other, itsEnd), z);
  }
  f.meetsOnlyItsPoint[e] = alone ? 1 : 0;
  f.meetingCount[e] = static_cast<int16_t>(used - f.meetingStart[e]);
  // Points a little apart, all within the tolerance of each other, meet
  // the same endpoints: the first of them met keeps the one list.
  f.linkOwner[e] = static_cast<int16_t>(e);
  int earlier = f.meeting[f.meetingStart[e]];
  if (earlier < e) {
    int owner = f.linkOwner[earlier];
    const int16_t* list = f.meeting + f.meetingStart[owner];
    if (f.meetingCount[owner] == f.meetingCount[e] &&
        std::equal(list, list + f.meetingCount[e], f.meeting + f.meetingStart[e])) {
      used = f.meetingStart[e];
      f.meetingStart[e] = f.meetingStart[owner];
      f.linkOwner[e] = static_cast<int16_t>(owner);
    }
  }
  return true;
}

// A list all of whose endpoints keep it as their own is closed.
void markClosedLists(LoopFinder& f) {
  for (int n = 0; n < f.layerLineCount; ++n)
    for (int end = 0; end < 2; ++end) {
      int e = 2 * f.layerLine[n] + end;
      if (f.linkOwner[e] != e) continue;
      bool closed = true;
      const int16_t* list = f.meeting + f.meetingStart[e];
      for (int m = 0; m < f.meetingCount[e] && closed; ++m) closed = f.linkOwner[list[m]] == e;
      f.listClosed[e] = closed ? 1 : 0;
    }
}

// Lists for every endpoint of the layer the endpoints equal to it in all three
// coordinates (itself included), so that a CandidateList is linked without
// comparing coordinates again. Endpoints at exactly the same point meet the
// same endpoints and share one list: outlines drawn many times over on top of
// each other would otherwise fill the table with copies. Endpoints whose
// lists hold the same endpoints share one list too, and the links made from it.
void listMeetings(LoopSearch& search) {
  const DrawingStore& d = search.drawing;
  const LineTable& lines = d.lines;
  LoopFinder& f = search.loops;
  f.meetingsIndexed = false;
  int used = 0;
  for (int n = 0; n < f.layerLineCount; ++n) {
    int k = f.layerLine[n];
    for (int end = 0; end < 2; ++end) {
      int e = 2 * k + end;
      float x = endX(lines, k, end), y = endY(lines, k, end), z = endZ(lines, k, end);
      int found = endpointsNear(f, d.extents.tolerance, x, y);
      int same = samePointBefore(f, lines, e, found, x, y, z);
      if (same >= 0)
        shareMeetings(f, e, same);
      else if (!listEndpointMeetings(search, e, found, x, y, z, used))
        return;
    }
  }
  markClosedLists(f);
  f.meetingsIndexed = true;
}

}  // namespace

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

// Bounds of every leaf and node over the layer's lines; a layer with a
// coordinate that is not finite is left to the plain test.
void indexSlabs(LoopSearch& search) {
  const LineTable& lines = search.drawing.lines;
  LoopFinder& f = search.loops;
  f.slabIndexed = false;
  f.gatheredFirst = -1;
  const int count = f.layerLineCount;
  for (int n = 0; n < count; ++n) {
    int k = f.layerLine[n];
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
      SlabBounds& box = f.slabNode[level][i];
      box = empty;
      if (level == 0) {
        for (int n = i * SlabLeafLines; n < std::min(count, (i + 1) * SlabLeafLines); ++n) {
          int k = f.layerLine[n];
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
          widen(box, f.slabNode[level - 1][j]);
      }
      f.slabBox[level][i] = boxOf(box);
    }
  }
  f.slabIndexed = true;
}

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

int nextSlabLeaf(LoopFinder& f, const SlabQuery& q, int n, int& end, int& side) {
  const int count = f.layerLineCount;
  while (n < count) {
    bool skipped = false;
    for (int level = SlabLevels - 1; level >= 0 && !skipped; --level) {
      int shift = slabShift(level);
      // A leaf is looked at from inside too; a higher node only from its start.
      if (level > 0 && (n & ((1 << shift) - 1)) != 0) continue;
      f.budget.spent += SlabTestUnits;
      side = slabSide(f.slabBox[level][n >> shift], q);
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

bool slabHolds(LoopFinder& f, const SlabQuery& q, const SlabBox& box) {
  f.budget.spent += SlabTestUnits;
  return slabSide(box, q) == SlabInside;
}

SlabBox slabBoxOf(const SlabBounds& bounds) { return boxOf(bounds); }

void widenByLeaf(LoopFinder& f, SlabBounds& bounds, int n, bool first) {
  const SlabBounds& leaf = f.slabNode[0][n / SlabLeafLines];
  if (first)
    bounds = leaf;
  else
    widen(bounds, leaf);
}

int findSecondLines(LoopSearch& search, int first) {
  const DrawingStore& d = search.drawing;
  const LineTable& lines = d.lines;
  LoopFinder& f = search.loops;
  int last = lines.count - 2;  // the last line is never a second line
  int n = 0;
  // The meeting lists hold exactly the endpoints that match; the endpoints
  // near a point only may.
  f.seconds.endsKnown = f.endpointIndexed && f.meetingsIndexed;
  if (!f.endpointIndexed) {
    for (int j = first + 1; j <= last; ++j) f.seconds.line[n++] = static_cast<int16_t>(j);
    return n;
  }
  // Only a line with an endpoint at one of the first line's can pair with it.
  auto take = [&](int endpoint) {
    int j = endpoint / 2;
    if (j <= first || j > last) return;
    if (f.seconds.namedBy[j] != first) {
      f.seconds.namedBy[j] = first;
      f.seconds.ends[j] = 0;
      f.seconds.line[n++] = static_cast<int16_t>(j);
    }
    f.seconds.ends[j] = static_cast<uint8_t>(f.seconds.ends[j] | (1 << (endpoint % 2)));
  };
  if (f.meetingsIndexed) {
    // The two sorted meeting lists, merged, give the lines in increasing order.
    const int16_t* a = f.meeting + f.meetingStart[2 * first];
    const int16_t* b = f.meeting + f.meetingStart[2 * first + 1];
    const int16_t* aEnd = a + f.meetingCount[2 * first];
    const int16_t* bEnd = b + f.meetingCount[2 * first + 1];
    while (a < aEnd || b < bEnd) take(b == bEnd || (a < aEnd && *a <= *b) ? *a++ : *b++);
    return n;
  }
  for (int end = 0; end < 2; ++end) {
    int found =
        endpointsNear(f, d.extents.tolerance, endX(lines, first, end), endY(lines, first, end));
    for (int m = 0; m < found; ++m) take(f.nearby[m]);
  }
  sortShorts(f.seconds.line, n);
  return n;
}

namespace {

// For every slot the groups whose lists hold it, in a counting pass.
void listMembers(LoopFinder& f, int filled) {
  for (int q = 0; q <= filled; ++q) f.memberStart[q] = 0;
  for (int g = 0; g < f.groupCount; ++g)
    for (int n = 0; n < f.groupLength[g]; ++n)
      ++f.memberStart[f.link[f.groupStart[g] + n].slot + 1];
  for (int q = 0; q < filled; ++q) f.memberStart[q + 1] += f.memberStart[q];
  for (int q = 0; q < filled; ++q) f.touched[q] = 0;
  for (int g = 0; g < f.groupCount; ++g)
    for (int n = 0; n < f.groupLength[g]; ++n) {
      int q = f.link[f.groupStart[g] + n].slot;
      f.member[f.memberStart[q] + f.touched[q]++] = static_cast<int16_t>(g);
    }
}

// A meeting list longer than this many times the filled slots is searched
// slot by slot.
constexpr int LongMeeting = 8;
// Budget units of looking a slot up in a sorted list, or sorting it in.
constexpr int LookupWork = 8;
// Of a meeting list longer than this, only the part that can hold the
// CandidateList's lines is read.
constexpr int LongMeetingPart = 32;

// Budget units of reading the meeting list of endpoint e for the links of a
// CandidateList whose lines lie from endpoint lowest to endpoint highest:
// the part of it read, or the lookups made.
int64_t readingUnits(const LoopFinder& f, int e, int filled, int lowest, int highest) {
  const int count = f.meetingCount[e];
  if (count > LongMeeting * filled) return 2 * filled * LookupWork;
  if (count <= LongMeetingPart) return count;
  const int16_t* meeting = f.meeting + f.meetingStart[e];
  const int16_t* from = std::lower_bound(meeting, meeting + count, lowest);
  const int16_t* to = std::upper_bound(from, meeting + count, highest);
  return 2 * LookupWork + (to - from);
}

// The point groups of a CandidateList whose slots all hold lines, numbered
// as the slots' endpoints first meet them, with the number of links each
// will hold: both ends of one line in one group make one link.
void numberGroupsByOwner(LoopFinder& f, int filled) {
  const int stamp = ++f.linkStamp;
  const int lowest = 2 * f.candidate[0], highest = 2 * f.candidate[filled - 1] + 1;
  f.groupCount = 0;
  for (int p = 0; p < filled; ++p)
    for (int end = 0; end < 2; ++end) {
      const int e = 2 * f.candidate[p] + end, owner = f.linkOwner[e];
      f.slotOwner[p][end] = static_cast<int16_t>(owner);
      if (f.ownerStamp[owner] != stamp) {
        const int group = f.groupCount++;
        f.ownerStamp[owner] = stamp;
        f.ownerGroup[owner] = static_cast<int16_t>(group);
        f.groupExact[group] = f.meetsOnlyItsPoint[e];
        f.groupEndpoint[group] = static_cast<int16_t>(e);
        f.groupLength[group] = 0;
        f.budget.spent += readingUnits(f, e, filled, lowest, highest);
      }
      const int group = f.ownerGroup[owner];
      f.groupOf[p][end] = static_cast<int16_t>(group);
      if (end == 0 || group != f.groupOf[p][0]) ++f.groupLength[group];
    }
}

// The links of the groups numbered, in slot order, and each slot's endpoints' links.
void fillLinksByOwner(LoopFinder& f, int filled) {
  int next[2 * CandidateRoom];
  int used = 0;
  for (int g = 0; g < f.groupCount; ++g) {
    f.groupStart[g] = next[g] = used;
    used += f.groupLength[g];
  }
  for (int p = 0; p < filled; ++p)
    for (int end = 0; end < 2; ++end) {
      const int g = f.groupOf[p][end];
      f.linkStart[p][end] = f.groupStart[g];
      f.linkCount[p][end] = f.groupLength[g];
      if (end == 1 && g == f.groupOf[p][0])
        f.link[next[g] - 1].ends = 3;
      else
        f.link[next[g]++] = {static_cast<int16_t>(p), static_cast<uint8_t>(1 << end)};
    }
  // The links are read twice more for the members.
  f.budget.spent += 2 * used;
}

// The groups that hold each slot: those of its own endpoints, in increasing order.
void listOwnMembers(LoopFinder& f, int filled) {
  int m = 0;
  for (int q = 0; q < filled; ++q) {
    const int a = f.groupOf[q][0], b = f.groupOf[q][1];
    f.memberStart[q] = m;
    f.member[m++] = static_cast<int16_t>(std::min(a, b));
    if (a != b) f.member[m++] = static_cast<int16_t>(std::max(a, b));
  }
  f.memberStart[filled] = m;
}

// The links of the slots whose lines have an endpoint in the sorted meeting
// list, each looked up there in slot order, from link[used] on; the new end.
int linkByLookup(LoopFinder& f, int filled, const int16_t* meeting, int count, int used) {
  const int16_t* last = meeting + count;
  for (int q = 0; q < filled; ++q) {
    int m = f.candidate[q];
    if (m < 0) continue;
    int ends = 0;
    for (int itsEnd = 0; itsEnd < 2; ++itsEnd)
      if (std::binary_search(meeting, last, static_cast<int16_t>(2 * m + itsEnd)))
        ends |= 1 << itsEnd;
    if (ends != 0) f.link[used++] = {static_cast<int16_t>(q), static_cast<uint8_t>(ends)};
  }
  return used;
}

// The links of the slots whose lines have an endpoint in the part from..to
// of a meeting list, read in order, from link[used] on; the new end.
int linkByReading(LoopFinder& f, const int16_t* from, const int16_t* to, int used) {
  const int start = used;
  for (const int16_t* n = from; n < to; ++n) {
    int q = f.slotOf[*n / 2];
    if (q < 0) continue;
    // Both ends of one line follow each other in the list.
    uint8_t bit = static_cast<uint8_t>(1 << (*n % 2));
    if (used > start && f.link[used - 1].slot == q)
      f.link[used - 1].ends = static_cast<uint8_t>(f.link[used - 1].ends | bit);
    else
      f.link[used++] = {static_cast<int16_t>(q), bit};
  }
  return used;
}

// Links of slots in increasing line order come straight from the meeting lists;
// endpoints that share a meeting list share their links too.
void linkFromMeetings(LoopFinder& f, int filled) {
  int used = 0;
  int stamp = ++f.linkStamp;
  f.groupCount = 0;
  // The slots hold increasing lines: only the part of a sorted meeting list
  // between the endpoints of the first and the last of them can hold a slot's.
  int lowest = -1, highest = -1;
  for (int p = 0; p < filled; ++p)
    if (f.candidate[p] >= 0) {
      if (lowest < 0) lowest = 2 * f.candidate[p];
      highest = 2 * f.candidate[p] + 1;
    }
  for (int p = 0; p < filled; ++p) {
    int k = f.candidate[p];
    if (k < 0) continue;
    for (int end = 0; end < 2; ++end) {
      int e = 2 * k + end;
      int owner = f.linkOwner[e];
      f.slotOwner[p][end] = static_cast<int16_t>(owner);
      if (f.ownerStamp[owner] == stamp) {
        f.linkStart[p][end] = f.ownerLinkStart[owner];
        f.linkCount[p][end] = f.ownerLinkCount[owner];
        f.groupOf[p][end] = f.ownerGroup[owner];
        continue;
      }
      int group = f.groupCount++;
      f.groupOf[p][end] = static_cast<int16_t>(group);
      f.ownerGroup[owner] = static_cast<int16_t>(group);
      f.groupStart[group] = used;
      f.groupExact[group] = f.meetsOnlyItsPoint[e];
      f.groupEndpoint[group] = static_cast<int16_t>(e);
      f.linkStart[p][end] = used;
      const int16_t* meeting = f.meeting + f.meetingStart[e];
      f.budget.spent += readingUnits(f, e, filled, lowest, highest);
      if (f.meetingCount[e] > LongMeeting * filled) {
        // Many lines meet here and few were gathered: the slots are looked
        // up in the sorted list instead, in the same order.
        used = linkByLookup(f, filled, meeting, f.meetingCount[e], used);
      } else {
        const int16_t* from = meeting;
        const int16_t* to = meeting + f.meetingCount[e];
        if (to - from > LongMeetingPart) {
          from = std::lower_bound(from, to, lowest);
          to = std::upper_bound(from, to, highest);
        }
        used = linkByReading(f, from, to, used);
      }
      f.linkCount[p][end] = static_cast<int16_t>(used - f.linkStart[p][end]);
      f.groupLength[group] = f.linkCount[p][end];
      f.ownerStamp[owner] = stamp;
      f.ownerLinkStart[owner] = f.linkStart[p][end];
      f.ownerLinkCount[owner] = f.linkCount[p][end];
    }
  }
  // The links are read twice more for the members.
  f.budget.spent += 2 * used;
  listMembers(f, filled);
}

// Where the meeting lists of all the slots' endpoints are closed, an
// endpoint lies in a list exactly when it shares it (its own is the list),
// so a slot meets the endpoints of a list exactly where one of its own
// endpoints has that list's owner: the groups and their links come from the
// slots' own owners, in slot order, as reading the lists gives them. The
// budget is charged as for reading them. False, doing nothing, elsewhere.
bool linkByOwners(LoopFinder& f, int filled) {
  for (int p = 0; p < filled; ++p) {
    const int k = f.candidate[p];
    if (k < 0 || f.listClosed[f.linkOwner[2 * k]] == 0 || f.listClosed[f.linkOwner[2 * k + 1]] == 0)
      return false;
  }
  numberGroupsByOwner(f, filled);
  fillLinksByOwner(f, filled);
  listOwnMembers(f, filled);
  tookShortcut(f, LinksFromOwners);
  return true;
}

// Links found by comparing coordinates: through the endpoint index when the
// lines are in it, else every slot with every slot.
void linkByComparing(LoopSearch& search, int filled, bool indexed) {
  const DrawingStore& d = search.drawing;
  const LineTable& lines = d.lines;
  LoopFinder& f = search.loops;
  int used = 0;
  for (int p = 0; p < filled; ++p) {
    int k = f.candidate[p];
    if (k < 0) continue;
    for (int end = 0; end < 2; ++end) {
      float x = endX(lines, k, end), y = endY(lines, k, end), z = endZ(lines, k, end);
      f.linkStart[p][end] = used;
      if (!indexed) {
        f.budget.spent += NearbyUnits * filled;
        for (int q = 0; q < filled; ++q) {
          int m = f.candidate[q];
          if (m < 0) continue;
          int ends =
              (startMatches(search, m, x, y, z) ? 1 : 0) | (endMatches(search, m, x, y, z) ? 2 : 0);
          if (ends != 0) f.link[used++] = {static_cast<int16_t>(q), static_cast<uint8_t>(ends)};
        }
      } else {
        int found = endpointsNear(f, d.extents.tolerance, x, y);
        int seen = 0;
        for (int n = 0; n < found; ++n) {
          int m = f.nearby[n] / 2, itsEnd = f.nearby[n] % 2;
          int q = f.slotOf[m];
          if (q < 0) continue;
          bool meets =
              itsEnd == 0 ? startMatches(search, m, x, y, z) : endMatches(search, m, x, y, z);
          if (!meets) continue;
          if (f.endsSeen[q] == 0) f.touched[seen++] = static_cast<int16_t>(q);
          f.endsSeen[q] = static_cast<uint8_t>(f.endsSeen[q] | (1 << itsEnd));
        }
        sortShorts(f.touched, seen);
        f.budget.spent += LookupWork * seen;
        for (int n = 0; n < seen; ++n) {
          int q = f.touched[n];
          f.link[used++] = {static_cast<int16_t>(q), f.endsSeen[q]};
          f.endsSeen[q] = 0;
        }
      }
      f.linkCount[p][end] = static_cast<int16_t>(used - f.linkStart[p][end]);
    }
  }
}

// Links through the lines' slots: from the meeting lists, or by comparing.
void linkBySlots(LoopSearch& search, int filled, bool indexed, bool fromMeetings) {
  LoopFinder& f = search.loops;
  if (indexed)
    for (int p = 0; p < filled; ++p)
      if (f.candidate[p] >= 0) f.slotOf[f.candidate[p]] = static_cast<int16_t>(p);
  if (fromMeetings)
    linkFromMeetings(f, filled);
  else
    linkByComparing(search, filled, indexed);
  if (indexed)
    for (int p = 0; p < filled; ++p)
      if (f.candidate[p] >= 0) f.slotOf[f.candidate[p]] = -1;
}

}  // namespace

void linkCandidates(LoopSearch& search, int filled) {
  const DrawingStore& d = search.drawing;
  const LineTable& lines = d.lines;
  LoopFinder& f = search.loops;
  ZAF_ASSERT(filled >= 1 && filled <= MaxCandidates);
  f.degreesCounted = false;
  // The angles worked out for the walks of the last CandidateList are stale.
  ++f.walksStamp;
  bool indexed = f.endpointIndexed, ordered = true;
  for (int p = 0, last = -1; p < filled; ++p) {
    int k = f.candidate[p];
    if (k < 0) continue;
    indexed = indexed && lines.group[k] == search.at.group && lines.layer[k] == search.at.layer &&
              lines.lineType[k] == 1;
    ordered = ordered && k > last;
    last = k;
  }
  bool fromMeetings = indexed && ordered && f.meetingsIndexed;
  // The seed pairs of one first line often gather the same lines again.
  if (fromMeetings && f.linkedCount == filled) {
    bool same = true;
    for (int p = 0; p < filled && same; ++p) same = f.linkedLine[p] == f.candidate[p];
    if (same) return;
  }
  f.linkedCount = -1;
  for (int p = 0; p < filled; ++p) {
    f.linkStart[p][0] = f.linkStart[p][1] = 0;
    f.linkCount[p][0] = f.linkCount[p][1] = 0;
  }
  f.grouped = fromMeetings;
  if (!fromMeetings || !linkByOwners(f, filled)) linkBySlots(search, filled, indexed, fromMeetings);
  f.budget.spent += filled;
  if (fromMeetings) {
    for (int p = 0; p < filled; ++p) f.linkedLine[p] = f.candidate[p];
    f.linkedCount = filled;
  }
}

void countEndDegrees(LoopFinder& f, int filled) {
  // The counts are made once for a CandidateList and then follow every drop.
  if (f.degreesCounted) return;
  f.degreesCounted = true;
  if (f.grouped) {
    f.looseGroupCount = 0;
    for (int g = 0; g < f.groupCount; ++g) {
      f.groupFirst[g] = 0;
      const SlotLink* link = f.link + f.groupStart[g];
      int degree = 0;
      for (int n = 0; n < f.groupLength[g]; ++n)
        if (f.candidate[link[n].slot] >= 0) ++degree;
      f.budget.spent += f.groupLength[g];
      f.groupDegree[g] = static_cast<int16_t>(degree);
      if (degree == 1) f.looseGroup[f.looseGroupCount++] = static_cast<int16_t>(g);
    }
    return;
  }
  for (int p = 0; p < filled; ++p) {
    f.endDegree[p][0] = f.endDegree[p][1] = 0;
    if (f.candidate[p] < 0) continue;
    for (int e = 0; e < 2; ++e) {
      const SlotLink* link = f.link + f.linkStart[p][e];
      int degree = 0;
      for (int n = 0; n < f.linkCount[p][e]; ++n)
        if (f.candidate[link[n].slot] >= 0) ++degree;
      f.endDegree[p][e] = static_cast<uint8_t>(degree);
    }
  }
}

// Takes a slot out of the CandidateList. The slots meeting its endpoints no
// longer count it at those endpoints.
void dropSlot(LoopFinder& f, int q) {
  // Only a slot still in the list leaves it, and only once.
  ZAF_ASSERT(q >= 0 && q < MaxCandidates && f.candidate[q] >= 0);
  f.candidate[q] = -1;
  if (!f.degreesCounted) return;
  if (f.grouped) {
    f.budget.spent += f.memberStart[q + 1] - f.memberStart[q] + 1;
    for (int m = f.memberStart[q]; m < f.memberStart[q + 1]; ++m) {
      int g = f.member[m];
      if (--f.groupDegree[g] == 1) f.looseGroup[f.looseGroupCount++] = static_cast<int16_t>(g);
    }
    return;
  }
  f.budget.spent += f.linkCount[q][0] + f.linkCount[q][1] + 1;
  int touched = 0;
  for (int e = 0; e < 2; ++e) {
    const SlotLink* link = f.link + f.linkStart[q][e];
    for (int n = 0; n < f.linkCount[q][e]; ++n) {
      int p = link[n].slot;
      if (f.candidate[p] < 0) continue;
      if (f.endsSeen[p] == 0) f.touched[touched++] = static_cast<int16_t>(p);
      f.endsSeen[p] = static_cast<uint8_t>(f.endsSeen[p] | link[n].ends);
    }
  }
  for (int n = 0; n < touched; ++n) {
    int p = f.touched[n];
    for (int e = 0; e < 2; ++e)
      if ((f.endsSeen[p] & (1 << e)) != 0) --f.endDegree[p][e];
    f.endsSeen[p] = 0;
  }
}

int findLooseSlots(LoopFinder& f, int filled) {
  int loose = 0;
  if (!f.grouped) {
    for (int p = 0; p < filled; ++p)
      if (f.candidate[p] >= 0 && (f.endDegree[p][0] == 1 || f.endDegree[p][1] == 1))
        f.dropping[loose++] = static_cast<int16_t>(p);
    f.budget.spent += filled;
    return loose;
  }
  // A group of one of its own endpoints whose degree is 1 makes a slot loose:
  // the group holds that slot alone. Every group whose degree came down to 1
  // since the last peeling is waiting. (Where equality is not transitive, a
  // group of a dropped slot's endpoint may hold one slot that other slots
  // still meet.)
  int stamp = ++f.peelStamp;
  for (int n = 0; n < f.looseGroupCount; ++n) {
    int g = f.looseGroup[n];
    if (f.groupDegree[g] != 1) continue;
    const SlotLink* link = f.link + f.groupStart[g];
    int m = 0;
    while (f.candidate[link[m].slot] < 0) ++m;
    f.budget.spent += m + 1;
    int p = link[m].slot;
    if (f.groupOf[p][0] != g && f.groupOf[p][1] != g) continue;
    if (f.slotStamp[p] == stamp) continue;
    f.slotStamp[p] = stamp;
    f.dropping[loose++] = static_cast<int16_t>(p);
  }
  f.looseGroupCount = 0;
  return loose;
}

namespace {

// The endpoint (2 * slot + end) of the first slot still in an exact group, at
// the group's point, the start point first, as the scan meets them.
int firstEndpointIn(LoopFinder& f, int g) {
  const SlotLink& first = f.link[f.groupStart[g] + firstLiveLink(f, g)];
  f.budget.spent += 1;
  return 2 * first.slot + ((first.ends & 1) != 0 ? 0 : 1);
}

}  // namespace

// The scan takes the first endpoint, in slot order, with the smallest y and of
// those the smallest x, if it lies below the start values. Where every group
// is exact, the endpoints at one point are the slots of its group, and a group
// whose degree has come down to 0 holds none. The first walk of a
// CandidateList scans; sorting the groups pays for the walks after it.
bool findLowestByGroups(LoopFinder& f, const LineTable& lines, float& x, float& y, float& z) {
  if (!f.grouped || !f.degreesCounted) return false;
  if (f.lowest.stamp != f.walksStamp) {
    f.lowest.stamp = f.walksStamp;
    f.lowest.state = 0;
    return false;
  }
  auto pointY = [&](int g) { return endY(lines, f.groupEndpoint[g] / 2, f.groupEndpoint[g] % 2); };
  auto pointX = [&](int g) { return endX(lines, f.groupEndpoint[g] / 2, f.groupEndpoint[g] % 2); };
  if (f.lowest.state == 0) {
    f.lowest.state = 2;
    for (int g = 0; g < f.groupCount; ++g)
      if (f.groupExact[g] == 0) return false;
    for (int g = 0; g < f.groupCount; ++g) f.lowest.order[g] = static_cast<int16_t>(g);
    // The endpoint index holds only points whose x and y are numbers.
    std::sort(f.lowest.order, f.lowest.order + f.groupCount, [&](int a, int b) {
      if (pointY(a) != pointY(b)) return pointY(a) < pointY(b);
      return pointX(a) < pointX(b);
    });
    f.budget.spent += 8 * f.groupCount;
    f.lowest.state = 1;
    f.lowest.next = 0;
  }
  if (f.lowest.state != 1) return false;
  const int16_t* order = f.lowest.order;
  int& next = f.lowest.next;
  while (next < f.groupCount && f.groupDegree[order[next]] == 0) ++next;
  f.walk.startEndpoint = -1;
  f.budget.spent += 1;
  if (next == f.groupCount) return true;
  // Of groups at the same x and y (their z differ), the one the scan meets first.
  float lowY = pointY(order[next]), lowX = pointX(order[next]);
  int best = firstEndpointIn(f, order[next]);
  for (int n = next + 1; n < f.groupCount; ++n) {
    int g = order[n];
    if (pointY(g) != lowY || pointX(g) != lowX) break;
    if (f.groupDegree[g] != 0) best = std::min(best, firstEndpointIn(f, g));
  }
  if (lowY < y || (lowY == y && lowX < x)) {
    int k = f.candidate[best / 2];
    x = endX(lines, k, best % 2);
    y = endY(lines, k, best % 2);
    z = endZ(lines, k, best % 2);
    f.walk.startEndpoint = best;
  }
  return true;
}

int startingEndpoint(const LoopSearch& search, const Point3& start) {
  const LoopFinder& f = search.loops;
  if (f.walk.startEndpoint < 0) return -1;
  int k = f.candidate[f.walk.startEndpoint / 2];
  if (k < 0) return -1;
  const LineTable& lines = search.drawing.lines;
  const int end = f.walk.startEndpoint % 2;
  bool at = endX(lines, k, end) == start.x && endY(lines, k, end) == start.y &&
            endZ(lines, k, end) == start.z;
  return at ? f.walk.startEndpoint : -1;
}

void findFarPoints(LoopFinder& f, int g) {
  // Slots only leave the CandidateList while it is walked: the points found
  // for those still in it hold for the walks after.
  f.groupFarStamp[g] = f.walksStamp;
  int kinds = 0;
  const SlotLink* link = f.link + f.groupStart[g];
  int n = 0;
  for (; n < f.groupLength[g] && kinds <= 2; ++n) {
    const int q = link[n].slot, k = f.candidate[q];
    if (k < 0) continue;
    for (int end = 0; end < 2; ++end) {
      // A start point here leads to the end point, and an end point to the start.
      if ((link[n].ends & (1 << end)) == 0) continue;
      const int far = 1 - end;
      const int owner = f.slotOwner[q][far];
      if (f.meetsOnlyItsPoint[2 * k + far] == 0) kinds = 3;
      if (kinds >= 1 && f.groupFarOwner[g][0] == owner) continue;
      if (kinds >= 2 && f.groupFarOwner[g][1] == owner) continue;
      if (kinds < 2) f.groupFarOwner[g][kinds] = static_cast<int16_t>(owner);
      if (kinds < 3) ++kinds;
    }
  }
  f.budget.spent += n;
  f.groupFarKinds[g] = static_cast<uint8_t>(kinds);
}
