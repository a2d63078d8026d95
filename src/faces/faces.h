// Faces from line loops and texture mapping: the shared face buffer and face
// plane, texture coordinates, and the loop finder.
#pragma once

#include <cstdint>

struct Run;

constexpr int FaceVertexRoom = 100;

struct FaceBuffer {
  int count;  // vertices of the polygon; 0 or less means none
  float u[FaceVertexRoom], v[FaceVertexRoom];
  float x[FaceVertexRoom], y[FaceVertexRoom], z[FaceVertexRoom];
};

// a*x + b*y + c*z + d = 0 of the face prepared last.
struct FacePlane {
  float a, b, c, d;
};

// The real lengths of the face last mapped, for the texture repeat pair.
struct TextureSpans {
  float u, v;
};

enum Projection : int { ProjectXY = 0, ProjectXZ = 1, ProjectYZ = 2 };

void computeFacePlane(Run& run, float x1, float y1, float z1, float x2, float y2, float z2,
                      float x3, float y3, float z3);
int chooseProjection(const FacePlane& plane);

void computeTextureCoordinates(Run& run);
void textureRepeat(const Run& run, float& a, float& b);
float pointDistance(float x1, float y1, float z1, float x2, float y2, float z2);

constexpr int CandidateRoom = 150;
constexpr int ContinuationRoom = 10;
constexpr int MaxWalkSteps = 99;

// Working storage of the loop finder; the seed-line counter runs over the whole run.
struct LoopFinder {
  int16_t candidate[CandidateRoom];     // line numbers, -1 for an empty or removed slot
  uint8_t endDegree[CandidateRoom][2];  // at the start point, at the end point
  int16_t edgeList[MaxWalkSteps + 1];   // slot of the line of each step, from step 1
  int seedLineCounter;
};

void findLayerFaces(Run& run);
