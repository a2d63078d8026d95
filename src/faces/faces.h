// Faces from line loops and texture mapping: the shared face buffer and face
// plane, texture coordinates, and the loop finder.
#pragma once

#include <cstdint>

#include "drawing/drawing.h"

#include "scene/build.h"
#include "scene/scene.h"

// a*x + b*y + c*z + d = 0 of the face prepared last.
struct FacePlane {
  float a, b, c, d;
};

// The face being prepared, and the plane of the last face that computed one:
// a face without a plane of its own is mapped by it.
struct FaceWork {
  SceneFace face;
  FacePlane plane;
};

enum Projection : int { ProjectXY = 0, ProjectXZ = 1, ProjectYZ = 2 };

// The plane through three points; d places it through the second.
void computeFacePlane(FacePlane& plane, const Point3& p1, const Point3& p2, const Point3& p3);
int chooseProjection(const FacePlane& plane);

// Fills the texture coordinates of the face from the plane's projection, and
// gives the face's real lengths along u and v.
void computeTextureCoordinates(SceneFace& face, const FacePlane& plane, float& spanU,
                               float& spanV);

// Hands the face prepared in work to the scene in the output colour, with its
// texture coordinates and repeat, after its material.
void emitFace(FaceWork& work, DrawingStore& drawing, Scene& scene, int colour);

// The face registry: true when the face of n vertices described by the face's
// keys is new and now registered.
bool registerFace(DrawingStore& drawing, const SceneFace& face, int n);

constexpr int CandidateRoom = 150;
constexpr int MaxCandidates = 149;  // slots ever filled, slot 0 included
constexpr int ContinuationRoom = 10;
constexpr int ContinuationsTakingPart = 9;  // the 10th entry collects the rest and is never chosen
constexpr int MaxWalkSteps = 99;
// Work units (lines, endpoints and slots visited) the face search may spend in
// one run: about five seconds here, and forty times what the largest plans and
// grids of the benchmark need.
constexpr int64_t FaceSearchBudget = 1000000000;
// A walk that has not closed after this many steps repeats a state and never closes.
constexpr int WalkBound = 600;
constexpr int EndpointRoom = 2 * LineRows;  // endpoint e of line k is entry 2k + e
constexpr int EndpointBuckets = 16384;
// Room for the endpoints that meet each endpoint of a layer; a layer with more
// meetings than this is searched without the table.
constexpr int MeetingRoom = 16 * EndpointRoom;

// One way on from the current vertex of a walk.
struct Continuation {
  float x, y, z;     // the far vertex
  double turn;       // counterclockwise turn from the back direction
  int16_t slot;      // CandidateList slot of the line, -1 for none
  int16_t endpoint;  // 2 * slot + end of the far vertex, -1 when it is no line's endpoint
};

// A CandidateList slot whose line has an endpoint at a given endpoint.
struct SlotLink {
  int16_t slot;
  uint8_t ends;  // bit 0: its start point matches, bit 1: its end point matches
};

// Working storage of the loop finder; the seed-line counter runs over the whole run.
// Everything after the counter only makes the search fast: the lines of the layer
// that can take part, an index of their endpoints, and for the seed plane being
// peeled, which slots meet at each slot's endpoints.
struct LoopFinder {
  int16_t candidate[CandidateRoom];     // line numbers, -1 for an empty or removed slot
  uint8_t endDegree[CandidateRoom][2];  // at the start point, at the end point
  int16_t edgeList[MaxWalkSteps + 1];   // slot of the line of each step, from step 1
  int seedLineCounter;
  Continuation continuation[ContinuationRoom];
  int startEndpoint;  // 2 * slot + end of the vertex findLowestVertex chose, -1 for none
  bool forceScans;    // visit every line and slot as the plain search does (for checks)
  // Lines, endpoints and slots visited by the search so far in the run; the
  // search stops when it reaches the budget (FaceSearchBudget).
  int64_t work;
  int64_t budget;

  // The current layer, while findLayerFaces works on it.
  bool layerIndexed;     // layerLine holds the layer's solid lines
  bool endpointIndexed;  // the endpoint index holds their endpoints
  int layerLineCount;
  int16_t layerLine[LineRows];  // increasing line numbers
  double cellSize;
  int16_t bucketHead[EndpointBuckets];
  int16_t nextInBucket[EndpointRoom];
  int64_t cellX[EndpointRoom], cellY[EndpointRoom];
  int16_t nearby[EndpointRoom];  // result of an endpoint query
  int pairMark[LineRows];        // first line that last named the line as a second line
  int16_t pairLine[LineRows];    // second lines to try, increasing
  bool meetingsIndexed;          // meetings of every endpoint of the layer are listed
  int meetingStart[EndpointRoom];
  int16_t meetingCount[EndpointRoom];
  int16_t meeting[MeetingRoom];  // endpoints equal to the endpoint, in increasing order
  int16_t meetingOwner[EndpointRoom];  // the endpoint whose list the endpoint shares
  int linkStamp;                       // numbers the linkings of CandidateLists
  int ownerStamp[EndpointRoom];        // linking in which the owner's links were made
  int ownerLinkStart[EndpointRoom];
  int16_t ownerLinkCount[EndpointRoom];

  // The CandidateList of the seed plane being peeled.
  int16_t slotOf[LineRows];  // slot of a line, -1 for none
  uint8_t endsSeen[CandidateRoom];
  int16_t touched[CandidateRoom];
  int linkStart[CandidateRoom][2];
  int16_t linkCount[CandidateRoom][2];
  SlotLink link[CandidateRoom * 2 * CandidateRoom];
  int linkedCount;                    // the lines linked last, in slot order
  int16_t linkedLine[CandidateRoom];  // (seed pairs of one first line often repeat them)
  uint8_t endsAtPrevious[CandidateRoom];
  bool degreesCounted;  // endDegree is kept up to date as slots are dropped
  int16_t dropping[CandidateRoom];

  // The CandidateList the last seed pair of the layer walked, while its walks
  // registered no face: a seed pair that gathers it again, with the same
  // projection and no face registered since, would only repeat those walks.
  int walkedCount;  // -1 for none
  int walkedProjection;
  int walkedFaces;  // registered face count when those walks began
  int16_t walkedLine[CandidateRoom];
};

// What the loop finder works with: the drawing, its own working storage, the
// face being prepared and the scene that receives the faces it finds.
struct LoopSearch {
  DrawingStore& drawing;
  LoopFinder& loops;
  FaceWork& work;
  Scene& scene;
};

void findLayerFaces(LoopSearch& search);
bool startMatches(const LoopSearch& search, int k, float x, float y, float z);
bool endMatches(const LoopSearch& search, int k, float x, float y, float z);
double directionAngle(int projection, float fromX, float fromY, float fromZ, float toX, float toY,
                      float toZ);
void collectPlaneLines(LoopSearch& search, int first, int second, int layer, int colour, float a, float b,
                       float c, float d);
void pruneOpenEnds(LoopSearch& search, int& active, int filled);
void findLowestVertex(LoopSearch& search, int filled, float& x, float& y, float& z);
int traceFace(LoopSearch& search, int& active, int filled, float x, float y, float z);

// The loop finder's indexes (for one layer, and for one CandidateList).
void indexLayerLines(LoopSearch& search);
int findSecondLines(LoopSearch& search, int first);
// Records which slots meet at each endpoint; call after the CandidateList is filled.
void linkCandidates(LoopSearch& search, int filled);
// The EndDegree counters of the filled slots, from the links, once for a CandidateList.
void countEndDegrees(LoopFinder& f, int filled);
// Takes a slot out of the CandidateList; the slots meeting its endpoints no
// longer count it there.
void dropSlot(LoopFinder& f, int slot);

// Exact shortcuts: they skip only work whose outcome is already known.
// The face registry is full and has said so: every face offered is rejected.
bool registryRejectsAll(const DrawingStore& drawing);
// Besides, the edge-count warning is raised: no walk can change what shows.
bool nothingLeftToFind(const DrawingStore& drawing);
// The CandidateList just gathered would only repeat the last seed pair's walks.
bool repeatsLastWalks(LoopSearch& search, int filled);
