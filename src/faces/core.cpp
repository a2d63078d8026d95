// The layer's core: the solid lines that peeling the whole layer leaves. Peeling
// a CandidateList, a part of the layer, leaves only lines of the core, so a
// seed plane holding fewer than 3 of them ends without a walk.
#include <algorithm>
#include <cstring>

#include "faces/faces.h"

namespace {

// Lines with an endpoint among the endpoints that meet endpoint e (itself
// included); both ends of one line follow each other in the sorted list.
int linesMeeting(const LoopFinder& f, int e) {
  const int16_t* meeting = f.meeting + f.meetingStart[e];
  int lines = 0;
  for (int n = 0; n < f.meetingCount[e]; ++n)
    if (n == 0 || meeting[n] / 2 != meeting[n - 1] / 2) ++lines;
  return lines;
}

bool meets(const LoopFinder& f, int e, int other) {
  const int16_t* meeting = f.meeting + f.meetingStart[e];
  return std::binary_search(meeting, meeting + f.meetingCount[e], static_cast<int16_t>(other));
}

}  // namespace

void indexLayerCore(LoopFinder& f) {
  f.coreIndexed = false;
  memset(f.shortLayerWalks, 0, sizeof f.shortLayerWalks);
  if (!f.meetingsIndexed) return;
  int queued = 0;
  for (int n = 0; n < f.layerLineCount; ++n) {
    int k = f.layerLine[n];
    f.inCore[k] = 1;
    // Endpoints that share a list start with the same count.
    for (int end = 0; end < 2; ++end) {
      int e = 2 * k + end, owner = f.linkOwner[e];
      f.coreDegree[e] = owner < e ? f.coreDegree[owner] : static_cast<int16_t>(linesMeeting(f, e));
    }
    if (f.coreDegree[2 * k] == 1 || f.coreDegree[2 * k + 1] == 1) {
      f.inCore[k] = 0;
      f.corePeel[queued++] = static_cast<int16_t>(k);
    }
  }
  // A line taken out no longer counts at the endpoints that meet its own;
  // an endpoint met by both of its ends loses it once.
  for (int next = 0; next < queued; ++next) {
    int k = f.corePeel[next];
    for (int end = 0; end < 2; ++end) {
      int e = 2 * k + end;
      const int16_t* meeting = f.meeting + f.meetingStart[e];
      for (int n = 0; n < f.meetingCount[e]; ++n) {
        int other = meeting[n], line = other / 2;
        if (line == k || f.inCore[line] == 0) continue;
        if (end == 1 && meets(f, 2 * k, other)) continue;
        if (--f.coreDegree[other] == 1) {
          f.inCore[line] = 0;
          f.corePeel[queued++] = static_cast<int16_t>(line);
        }
      }
    }
  }
  f.coreCount = 0;
  for (int n = 0; n < f.layerLineCount; ++n)
    if (f.inCore[f.layerLine[n]] != 0) f.corePosition[f.coreCount++] = static_cast<int16_t>(n);
  f.coreIndexed = true;
}
