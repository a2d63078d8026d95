// The run: one record that holds everything a conversion works on, and the
// run sequence that drives the stages in their order.
#pragma once

#include <cstdio>

#include "drawing/drawing.h"
#include "faces/faces.h"
#include "shapes/shapes.h"
#include "vrml/vrml.h"

struct SceneSinks;

// The glTF file asked for with --gltf: named like the VRML file unless named.
struct GltfRequest {
  bool wanted, named;
  char name[FileNameRoom];
};

struct Run {
  DrawingStore drawing;
  VrmlWriter writer;
  LayerFrame frame;
  FaceBuffer face;
  FacePlane plane;
  TextureSpans spans;
  ShapeAngles angles;
  float faceKeys[FaceKeyRoom];
  LoopFinder loops;
  FILE* console;
  SceneSinks* sinks;  // listeners of the scene besides the VRML file, nullptr for none
  GltfRequest gltf;
};

// Everything at its initial value, as at the start of a run before the options.
void resetRun(Run& run);
// One command-line argument.
void applyOption(Run& run, const char* argument);
// "--gltf" or "--gltf=FILE": true when the argument is one of them.
bool applyGltfOption(Run& run, const char* argument);
// Creates or empties the file named in the file-name buffer and writes text into it.
void writeTextToFile(Run& run, const char* text);
// The whole conversion; returns the exit status (fatal errors exit on their own).
int runConverter(Run& run, int argc, const char* const* argv);
