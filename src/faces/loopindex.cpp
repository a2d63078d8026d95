// Indexes of the loop finder over the layer's records: the second lines of a
// first line, and for one CandidateList the slots that meet at each endpoint,
// their point groups and the lowest vertex from them. They return exactly
// what a scan over every line would find.
#include <algorithm>
#include <cstring>

#include "faces/faces.h"

namespace {

void sortShorts(int16_t* values, int n) { std::sort(values, values + n); }

}  // namespace

int findSecondLines(SecondLines& seconds, EndpointIndex& index, const MeetingLists& meetings,
                    FaceBudget& budget, const DrawingStore& d, int first) {
  const LineTable& lines = d.lines;
  int last = lines.count - 2;  // the last line is never a second line
  int n = 0;
  // The meeting lists hold exactly the endpoints that match; the endpoints
  // near a point only may.
  seconds.endsKnown = index.usable && meetings.listed;
  if (!index.usable) {
    for (int j = first + 1; j <= last; ++j) seconds.line[n++] = static_cast<int16_t>(j);
    return n;
  }
  // Only a line with an endpoint at one of the first line's can pair with it.
  auto take = [&](int endpoint) {
    int j = endpoint / 2;
    if (j <= first || j > last) return;
    if (seconds.namedBy[j] != first) {
      seconds.namedBy[j] = first;
      seconds.ends[j] = 0;
      seconds.line[n++] = static_cast<int16_t>(j);
    }
    seconds.ends[j] = static_cast<uint8_t>(seconds.ends[j] | (1 << (endpoint % 2)));
  };
  if (meetings.listed) {
    // The two sorted meeting lists, merged, give the lines in increasing order.
    const int16_t* a = meetingsOf(meetings, 2 * first);
    const int16_t* b = meetingsOf(meetings, 2 * first + 1);
    const int16_t* aEnd = a + meetings.count[2 * first];
    const int16_t* bEnd = b + meetings.count[2 * first + 1];
    while (a < aEnd || b < bEnd) take(b == bEnd || (a < aEnd && *a <= *b) ? *a++ : *b++);
    return n;
  }
  for (int end = 0; end < 2; ++end) {
    int found = endpointsNear(index, budget, d.extents.tolerance, endX(lines, first, end),
                              endY(lines, first, end));
    for (int m = 0; m < found; ++m) take(index.nearby[m]);
  }
  sortShorts(seconds.line, n);
  return n;
}

namespace {

// For every slot the groups whose lists hold it, in a counting pass.
void listMembers(PointGroups& groups, const CandidateLinks& links, LinkScratch& scratch,
                 int filled) {
  for (int q = 0; q <= filled; ++q) groups.memberStart[q] = 0;
  for (int g = 0; g < groups.count; ++g)
    for (int n = 0; n < groups.length[g]; ++n)
      ++groups.memberStart[links.link[groups.start[g] + n].slot + 1];
  for (int q = 0; q < filled; ++q) groups.memberStart[q + 1] += groups.memberStart[q];
  for (int q = 0; q < filled; ++q) scratch.touched[q] = 0;
  for (int g = 0; g < groups.count; ++g)
    for (int n = 0; n < groups.length[g]; ++n) {
      int q = links.link[groups.start[g] + n].slot;
      groups.member[groups.memberStart[q] + scratch.touched[q]++] = static_cast<int16_t>(g);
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

// Budget units of reading the part of a long meeting list that can hold the
// CandidateList's lines, from endpoint lowest to endpoint highest.
int64_t trimmedReadingUnits(const MeetingLists& meetings, int e, int lowest, int highest) {
  const int count = meetings.count[e];
  const int16_t* meeting = meetingsOf(meetings, e);
  const int16_t* from = std::lower_bound(meeting, meeting + count, lowest);
  const int16_t* to = std::upper_bound(from, meeting + count, highest);
  return 2 * LookupWork + (to - from);
}

// Budget units of reading the meeting list of endpoint e for the links of a
// CandidateList whose lines lie from endpoint lowest to endpoint highest:
// the part of it read, or the lookups made.
inline int64_t readingUnits(const MeetingLists& meetings, int e, int filled, int lowest,
                            int highest) {
  const int count = meetings.count[e];
  if (count > LongMeeting * filled) return 2 * filled * LookupWork;
  if (count <= LongMeetingPart) return count;
  return trimmedReadingUnits(meetings, e, lowest, highest);
}

// The point groups of a CandidateList whose slots all hold lines, numbered
// as the slots' endpoints first meet them, with the number of links each
// will hold: both ends of one line in one group make one link.
void numberGroupsByOwner(PointGroups& groups, const MeetingLists& meetings,
                         const int16_t* candidate, FaceBudget& budget, int filled) {
  const int stamp = ++groups.stamp;
  const int lowest = 2 * candidate[0], highest = 2 * candidate[filled - 1] + 1;
  int count = 0;
  int64_t units = 0;
  for (int p = 0; p < filled; ++p)
    for (int end = 0; end < 2; ++end) {
      const int e = 2 * candidate[p] + end, owner = meetings.owner[e];
      groups.slotOwner[p][end] = static_cast<int16_t>(owner);
      if (groups.ownerStamp[owner] != stamp) {
        const int group = count++;
        groups.ownerStamp[owner] = stamp;
        groups.ownerGroup[owner] = static_cast<int16_t>(group);
        groups.exact[group] = meetings.onlyItsPoint[e];
        groups.endpoint[group] = static_cast<int16_t>(e);
        groups.length[group] = 0;
        units += readingUnits(meetings, e, filled, lowest, highest);
      }
      const int group = groups.ownerGroup[owner];
      groups.of[p][end] = static_cast<int16_t>(group);
      if (end == 0 || group != groups.of[p][0]) ++groups.length[group];
    }
  groups.count = count;
  budget.spent += units;
}

// The links of the groups numbered, in slot order, and each slot's endpoints' links.
void fillLinksByOwner(CandidateLinks& links, PointGroups& groups, FaceBudget& budget, int filled) {
  int next[2 * CandidateRoom];
  int used = 0;
  for (int g = 0; g < groups.count; ++g) {
    groups.start[g] = next[g] = used;
    used += groups.length[g];
  }
  for (int p = 0; p < filled; ++p)
    for (int end = 0; end < 2; ++end) {
      const int g = groups.of[p][end];
      links.start[p][end] = groups.start[g];
      links.count[p][end] = groups.length[g];
      if (end == 1 && g == groups.of[p][0])
        links.link[next[g] - 1].ends = 3;
      else
        links.link[next[g]++] = {static_cast<uint8_t>(p), static_cast<uint8_t>(1 << end)};
    }
  // The links are read twice more for the members.
  budget.spent += 2 * used;
}

// The links of the slots whose lines have an endpoint in the sorted meeting
// list, each looked up there in slot order, from link[used] on; the new end.
int linkByLookup(CandidateLinks& links, const int16_t* candidate, int filled,
                 const int16_t* meeting, int count, int used) {
  const int16_t* last = meeting + count;
  for (int q = 0; q < filled; ++q) {
    int m = candidate[q];
    if (m < 0) continue;
    int ends = 0;
    for (int itsEnd = 0; itsEnd < 2; ++itsEnd)
      if (std::binary_search(meeting, last, static_cast<int16_t>(2 * m + itsEnd)))
        ends |= 1 << itsEnd;
    if (ends != 0) links.link[used++] = {static_cast<uint8_t>(q), static_cast<uint8_t>(ends)};
  }
  return used;
}

// The links of the slots whose lines have an endpoint in the part from..to
// of a meeting list, read in order, from link[used] on; the new end.
int linkByReading(CandidateLinks& links, const LinkScratch& scratch, const int16_t* from,
                  const int16_t* to, int used) {
  const int start = used;
  for (const int16_t* n = from; n < to; ++n) {
    int q = scratch.slotOf[*n / 2];
    if (q < 0) continue;
    // Both ends of one line follow each other in the list.
    uint8_t bit = static_cast<uint8_t>(1 << (*n % 2));
    if (used > start && links.link[used - 1].slot == q)
      links.link[used - 1].ends = static_cast<uint8_t>(links.link[used - 1].ends | bit);
    else
      links.link[used++] = {static_cast<uint8_t>(q), bit};
  }
  return used;
}

// Links of slots in increasing line order come straight from the meeting lists;
// endpoints that share a meeting list share their links too.
void linkFromMeetings(LoopFinder& f, int filled) {
  int used = 0;
  int stamp = ++f.groups.stamp;
  f.groups.count = 0;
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
      int owner = f.meetings.owner[e];
      f.groups.slotOwner[p][end] = static_cast<int16_t>(owner);
      if (f.groups.ownerStamp[owner] == stamp) {
        const int group = f.groups.ownerGroup[owner];
        f.links.start[p][end] = f.groups.start[group];
        f.links.count[p][end] = f.groups.length[group];
        f.groups.of[p][end] = static_cast<int16_t>(group);
        continue;
      }
      int group = f.groups.count++;
      f.groups.of[p][end] = static_cast<int16_t>(group);
      f.groups.ownerGroup[owner] = static_cast<int16_t>(group);
      f.groups.start[group] = used;
      f.groups.exact[group] = f.meetings.onlyItsPoint[e];
      f.groups.endpoint[group] = static_cast<int16_t>(e);
      f.links.start[p][end] = used;
      const int16_t* meeting = meetingsOf(f.meetings, e);
      f.budget.spent += readingUnits(f.meetings, e, filled, lowest, highest);
      if (f.meetings.count[e] > LongMeeting * filled) {
        // Many lines meet here and few were gathered: the slots are looked
        // up in the sorted list instead, in the same order.
        used = linkByLookup(f.links, f.candidate, filled, meeting, f.meetings.count[e], used);
      } else {
        const int16_t* from = meeting;
        const int16_t* to = meeting + f.meetings.count[e];
        if (to - from > LongMeetingPart) {
          from = std::lower_bound(from, to, lowest);
          to = std::upper_bound(from, to, highest);
        }
        used = linkByReading(f.links, f.scratch, from, to, used);
      }
      f.links.count[p][end] = static_cast<int16_t>(used - f.links.start[p][end]);
      f.groups.length[group] = f.links.count[p][end];
      f.groups.ownerStamp[owner] = stamp;
    }
  }
  // The links are read twice more for the members.
  f.budget.spent += 2 * used;
  f.groups.ownMembers = false;
  listMembers(f.groups, f.links, f.scratch, filled);
}

// Where the meeting lists of all the slots' endpoints are closed, an
// endpoint lies in a list exactly when it shares it (its own is the list),
// so a slot meets the endpoints of a list exactly where one of its own
// endpoints has that list's owner: the groups and their links come from the
// slots' own owners, in slot order, as reading the lists gives them. The
// budget is charged as for reading them. For a list of lines in increasing
// order, every slot holding one.
void linkByOwners(LoopFinder& f, int filled) {
  numberGroupsByOwner(f.groups, f.meetings, f.candidate, f.budget, filled);
  fillLinksByOwner(f.links, f.groups, f.budget, filled);
  f.groups.ownMembers = true;
  tookShortcut(f, LinksFromOwners);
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
      f.links.start[p][end] = used;
      if (!indexed) {
        f.budget.spent += NearbyUnits * filled;
        for (int q = 0; q < filled; ++q) {
          int m = f.candidate[q];
          if (m < 0) continue;
          int ends =
              (startMatches(search, m, x, y, z) ? 1 : 0) | (endMatches(search, m, x, y, z) ? 2 : 0);
          if (ends != 0)
            f.links.link[used++] = {static_cast<uint8_t>(q), static_cast<uint8_t>(ends)};
        }
      } else {
        int found = endpointsNear(f.endpoints, f.budget, d.extents.tolerance, x, y);
        int seen = 0;
        for (int n = 0; n < found; ++n) {
          int m = f.endpoints.nearby[n] / 2, itsEnd = f.endpoints.nearby[n] % 2;
          int q = f.scratch.slotOf[m];
          if (q < 0) continue;
          bool meets =
              itsEnd == 0 ? startMatches(search, m, x, y, z) : endMatches(search, m, x, y, z);
          if (!meets) continue;
          if (f.scratch.endsSeen[q] == 0) f.scratch.touched[seen++] = static_cast<int16_t>(q);
          f.scratch.endsSeen[q] = static_cast<uint8_t>(f.scratch.endsSeen[q] | (1 << itsEnd));
        }
        sortShorts(f.scratch.touched, seen);
        f.budget.spent += LookupWork * seen;
        for (int n = 0; n < seen; ++n) {
          int q = f.scratch.touched[n];
          f.links.link[used++] = {static_cast<uint8_t>(q), f.scratch.endsSeen[q]};
          f.scratch.endsSeen[q] = 0;
        }
      }
      f.links.count[p][end] = static_cast<int16_t>(used - f.links.start[p][end]);
    }
  }
}

// Links through the lines' slots: from the meeting lists, or by comparing.
void linkBySlots(LoopSearch& search, int filled, bool indexed, bool fromMeetings) {
  LoopFinder& f = search.loops;
  if (indexed)
    for (int p = 0; p < filled; ++p)
      if (f.candidate[p] >= 0) f.scratch.slotOf[f.candidate[p]] = static_cast<int16_t>(p);
  if (fromMeetings)
    linkFromMeetings(f, filled);
  else
    linkByComparing(search, filled, indexed);
  if (indexed)
    for (int p = 0; p < filled; ++p)
      if (f.candidate[p] >= 0) f.scratch.slotOf[f.candidate[p]] = -1;
}

}  // namespace

void linkCandidates(LoopSearch& search, int filled) {
  const DrawingStore& d = search.drawing;
  const LineTable& lines = d.lines;
  LoopFinder& f = search.loops;
  ZAF_ASSERT(filled >= 1 && filled <= MaxCandidates);
  // What the walks of the last CandidateList remembered is stale.
  beginListWalks(f.listWalks);
  // Whether the slots hold lines of the layer's indexes, in increasing
  // order, whether every slot holds one, and whether their meeting lists
  // are all closed.
  bool indexed = f.endpoints.usable, ordered = true, held = true, closed = true;
  const int group = search.at.group, layer = search.at.layer;
  const MeetingLists& meetings = f.meetings;
  for (int p = 0, last = -1; p < filled && indexed; ++p) {
    const int k = f.candidate[p];
    if (k < 0) {
      held = closed = false;
      continue;
    }
    indexed = lines.group[k] == group && lines.layer[k] == layer && lines.lineType[k] == 1;
    ordered = ordered && k > last;
    closed = closed && meetings.closed[meetings.owner[2 * k]] != 0 &&
             meetings.closed[meetings.owner[2 * k + 1]] != 0;
    last = k;
  }
  bool fromMeetings = indexed && ordered && f.meetings.listed;
  beginEndDegrees(f.degrees, held);
  // The seed pairs of one first line often gather the same lines again.
  if (fromMeetings && f.lastLinked.count == filled) {
    bool same = true;
    for (int p = 0; p < filled && same; ++p) same = f.lastLinked.line[p] == f.candidate[p];
    if (same) return;
  }
  forgetLastLinked(f.lastLinked);
  f.links.grouped = fromMeetings;
  if (fromMeetings && closed) {
    linkByOwners(f, filled);
  } else {
    for (int p = 0; p < filled; ++p) {
      f.links.start[p][0] = f.links.start[p][1] = 0;
      f.links.count[p][0] = f.links.count[p][1] = 0;
    }
    linkBySlots(search, filled, indexed, fromMeetings);
  }
  f.budget.spent += filled;
  if (fromMeetings) {
    for (int p = 0; p < filled; ++p) f.lastLinked.line[p] = f.candidate[p];
    f.lastLinked.count = filled;
  }
}

void countEndDegrees(EndDegrees& degrees, const CandidateLinks& links, const PointGroups& groups,
                     const int16_t* candidate, FaceBudget& budget, int filled) {
  // The counts are made once for a CandidateList and then follow every drop.
  if (degrees.counted) return;
  degrees.counted = true;
  if (links.grouped) {
    // Where every filled slot still holds its line, as after linking, every
    // link of a group counts.
    const bool allHeld = degrees.allHeld;
    int64_t units = 0;
    int loose = 0;
    for (int g = 0; g < groups.count; ++g) {
      degrees.firstLive[g] = 0;
      const SlotLink* link = links.link + groups.start[g];
      int degree = allHeld ? groups.length[g] : 0;
      for (int n = 0; n < groups.length[g] && !allHeld; ++n)
        if (candidate[link[n].slot] >= 0) ++degree;
      units += groups.length[g];
      degrees.ofGroup[g] = static_cast<int16_t>(degree);
      if (degree == 1) degrees.loose[loose++] = static_cast<int16_t>(g);
    }
    degrees.looseCount = loose;
    budget.spent += units;
    return;
  }
  for (int p = 0; p < filled; ++p) {
    degrees.ofEnd[p][0] = degrees.ofEnd[p][1] = 0;
    if (candidate[p] < 0) continue;
    for (int e = 0; e < 2; ++e) {
      const SlotLink* link = links.link + links.start[p][e];
      int degree = 0;
      for (int n = 0; n < links.count[p][e]; ++n)
        if (candidate[link[n].slot] >= 0) ++degree;
      degrees.ofEnd[p][e] = static_cast<uint8_t>(degree);
    }
  }
}

namespace {

// One slot less in point group g; down to one, it waits for the next peeling.
inline void lowerGroupDegree(EndDegrees& degrees, int g) {
  if (--degrees.ofGroup[g] == 1) degrees.loose[degrees.looseCount++] = static_cast<int16_t>(g);
}

}  // namespace

// Takes a slot out of the CandidateList. The slots meeting its endpoints no
// longer count it at those endpoints.
void dropSlot(LoopFinder& f, int q) {
  // Only a slot still in the list leaves it, and only once.
  ZAF_ASSERT(q >= 0 && q < MaxCandidates && f.candidate[q] >= 0);
  f.candidate[q] = -1;
  if (!f.degrees.counted) {
    f.degrees.allHeld = false;
    return;
  }
  if (f.links.grouped && f.groups.ownMembers) {
    const int a = f.groups.of[q][0], b = f.groups.of[q][1];
    f.budget.spent += (a != b ? 2 : 1) + 1;
    lowerGroupDegree(f.degrees, std::min(a, b));
    if (a != b) lowerGroupDegree(f.degrees, std::max(a, b));
    return;
  }
  if (f.links.grouped) {
    f.budget.spent += f.groups.memberStart[q + 1] - f.groups.memberStart[q] + 1;
    for (int m = f.groups.memberStart[q]; m < f.groups.memberStart[q + 1]; ++m)
      lowerGroupDegree(f.degrees, f.groups.member[m]);
    return;
  }
  f.budget.spent += f.links.count[q][0] + f.links.count[q][1] + 1;
  int touched = 0;
  for (int e = 0; e < 2; ++e) {
    const SlotLink* link = f.links.link + f.links.start[q][e];
    for (int n = 0; n < f.links.count[q][e]; ++n) {
      int p = link[n].slot;
      if (f.candidate[p] < 0) continue;
      if (f.scratch.endsSeen[p] == 0) f.scratch.touched[touched++] = static_cast<int16_t>(p);
      f.scratch.endsSeen[p] = static_cast<uint8_t>(f.scratch.endsSeen[p] | link[n].ends);
    }
  }
  for (int n = 0; n < touched; ++n) {
    int p = f.scratch.touched[n];
    for (int e = 0; e < 2; ++e)
      if ((f.scratch.endsSeen[p] & (1 << e)) != 0) --f.degrees.ofEnd[p][e];
    f.scratch.endsSeen[p] = 0;
  }
}

int findLooseSlots(EndDegrees& degrees, const CandidateLinks& links, const PointGroups& groups,
                   const int16_t* candidate, FaceBudget& budget, int filled) {
  int loose = 0;
  if (!links.grouped) {
    for (int p = 0; p < filled; ++p)
      if (candidate[p] >= 0 && (degrees.ofEnd[p][0] == 1 || degrees.ofEnd[p][1] == 1))
        degrees.dropping[loose++] = static_cast<int16_t>(p);
    budget.spent += filled;
    return loose;
  }
  // A group of one of its own endpoints whose degree is 1 makes a slot loose:
  // the group holds that slot alone. Every group whose degree came down to 1
  // since the last peeling is waiting. (Where equality is not transitive, a
  // group of a dropped slot's endpoint may hold one slot that other slots
  // still meet.)
  const int stamp = ++degrees.peelStamp;
  int64_t units = 0;
  for (int n = 0; n < degrees.looseCount; ++n) {
    const int g = degrees.loose[n];
    if (degrees.ofGroup[g] != 1) continue;
    const SlotLink* link = links.link + groups.start[g];
    int m = 0;
    while (candidate[link[m].slot] < 0) ++m;
    units += m + 1;
    const int p = link[m].slot;
    if (groups.of[p][0] != g && groups.of[p][1] != g) continue;
    if (degrees.slotStamp[p] == stamp) continue;
    degrees.slotStamp[p] = stamp;
    degrees.dropping[loose++] = static_cast<int16_t>(p);
  }
  degrees.looseCount = 0;
  budget.spent += units;
  return loose;
}

namespace {

// The endpoint (2 * slot + end) of the first slot still in an exact group, at
// the group's point, the start point first, as the scan meets them.
int firstEndpointIn(LoopFinder& f, int g) {
  const SlotLink& first = f.links.link[f.groups.start[g] + firstLiveLink(f, g)];
  f.budget.spent += 1;
  return 2 * first.slot + ((first.ends & 1) != 0 ? 0 : 1);
}

// A key that orders numbers as their values do, -0 as 0.
uint32_t orderKey(float v) {
  if (v == 0.0f) v = 0.0f;
  uint32_t bits;
  memcpy(&bits, &v, sizeof bits);
  return (bits & 0x80000000u) != 0 ? ~bits : bits | 0x80000000u;
}

// The point groups in the order of the y, then the x of their points (the
// endpoint index holds only points whose x and y are numbers); groups at
// one point come in any order.
void sortGroupsByPoint(LowestVertex& lowest, const PointGroups& groups, const LineTable& lines) {
  uint64_t key[2 * CandidateRoom];
  for (int g = 0; g < groups.count; ++g) {
    const int k = groups.endpoint[g] / 2, end = groups.endpoint[g] % 2;
    key[g] = uint64_t(orderKey(endY(lines, k, end))) << 32 | orderKey(endX(lines, k, end));
    lowest.order[g] = static_cast<int16_t>(g);
  }
  std::sort(lowest.order, lowest.order + groups.count,
            [&](int a, int b) { return key[a] < key[b]; });
}

}  // namespace

// The scan takes the first endpoint, in slot order, with the smallest y and of
// those the smallest x, if it lies below the start values. Where every group
// is exact, the endpoints at one point are the slots of its group, and a group
// whose degree has come down to 0 holds none. The first walk of a
// CandidateList scans; sorting the groups pays for the walks after it.
bool findLowestByGroups(LoopFinder& f, const LineTable& lines, float& x, float& y, float& z) {
  if (!f.links.grouped || !f.degrees.counted) return false;
  if (f.listWalks.lowest.stamp != f.listWalks.stamp) {
    f.listWalks.lowest.stamp = f.listWalks.stamp;
    f.listWalks.lowest.state = 0;
    return false;
  }
  auto pointY = [&](int g) {
    return endY(lines, f.groups.endpoint[g] / 2, f.groups.endpoint[g] % 2);
  };
  auto pointX = [&](int g) {
    return endX(lines, f.groups.endpoint[g] / 2, f.groups.endpoint[g] % 2);
  };
  if (f.listWalks.lowest.state == 0) {
    f.listWalks.lowest.state = 2;
    for (int g = 0; g < f.groups.count; ++g)
      if (f.groups.exact[g] == 0) return false;
    sortGroupsByPoint(f.listWalks.lowest, f.groups, lines);
    f.budget.spent += 8 * f.groups.count;
    f.listWalks.lowest.state = 1;
    f.listWalks.lowest.next = 0;
  }
  if (f.listWalks.lowest.state != 1) return false;
  const int16_t* order = f.listWalks.lowest.order;
  int& next = f.listWalks.lowest.next;
  while (next < f.groups.count && f.degrees.ofGroup[order[next]] == 0) ++next;
  f.walk.startEndpoint = -1;
  f.budget.spent += 1;
  if (next == f.groups.count) return true;
  // Of groups at the same x and y (their z differ), the one the scan meets first.
  float lowY = pointY(order[next]), lowX = pointX(order[next]);
  int best = firstEndpointIn(f, order[next]);
  for (int n = next + 1; n < f.groups.count; ++n) {
    int g = order[n];
    if (pointY(g) != lowY || pointX(g) != lowX) break;
    if (f.degrees.ofGroup[g] != 0) best = std::min(best, firstEndpointIn(f, g));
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
  f.listWalks.farStamp[g] = f.listWalks.stamp;
  int kinds = 0;
  const SlotLink* link = f.links.link + f.groups.start[g];
  int n = 0;
  for (; n < f.groups.length[g] && kinds <= 2; ++n) {
    const int q = link[n].slot, k = f.candidate[q];
    if (k < 0) continue;
    for (int end = 0; end < 2; ++end) {
      // A start point here leads to the end point, and an end point to the start.
      if ((link[n].ends & (1 << end)) == 0) continue;
      const int far = 1 - end;
      const int owner = f.groups.slotOwner[q][far];
      if (f.meetings.onlyItsPoint[2 * k + far] == 0) kinds = 3;
      if (kinds >= 1 && f.listWalks.farOwner[g][0] == owner) continue;
      if (kinds >= 2 && f.listWalks.farOwner[g][1] == owner) continue;
      if (kinds < 2) f.listWalks.farOwner[g][kinds] = static_cast<int16_t>(owner);
      if (kinds < 3) ++kinds;
    }
  }
  f.budget.spent += n;
  f.listWalks.farKinds[g] = static_cast<uint8_t>(kinds);
}
