// Shapes from circles and walls: the layer frame that places elevation and
// slope layers, walls from lines, circle shapes, faceted solids and the face
// registry.
#pragma once

#include "drawing/drawing.h"

struct Run;

struct LayerFrame {
  float anchorX, anchorY;
  float originX, originY;
  float planAngle, planSin, planCos;
  float slopeAngle, slopeSin, slopeCos;
  float slopeOffset;
};

constexpr int FaceKeyRoom = 100;  // used from index 1

// Layer frame: 0 (off) or 1 (on) for the current group and layer.
int setupLayerFrame(Run& run);
// Places (x, y, z) of a framed layer into the scene; only while the layer mode is not Off.
void frameTransform(const Run& run, float& x, float& y, float& z);

// Adds a line of the current group and layer, or raises the line-count warning.
void appendLine(Run& run, int lineType, int colour, float x1, float y1, float z1, float x2,
                float y2, float z2);
void buildWalls(Run& run);

void buildCircleShapes(Run& run);
void buildSolid(Run& run, const CircleRecord& circle, float r, float r2, float R1, float R2,
                float dx, float dy, float step, float start, float end, float bottom, float top,
                float x, float y);
void ellipsePoint(const Run& run, float cx, float cy, float rx, float ry, float angle, float& px,
                  float& py);
// 1 when the face of n vertices described by the face keys is new and now registered.
int registerFace(Run& run, int n);
