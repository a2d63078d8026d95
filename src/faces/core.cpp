// The layer's core: the solid lines that peeling the whole layer leaves. Peeling
// a CandidateList, a part of the layer, leaves only lines of the core, so a
// seed plane holding fewer than 3 of them ends without a walk.
#include <algorithm>

#include "faces/faces.h"

namespace {

// Lines with an endpoint among the endpoints that meet endpoint e (itself
// included); both ends of one line follow each other in the sorted list.
int linesMeeting(const MeetingLists& m, int e) {
  const int16_t* meeting = meetingsOf(m, e);
  int lines = 0;
  for (int n = 0; n < m.count[e]; ++n)
    if (n == 0 || meeting[n] / 2 != meeting[n - 1] / 2) ++lines;
  return lines;
}

bool meets(const MeetingLists& m, int e, int other) {
  const int16_t* meeting = meetingsOf(m, e);
  return std::binary_search(meeting, meeting + m.count[e], static_cast<int16_t>(other));
}

}  // namespace

void indexLayerCore(LayerCore& core, const MeetingLists& meetings, const LayerLines& layer) {
  core.found = false;
  if (!meetings.listed) return;
  int queued = 0;
  for (int n = 0; n < layer.count; ++n) {
    int k = layer.line[n];
    core.holds[k] = 1;
    // Endpoints that share a list start with the same count.
    for (int end = 0; end < 2; ++end) {
      int e = 2 * k + end, owner = meetings.owner[e];
      core.degree[e] =
          owner < e ? core.degree[owner] : static_cast<int16_t>(linesMeeting(meetings, e));
    }
    if (core.degree[2 * k] == 1 || core.degree[2 * k + 1] == 1) {
      core.holds[k] = 0;
      core.peeled[queued++] = static_cast<int16_t>(k);
    }
  }
  // A line taken out no longer counts at the endpoints that meet its own;
  // an endpoint met by both of its ends loses it once.
  for (int next = 0; next < queued; ++next) {
    int k = core.peeled[next];
    for (int end = 0; end < 2; ++end) {
      int e = 2 * k + end;
      const int16_t* meeting = meetingsOf(meetings, e);
      for (int n = 0; n < meetings.count[e]; ++n) {
        int other = meeting[n], line = other / 2;
        if (line == k || core.holds[line] == 0) continue;
        if (end == 1 && meets(meetings, 2 * k, other)) continue;
        if (--core.degree[other] == 1) {
          core.holds[line] = 0;
          core.peeled[queued++] = static_cast<int16_t>(line);
        }
      }
    }
  }
  core.count = 0;
  for (int n = 0; n < layer.count; ++n)
    if (core.holds[layer.line[n]] != 0) core.position[core.count++] = static_cast<int16_t>(n);
  core.found = true;
}
