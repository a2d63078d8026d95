// Faces from line loops and texture mapping: the shared face buffer and face
// plane, texture coordinates, and the loop finder.
//
// The rooms: loops.cpp is the loop finder's search (seed pairs, the seed
// plane's lines, loose ends peeled, walks); reference/ is its plain twin,
// plain scans only, the oracle the tests hold it to. The accelerators answer
// its questions fast, each from records of its own: layerindex.cpp (the
// layer's lines, the endpoints near a point, the endpoints that meet one),
// slabs.cpp (the leaves that can hold lines of a slab), gathering.h (the
// lines of a seed plane), core.cpp (the layer's core), loopindex.cpp (the
// second lines of a first line, the links at an endpoint, the point groups,
// the lowest vertex) and walkbound.cpp (whether walks can be long);
// shortcuts.cpp holds the exact shortcuts, each counted when taken.
//
// Words of the loop finder:
// - seed pair: a first line and a later second line that meet at an endpoint
//   and are not collinear; they span the seed plane.
// - slab: the points within the plane tolerance of the seed plane.
// - endpoint: end `end` (0 the start point, 1 the end point) of line k,
//   numbered 2k + end; of a CandidateList slot, 2 * slot + end.
// - layer position: a line's place among the layer's solid lines
//   (LayerLines), which the slab index and the core count in.
// - meeting list: the endpoints of the layer equal to an endpoint, within
//   the tolerance in all three coordinates, itself included.
// - CandidateList: the lines of the seed plane's slab, in line order, one per
//   slot; a slot is removed (-1) when its line is peeled off or walked.
// - way on (continuation): a line from the walk's current vertex that does
//   not lead straight back to the previous one, with its turn.
// - point group: the slots of a CandidateList whose endpoints meet at one
//   point; their count there is the endpoint's degree.
// - owner: the endpoint whose meeting list an endpoint shares (one at the
//   same point, or one a little apart that meets the same endpoints).
// - class: the endpoints that share one owner, taken together when a bound
//   on walks is worked out from the pairs of neighbouring classes.
// - core: the lines of a layer that peeling the whole layer leaves; peeling
//   a CandidateList leaves only lines of the core.
// - budget unit: what the search spends, about as long as one line, slot or
//   link looked at; the run stops searching past FaceSearchBudget of them.
//
// Adding state to the fast path: say how long it lives (the run, a layer, a
// seed plane's CandidateList, a walk, a seed pair), put it in the record of
// that life, or a record of its own, and begin it in the one function that
// begins that record, which is its only invalidation: beginLayerSearch for
// the layer (each of the layer's records through its own: listLayerLines,
// indexEndpoints, listMeetings, indexLayerCore, indexSlabs,
// forgetLastGathering, beginRememberedAngles, beginLineAngles,
// beginLayerWalkBounds, beginRecentWalks, forgetLastLinked,
// clearLinkScratch), linkCandidates for the CandidateList (CandidateLinks
// and PointGroups itself, EndDegrees through beginEndDegrees, ListWalks
// through beginListWalks), beginWalkClasses for a look at the bound on
// walks (WalkClasses), findSecondLines for the seed pairs of a first line
// (SecondLines), beginWalk for the walk (WalkTables). A flag that says whether a record
// could be built (EndpointIndex::usable, MeetingLists::listed ...) or a stamp
// that says whether an entry is of this life lives inside the record, and
// the record's readers check it. An accelerator's functions take the records
// they answer from (const where they only read), not the whole LoopFinder.
// Charge the cost to the budget (a FaceBudget) where it is paid. A new
// shortcut gets a Shortcut counter, a row of the test that each fires, and
// nothing in reference/, whose bytes it must leave unchanged.
#pragma once

#include <cstdint>

#include "drawing/drawing.h"

#include "scene/build.h"
#include "scene/scene.h"

// The coordinates of endpoint `end` (0 the start point, 1 the end point) of line k.
inline float endX(const LineTable& lines, int k, int end) {
  return end == 0 ? lines.x1[k] : lines.x2[k];
}
inline float endY(const LineTable& lines, int k, int end) {
  return end == 0 ? lines.y1[k] : lines.y2[k];
}
inline float endZ(const LineTable& lines, int k, int end) {
  return end == 0 ? lines.z1[k] : lines.z2[k];
}

// a*x + b*y + c*z + d = 0 of the face prepared last.
struct FacePlane {
  float a, b, c, d;
};

// A hash of the face registry's signatures beside its table, so that a face is
// judged new or known without comparing it with every registered face.
constexpr int SignatureBuckets = 8192;  // a power of two above FaceSignatureRoom
struct SignatureIndex {
  int hashedCount;                  // table entries 0 to hashedCount - 1 are in it
  int16_t entry[SignatureBuckets];  // table index + 1, 0 for an empty bucket
};

constexpr int FaceKeyRoom = 100;  // used from index 1

// The face being prepared with the keys the registry knows it by, and the
// plane of the last face that computed one: a face without a plane of its
// own is mapped by it; and the index of the face registry, which the solids
// and the loop finder both offer faces to.
struct FaceWork {
  SceneFace face;
  // Keys of the face registry: keys[1..count] name the lines or edges of the face.
  float keys[FaceKeyRoom];
  FacePlane plane;
  SignatureIndex signatures;
};

enum Projection : int { ProjectXY = 0, ProjectXZ = 1, ProjectYZ = 2 };

// The plane through three points; d places it through the second.
void computeFacePlane(FacePlane& plane, const Point3& p1, const Point3& p2, const Point3& p3);
int chooseProjection(const FacePlane& plane);

// Fills the texture coordinates of the face from the plane's projection, and
// gives the face's real lengths along u and v.
void computeTextureCoordinates(SceneFace& face, const FacePlane& plane, float& spanU, float& spanV);

// Hands the face prepared in work to the scene in the output colour, with its
// texture coordinates and repeat, after its material.
void emitFace(FaceWork& work, DrawingStore& drawing, Scene& scene, const LayerAt& at, int colour);

// The face registry: true when the face of n vertices described by the face's
// keys is new and now registered.
bool registerFace(DrawingStore& drawing, FaceWork& work, int n);

constexpr int CandidateRoom = 150;
constexpr int MaxCandidates = 149;  // slots ever filled, slot 0 included
constexpr int ContinuationRoom = 10;
constexpr int ContinuationsTakingPart = 9;  // the 10th entry collects the rest and is never chosen
constexpr int MaxWalkSteps = 99;
// Budget units the face search may spend in one run. A unit is about as long
// as following one link or looking at one line, slot, endpoint or point
// group; work that takes longer counts as many units as it takes that long:
// a seed pair tried (SeedPairUnits), an endpoint compared with the point
// looked for (NearbyUnits), a step of a walk and a way on it records
// (StepUnits, ContinuationUnits), a look at the slab index (SlabTestUnits). A
// unit takes 0.8 to 3.5 ns here (Release build; the machine's own speed
// varies by a third), so the budget lasts at least 6 seconds: more than ten
// times what the slowest benchmark drawing takes in all at the same speed,
// while "crowded" needs 0.2 % of it.
constexpr int64_t FaceSearchBudget = 8000000000;
// Its matching, its normal and plane, and the looks before gathering.
constexpr int SeedPairUnits = 40;
constexpr int NearbyUnits = 4;
// A step of a walk: the way on chosen, the face and the edge list kept up,
// the start and the way back compared; and each way on recorded, with its
// turn from the way back, from the angles remembered or worked out.
constexpr int StepUnits = 32;
constexpr int ContinuationUnits = 8;
// A walk that has not closed after this many steps repeats a state and never closes.
constexpr int WalkBound = 600;
// CandidateLists whose walks are remembered: the seed pairs of one first line
// often come back to a plane they gathered a few pairs before.
constexpr int WalkedRoom = 16;
constexpr int EndpointRoom = 2 * LineRows;  // endpoint e of line k is entry 2k + e
constexpr int EndpointBuckets = 16384;
// Room for the endpoints that meet each endpoint of a layer; a layer with more
// meetings than this is searched without the table.
constexpr int MeetingRoom = 16 * EndpointRoom;
// A core of at most this many lines is looked through before a seed plane is
// gathered; a larger one is counted in the CandidateList once gathered.
constexpr int SmallCore = 32;

// Direction angles remembered for a layer (see RememberedAngles).
constexpr int AngleBucketBits = 16;
constexpr int AngleBuckets = 1 << AngleBucketBits;
constexpr int AngleProbes = 4;

// The slab index groups the layer's lines, in table order, into leaves of
// SlabLeafLines lines and those into nodes of SlabBranching leaves, and those
// again; each keeps the bounds of its lines' start points and end points.
constexpr int SlabLeafShift = 2;    // leaves of 4 lines
constexpr int SlabBranchShift = 2;  // nodes of 4 leaves or nodes
constexpr int SlabLeafLines = 1 << SlabLeafShift;
constexpr int SlabBranching = 1 << SlabBranchShift;
constexpr int SlabLevels = 4;
constexpr int SlabLeafRoom = LineRows / SlabLeafLines + 1;
// Budget units of one look at a leaf or node: it takes about as long as ten
// lines, endpoints or slots looked at.
constexpr int SlabTestUnits = 10;

// Bounds of the start points and of the end points of a run of lines.
struct SlabBounds {
  float low[2][3], high[2][3];  // [start or end][x, y or z]
};

// The same bounds as centres and half widths, and the largest magnitude of
// each coordinate, as the slab test reads them.
struct SlabBox {
  double centre[2][3], half[2][3], reach[2][3];
};

// Where the lines of a leaf or node can lie against the seed plane's slab.
enum SlabSide : int { SlabOutside = 0, SlabMixed = 1, SlabInside = 2 };

// A seed plane prepared for the slab index.
struct SlabQuery {
  double a, b, c, d;
  double reach;    // t times the normal's length: the slab as the plain test sees it
  double size[3];  // |a|, |b|, |c|
};

// One way on from the current vertex of a walk.
struct Continuation {
  float x, y, z;     // the far vertex
  double turn;       // counterclockwise turn from the back direction
  int16_t slot;      // CandidateList slot of the line, -1 for none
  int16_t endpoint;  // 2 * slot + end of the far vertex, -1 when it is no line's endpoint
};

// Directions from a class of endpoints towards a neighbouring class, and how
// far from it the points of the two classes can turn a direction.
struct WayArc {
  double centre, reach;
};

// A CandidateList slot whose line has an endpoint at a given endpoint.
static_assert(CandidateRoom <= 256, "a slot is one byte in a link");
struct SlotLink {
  uint8_t slot;
  uint8_t ends;  // bit 0: its start point matches, bit 1: its end point matches
};

// The loop finder's exact shortcuts, each counted when it is taken, so that a
// test can tell that every one still fires where it should.
enum Shortcut : int {
  RegistryFull,       // a face not offered to a full registry that has said so
  NothingLeft,        // a seed plane not gathered: full registry, both warnings raised
  ShortLayerWalks,    // a seed plane not gathered: full registry, every walk of the layer short
  FewCoreLinesAhead,  // a seed plane not gathered: it can take too few lines of the core
  SameGathering,      // a seed plane not gathered: it would be the list gathered last
  FewCoreLines,       // a CandidateList not walked: too few lines of the core
  RepeatedWalks,      // a CandidateList not walked: its walks repeat those of a recent one
  ShortWalks,         // a CandidateList not walked: full registry, all its walks short
  OnePointAhead,      // one way on looked at: all the others lead to the same point
  TurnAsLast,         // a turn taken over from the way on recorded before
  LowestFromGroups,   // the lowest vertex from the sorted point groups
  LowestAsBefore,     // the lowest vertex found last, still in the list
  LinksFromOwners,    // links from the slots' own list owners, no meeting list read
  ShortcutKinds
};
// The enumerator's name, for the benchmark's table.
const char* shortcutName(Shortcut s);

// What one walk works with. findLowestVertex chooses its start and
// beginWalk begins it; every step writes its own entries before it reads
// them, so nothing else is ever reset.
struct WalkTables {
  int startEndpoint;                            // 2 * slot + end of the start vertex, -1 for none
  int16_t edgeList[MaxWalkSteps + 1];           // slot of the line of each step, from step 1
  Continuation continuation[ContinuationRoom];  // the ways on from the current vertex
  // For a step, which endpoints of each slot's line lie at the previous
  // vertex; all 0 again once the step is chosen.
  uint8_t endsAtPrevious[CandidateRoom];
};

// The second lines of one first line: the seed pairs to try. findSecondLines
// begins them for each first line; namedBy, the stamp of ends, is the first
// line itself, and beginLayerSearch clears it for the layer.
struct SecondLines {
  int namedBy[LineRows];   // first line that last named the line as a second line
  int16_t line[LineRows];  // second lines to try, increasing
  // For a second line, whether its start point (bit 0) and its end point
  // (bit 1) match an endpoint of the first line, where endsKnown.
  uint8_t ends[LineRows];
  bool endsKnown;
};

// What findLowestVertex remembers of a CandidateList: the groups sorted by
// the y, then the x of their points, once a second walk of the list looks
// for its lowest vertex, where every group is exact (next is the first that
// may still hold a slot); and the endpoint the last scan found. Each part
// carries the stamp of the list it was made for (ListWalks::stamp) and is
// read only under it.
struct LowestVertex {
  int stamp;  // ListWalks::stamp of the first look
  int state;  // 0 after the first look, 1 sorted, 2 left to the scan
  int found;  // the endpoint the last scan found
  int foundStamp;
  int next;
  int16_t order[2 * CandidateRoom];
};

// Budget units the search has spent so far in the run; it stops when they
// reach the limit (see FaceSearchBudget), which the run sets as it begins.
struct FaceBudget {
  int64_t spent;
  int64_t limit;
};

// The records of the layer being searched. beginLayerSearch begins them all,
// each through the one function named with it, which is its only
// invalidation; they then hold until the next layer begins.

// The solid lines of the layer, increasing; begun by listLayerLines.
struct LayerLines {
  int count;
  int16_t line[LineRows];
};

// The endpoints of the layer's lines (2k + end), hashed by the cell of their
// x and y; begun by indexEndpoints. Not usable where a coordinate is too
// large for exact cells or not a number: the plain scans then decide.
struct EndpointIndex {
  bool usable;
  double cellSize;
  int16_t bucketHead[EndpointBuckets];
  int16_t nextInBucket[EndpointRoom];
  int64_t cellX[EndpointRoom], cellY[EndpointRoom];
  int16_t nearby[EndpointRoom];  // what endpointsNear found last
};

// For every endpoint of the layer, the endpoints equal to it in all three
// coordinates (itself included), increasing; begun by listMeetings. Not
// listed where the endpoint index is not usable or the lists outgrow
// MeetingRoom.
struct MeetingLists {
  bool listed;
  int start[EndpointRoom];
  int16_t count[EndpointRoom];
  int16_t endpoint[MeetingRoom];
  int16_t pointOwner[EndpointRoom];  // the endpoint at the same point whose list it shares
  // The endpoint whose list, equal to its own, the endpoint shares (its
  // owner): one at the same point, or one a little apart that meets the same
  // endpoints. The slots of a CandidateList that meet endpoints of one such
  // list share links.
  int16_t owner[EndpointRoom];
  // 1 for an owner whose list holds only endpoints that share it: an
  // endpoint then meets the owner's point exactly when it shares the list.
  uint8_t closed[EndpointRoom];
  // 1 when every endpoint the endpoint meets lies at exactly its point, bit for bit
  uint8_t onlyItsPoint[EndpointRoom];
};

// The endpoints that meet endpoint e, increasing.
inline const int16_t* meetingsOf(const MeetingLists& m, int e) {
  ZAF_ASSERT(e >= 0 && e < EndpointRoom);
  return m.endpoint + m.start[e];
}

// The layer's core (see indexLayerCore, which begins it): whether each line
// is in it, and the layer positions of its lines, increasing. Not found
// where the meeting lists are not listed.
struct LayerCore {
  bool found;
  int count;
  uint8_t holds[LineRows];
  int16_t position[LineRows];
  int16_t degree[EndpointRoom];  // lines of the core still meeting the endpoint
  int16_t peeled[LineRows];      // lines taken out, in the order found
};

// The slab index of the layer (see SlabBounds), over its lines' positions;
// begun by indexSlabs. Not built where a coordinate is not finite. The plain
// slab test decides for every line of a leaf neither wholly inside nor
// wholly outside.
struct SlabIndex {
  bool built;
  int lineCount;  // the layer's lines
  SlabBounds node[SlabLevels][SlabLeafRoom];
  SlabBox box[SlabLevels][SlabLeafRoom];
};

// The CandidateList that the seed plane before gathered through the slab
// index: its first line, whether all the lines it looked at lay in leaves
// wholly inside the slab and the bounds of those leaves, the registered face
// count and the projection. forgetLastGathering begins it, for the layer and
// again as each seed plane takes it over.
struct LastGathering {
  int first;  // -1 for none
  bool inside;
  int faces;
  int projection;
  SlabBounds bounds;  // bounds of the leaves it looked at, while inside
  SlabBox box;        // the same, as the slab test reads them, once inside
};

// The first line of the list the seed plane before gathered, -1 for none;
// it is forgotten, so that nothing gathered now cannot be taken for it.
inline int forgetLastGathering(LastGathering& last) {
  const int first = last.first;
  last.first = -1;
  return first;
}

// Direction angles between the points of two layer endpoints, in one of the
// projections, remembered for the layer: an entry holds only under the
// layer's stamp, which beginRememberedAngles moves on.
struct RememberedAngles {
  struct Entry {
    uint32_t key;  // (from * EndpointRoom + to) * 3 + projection
    uint32_t layerStamp;
    double angle;
  } entry[AngleBuckets];
  uint32_t layerStamp;
};

inline void beginRememberedAngles(RememberedAngles& angles) { ++angles.layerStamp; }

// The entry that holds key for the layer (known), else the free entry that
// is to hold it, or nullptr where the probes find every entry taken.
inline RememberedAngles::Entry* rememberedAngle(RememberedAngles& angles, uint32_t key,
                                                bool& known) {
  const uint32_t bucket = (key * 0x9E3779B1u) >> (32 - AngleBucketBits);
  for (int probe = 0; probe < AngleProbes; ++probe) {
    RememberedAngles::Entry& entry = angles.entry[(bucket + probe) & (AngleBuckets - 1)];
    known = entry.layerStamp == angles.layerStamp;
    if (!known) return &entry;
    if (entry.key == key) return &entry;
  }
  known = false;
  return nullptr;
}

// Direction angles of the layer's lines, from each endpoint towards the
// other, in the projections of the walks, remembered for the layer: the
// CandidateLists of many seed planes walk the same lines. An angle holds
// only under its stamp, which tells the layer (beginLineAngles moves it on)
// and the projection.
struct LineAngles {
  uint32_t layerStamp;
  uint32_t stamp[LineRows][2];  // [line][endpoint pointed to]: 3 * layerStamp + projection + 1
  double angle[LineRows][2];
};

inline void beginLineAngles(LineAngles& angles) { ++angles.layerStamp; }

// By colour and projection: 1 when every walk over the core's lines of the
// colour is bounded as walksStayShort bounds them, 2 when not, 0 not yet
// known; begun by beginLayerWalkBounds.
struct LayerWalkBounds {
  uint8_t known[256][3];
};

// The CandidateLists the last seed pairs of the layer walked, the one walked
// last first (see repeatsEarlierWalks); begun by beginRecentWalks.
struct RecentWalks {
  struct List {
    int count;  // -1 for none
    int projection;
    int faces;  // registered face count when those walks began
    uint64_t hash;
    int16_t line[CandidateRoom];
  } list[WalkedRoom];
  int order[WalkedRoom];  // entries of list, the one walked last first
};

// The records of the CandidateList being peeled. linkCandidates begins them
// for each list gathered (the links and point groups itself, the degrees
// through beginEndDegrees, what the walks remember through beginListWalks);
// they hold until the next list is linked.

// The links of the CandidateList: for each slot's endpoints, the slots whose
// lines meet it. Grouped (linked from the meeting lists), the links of a
// slot's endpoint are those of its point group (PointGroups).
struct CandidateLinks {
  bool grouped;
  int start[CandidateRoom][2];
  int16_t count[CandidateRoom][2];
  SlotLink link[CandidateRoom * 2 * CandidateRoom];
};

// The lines of the CandidateList linked last, in slot order, for the layer:
// the seed pairs of one first line often gather them again, and their links
// then stand. forgetLastLinked begins it, for the layer and again as each
// list is linked anew; count is -1 for none.
struct LastLinked {
  int count;
  int16_t line[CandidateRoom];
};

inline void forgetLastLinked(LastLinked& last) { last.count = -1; }

// Scratch of the linking and of an ungrouped drop, left as found: the slot
// of each line while a list is linked (-1 otherwise), and which endpoints of
// the slots touched were seen (0 again after). clearLinkScratch sets it so.
struct LinkScratch {
  int16_t slotOf[LineRows];
  uint8_t endsSeen[CandidateRoom];
  int16_t touched[CandidateRoom];
};

inline void clearLinkScratch(LinkScratch& scratch) {
  for (int16_t& s : scratch.slotOf) s = -1;
  for (uint8_t& e : scratch.endsSeen) e = 0;
}

// The point groups of a grouped CandidateList: the slots meeting at one
// point share one list of links. The group made for an owner in this
// linking is ownerGroup, where ownerStamp is stamp, which numbers the
// linkings.
struct PointGroups {
  int count;
  int16_t of[CandidateRoom][2];         // the group of each slot's endpoints
  int16_t slotOwner[CandidateRoom][2];  // owner of each slot's endpoints (MeetingLists::owner)
  int start[2 * CandidateRoom];         // its links: CandidateLinks::link + start
  int16_t length[2 * CandidateRoom];
  uint8_t exact[2 * CandidateRoom];     // its slots meet at exactly its point, bit for bit
  int16_t endpoint[2 * CandidateRoom];  // the endpoint (2 k + end) whose point it is
  // The groups that hold slot q: member[memberStart[q]..], unless they are
  // those of its own endpoints (ownMembers, as where linked by owners).
  bool ownMembers;
  int memberStart[CandidateRoom + 1];
  int16_t member[CandidateRoom * 2 * CandidateRoom];
  int stamp;
  int ownerStamp[EndpointRoom];
  int16_t ownerGroup[EndpointRoom];
};

// The degrees of the slots' endpoints: counted once for a CandidateList
// (countEndDegrees) and then kept up as slots are dropped; beginEndDegrees
// marks them not counted. Ungrouped, the slots meeting each endpoint;
// grouped, the slots still in each point group, a dropped slot lowering
// only the groups that hold it, and the groups whose degree has come down
// to 1 waiting for the next peeling.
struct EndDegrees {
  bool counted;
  // For a grouped list: every filled slot holds its line, as when it was
  // linked, so that every link of a group counts.
  bool allHeld;
  uint8_t ofEnd[CandidateRoom][2];  // at the start point, at the end point
  int16_t ofGroup[2 * CandidateRoom];
  int16_t firstLive[2 * CandidateRoom];  // links of the group before it are of dropped slots
  int looseCount;
  int16_t loose[2 * CandidateRoom];
  int16_t dropping[CandidateRoom];  // the loose slots findLooseSlots found
  int peelStamp;                    // numbers the peelings; slotStamp: taken in this one
  int slotStamp[CandidateRoom];
};

inline void beginEndDegrees(EndDegrees& degrees, bool allHeld) {
  degrees.counted = false;
  degrees.allHeld = allHeld;
}

// What the walks of one CandidateList remember of it, read only under
// stamp, which numbers the lists linked (beginListWalks moves it on): the
// lists (owners) of the points the slots of a point group lead to, where
// these are at most two points whose endpoints all lie exactly at them,
// their number, else 3 (see findFarPoints; farStamp: the stamp they were
// found under); and the lowest vertex (LowestVertex).
struct ListWalks {
  int stamp;
  uint8_t farKinds[2 * CandidateRoom];
  int16_t farOwner[2 * CandidateRoom][2];
  int farStamp[2 * CandidateRoom];
  LowestVertex lowest;
};

inline void beginListWalks(ListWalks& walks) { ++walks.stamp; }

// The classes of endpoints that a look at the bound on walks works out (see
// walksStayShort): the owner's class, the bounds of its points in the
// walks' projection, and the neighbouring classes its lines lead to; and
// the pairs of points of the lines where the points are exact (shapeKey).
// beginWalkClasses begins each look: a class holds only under its stamp.
struct WalkClasses {
  int stamp;
  int mark[EndpointRoom];  // stamp of the look that numbered the owner
  int16_t of[EndpointRoom];
  double low[2 * CandidateRoom][2], high[2 * CandidateRoom][2];
  int16_t pair[MaxWalkSteps / 2][2];  // neighbouring classes, the lower first
  int16_t degree[2 * CandidateRoom];
  int16_t neighbourStart[2 * CandidateRoom + 1];
  int16_t neighbour[2 * CandidateRoom];
  WayArc arc[2 * CandidateRoom];
  int32_t shapeKey[CandidateRoom];
};

inline int beginWalkClasses(WalkClasses& classes) { return ++classes.stamp; }

// Working storage of the loop finder; the seed-line counter, the budget and
// the shortcut counters run over the whole run. Everything else only makes
// the search fast: the records of the layer, and for the seed plane being
// peeled, which slots meet at each slot's endpoints.
struct LoopFinder {
  int16_t candidate[CandidateRoom];  // line numbers, -1 for an empty or removed slot
  int seedLineCounter;
  WalkTables walk;
  FaceBudget budget;
  int64_t shortcutTaken[ShortcutKinds];  // over the run

  // The current layer: beginLayerSearch begins each of these records.
  LayerLines layer;
  EndpointIndex endpoints;
  MeetingLists meetings;
  LayerCore core;
  SlabIndex slabs;
  LastGathering gathered;
  RememberedAngles angles;
  LineAngles lineAngles;
  LayerWalkBounds layerWalks;
  RecentWalks recent;
  SecondLines seconds;
  LastLinked lastLinked;
  LinkScratch scratch;

  // The CandidateList of the seed plane being peeled: linkCandidates begins
  // its links, point groups, degrees and what its walks remember.
  CandidateLinks links;
  PointGroups groups;
  EndDegrees degrees;
  ListWalks listWalks;
  // What each look at the bound on walks works with (see walksStayShort).
  WalkClasses classes;
};

// The first link of point group g whose slot is still in the CandidateList
// (its length where there is none): slots dropped from the front of a
// group's list stay dropped.
inline int firstLiveLink(LoopFinder& f, int g) {
  const SlotLink* link = f.links.link + f.groups.start[g];
  const int length = f.groups.length[g];
  int first = f.degrees.firstLive[g];
  ZAF_ASSERT(g >= 0 && g < f.groups.count);
  while (first < length && f.candidate[link[first].slot] < 0) ++first;
  f.degrees.firstLive[g] = static_cast<int16_t>(first);
  return first;
}

// What the loop finder works with: the drawing, its own working storage, the
// face being prepared and the scene that receives the faces it finds.
struct LoopSearch {
  DrawingStore& drawing;
  LayerAt at;  // the group and layer whose faces are sought
  LoopFinder& loops;
  FaceWork& work;
  Scene& scene;
};

void findLayerFaces(LoopSearch& search);
bool startMatches(const LoopSearch& search, int k, float x, float y, float z);
bool endMatches(const LoopSearch& search, int k, float x, float y, float z);
double directionAngle(int projection, float fromX, float fromY, float fromZ, float toX, float toY,
                      float toZ);
void collectPlaneLines(LoopSearch& search, int first, int second, int layer, int colour, float a,
                       float b, float c, float d);
void pruneOpenEnds(LoopSearch& search, int& active, int filled);
void findLowestVertex(LoopSearch& search, int filled, float& x, float& y, float& z);
int traceFace(LoopSearch& search, int& active, int filled, float x, float y, float z);

// Begins the search of the layer search.at: every record of the layer, each
// through its own begin function.
void beginLayerSearch(LoopSearch& search);

// The layer's records (see LayerLines and after), each begun by its function.
void listLayerLines(LayerLines& layer, const LineTable& lines, const LayerAt& at);
void indexEndpoints(EndpointIndex& index, const LayerLines& layer, const LineTable& lines,
                    double tolerance);
// The endpoints (2k + end) whose x and y may equal (x, y) under the
// tolerance, into index.nearby; every endpoint that does equal it is among them.
int endpointsNear(EndpointIndex& index, FaceBudget& budget, double tolerance, float x, float y);
// Lists, for every endpoint of the layer, the endpoints equal to it in all
// three coordinates, so that a CandidateList is linked without comparing
// coordinates again.
void listMeetings(MeetingLists& meetings, EndpointIndex& index, const LayerLines& layer,
                  const DrawingStore& d, FaceBudget& budget);
// Marks the core of the layer: the lines left once every line with an
// endpoint that no other line of the layer meets is taken out, again and
// again. Needs the meeting lists.
void indexLayerCore(LayerCore& core, const MeetingLists& meetings, const LayerLines& layer);
void indexSlabs(SlabIndex& slabs, const LayerLines& layer, const LineTable& lines);
void beginLayerWalkBounds(LayerWalkBounds& bounds);
void beginRecentWalks(RecentWalks& recent);

// The second lines of first line `first`, into seconds.line; their count.
int findSecondLines(SecondLines& seconds, EndpointIndex& index, const MeetingLists& meetings,
                    FaceBudget& budget, const DrawingStore& d, int first);
SlabQuery slabQuery(float a, float b, float c, float d, double norm, double t);
// From layer position n: the first position at or after it whose leaf may hold
// a line of the slab, its side, and in end the end of that leaf.
int nextSlabLeaf(const SlabIndex& slabs, FaceBudget& budget, const SlabQuery& q, int n, int& end,
                 int& side);
// True when the box lies wholly inside the slab.
bool slabHolds(FaceBudget& budget, const SlabQuery& q, const SlabBox& box);
// The bounds as the slab test reads them.
SlabBox slabBoxOf(const SlabBounds& bounds);
// Bounds that hold the leaf at layer position n as well (with first: only it).
void widenByLeaf(const SlabIndex& slabs, SlabBounds& bounds, int n, bool first);
// Records which slots meet at each endpoint; call after the CandidateList is filled.
void linkCandidates(LoopSearch& search, int filled);
// The degrees of the filled slots' endpoints, or of the point groups, from the
// links, once for a CandidateList.
void countEndDegrees(EndDegrees& degrees, const CandidateLinks& links, const PointGroups& groups,
                     const int16_t* candidate, FaceBudget& budget, int filled);
// Takes a slot out of the CandidateList; the slots meeting its endpoints no
// longer count it there.
void dropSlot(LoopFinder& f, int slot);
// The slots with an endpoint that no other slot meets, into degrees.dropping.
int findLooseSlots(EndDegrees& degrees, const CandidateLinks& links, const PointGroups& groups,
                   const int16_t* candidate, FaceBudget& budget, int filled);
// The points that the slots still in point group g lead to
// (ListWalks::farKinds); called once for the walks of a CandidateList, where
// ListWalks::farStamp is not yet its stamp.
void findFarPoints(LoopFinder& f, int g);
// The lowest vertex as findLowestVertex finds it, from the sorted point
// groups; false, doing nothing, where the scan is to find it.
bool findLowestByGroups(LoopFinder& f, const LineTable& lines, float& x, float& y, float& z);
// True when no walk over the filled slots can close after more than
// MaxWalkSteps steps: the points they meet at, or the classes of points a
// little apart, leave too few pairs to pass, and the way on from each is
// decided by the pair alone.
bool walksStayShort(LoopSearch& search, int filled);
// True when no walk of a seed plane whose first line has the colour can
// take more than MaxWalkSteps steps and close, the projection being that of
// the face plane; for a full registry that has said so (registryRejectsAll),
// where that warning is all a walk can still change.
bool layerWalksStayShort(LoopSearch& search, int colour);
// The endpoint whose links a walk from start follows first: the one
// findLowestVertex chose, when it is still there; -1 for the plain scan.
int startingEndpoint(const LoopSearch& search, const Point3& start);

// Exact shortcuts: they skip only work whose outcome is already known, and
// the plain twin (faces/reference/) takes none.
// Counts the shortcut as taken; true, for use in a condition.
inline bool tookShortcut(LoopFinder& f, Shortcut s) {
  ++f.shortcutTaken[s];
  return true;
}
// The face registry is full and has said so: every face offered is rejected.
inline bool registryRejectsAll(const LoopSearch& search) {
  const DrawingStore& d = search.drawing;
  return d.stats.registeredFaces == MaxRegisteredFaces && d.warnings.faceCount != 0;
}
// Besides, the edge-count warning is raised: no walk can change what shows.
bool nothingLeftToFind(const LoopSearch& search);
// The CandidateList just gathered is too small to walk, holds too few lines
// of the layer's core to keep any after peeling, its walks would only
// repeat those of one of the last seed pairs, or over a full registry they
// would be too short to raise the edge-count warning.
bool walksCanBeSkipped(LoopSearch& search, int filled);
