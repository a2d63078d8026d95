// Shapes from circles, walls and lines: the layer frame that places elevation
// and slope layers, walls from lines, circle shapes, faceted solids, and the
// layer's remaining lines and texts, all handed to the scene.
#pragma once

#include "drawing/drawing.h"
#include "faces/faces.h"
#include "scene/build.h"

struct LayerFrame {
  float anchorX, anchorY;
  float originX, originY;
  float planAngle, planSin, planCos;
  float slopeAngle, slopeSin, slopeCos;
  float slopeOffset;
};

// What the driver's pass tells the builders of a layer: whether it is the
// first pass, which builds only the lights of the whole scene, and the layer
// mode its frame gave, which the builders and the height lookup change element
// by element.
struct LayerPass {
  bool firstPass;
  LayerMode mode;
};

// What a layer's shapes are built with: the drawing, the group and layer being
// built, the pass, the layer's frame, the face being prepared and the scene
// that receives them.
struct LayerBuild {
  DrawingStore& drawing;
  LayerAt at;
  LayerPass pass;
  const LayerFrame& frame;
  FaceWork& work;
  Scene& scene;
};

// Layer frame of the group and layer at: Projected when the layer has one (a
// frame anchor and a direction line), else Off.
LayerMode setupLayerFrame(const DrawingStore& drawing, const LayerAt& at, LayerFrame& frame);
// Places (x, y, z) of a framed layer into the scene; only while the layer mode is not Off.
void frameTransform(const DrawingStore& drawing, const LayerFrame& frame, LayerMode mode, float& x,
                    float& y, float& z);

// Adds a line of the group and layer at, or raises the line-count warning.
void appendLine(DrawingStore& drawing, const Scene& scene, const LayerAt& at, int lineType,
                int colour, const Point3& from, const Point3& to);
void buildWalls(LayerBuild& build);

void buildCircleShapes(LayerBuild& build);

// A sphere, cylinder or cone as the circle pass places it.
struct PrimitiveShape {
  PrimitiveKind kind;
  float turn, tilt;  // rotations about z and then x inside the shape, radians
  float placement;   // rotation about z of the whole shape, radians
  float rx, ry;      // radii along x and y
  float z1, z2;      // bottom and top heights
  Point3 centre;
};
// Hands the shape to the scene in the output colour, after its material.
void emitPrimitive(LayerBuild& build, const PrimitiveShape& shape, int colour);

// The outline of a faceted solid: a bottom ellipse and a top ellipse over it,
// both turned about their centres by the placement angle.
struct SolidOutline {
  float x, y;         // centre of the bottom
  float r, r2;        // bottom radii along x and y
  float R1, R2;       // top radii
  float dx, dy;       // the top's centre from the bottom's
  float bottom, top;  // heights
  float placement;    // radians
};

// The angles walked around the outline, in degrees.
struct SolidSweep {
  float start, end, step;
};

void buildSolid(LayerBuild& build, const CircleRecord& circle, const SolidOutline& outline,
                SolidSweep sweep);
// The point at angle (degrees) of the ellipse of radii rx, ry about (cx, cy),
// turned about its centre by placement (radians).
void ellipsePoint(float cx, float cy, float rx, float ry, float angle, float placement, float& px,
                  float& py);

// The lines of the layer that no face shows, as one line set or as ribbons.
bool isLineOfLayer(const DrawingStore& drawing, const LayerAt& at, int line);
void buildLineSet(DrawingStore& drawing, const LayerAt& at, Scene& scene);
void buildLineRibbons(LayerBuild& build);
// The layer's text items that are not height texts or keywords.
bool isPrintableText(const DrawingStore& drawing, const LayerAt& at, int text);
void buildTexts(DrawingStore& drawing, const LayerAt& at, Scene& scene);
