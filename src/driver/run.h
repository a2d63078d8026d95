// The run: one record that holds everything a conversion works on, and the
// run sequence that drives the stages in their order.
#pragma once

#include <cstdio>

#include "drawing/drawing.h"
#include "faces/faces.h"
#include "scene/build.h"
#include "shapes/shapes.h"
#include "vrml/vrml.h"

// The glTF file asked for with --gltf: named like the VRML file unless named.
struct GltfRequest {
  bool wanted, named;
  char name[FileNameRoom];
};

// The walk-through page asked for with --html: named like the VRML file unless named.
struct HtmlRequest {
  bool wanted, named;
  char name[FileNameRoom];
};

struct Run {
  DrawingStore drawing;
  Scene scene;         // the records built, to every sink
  VrmlWriter writer;   // the first sink
  LayerFrame frame;
  FaceWork work;
  LoopFinder loops;
  FILE* console;
  GltfRequest gltf;
  HtmlRequest html;
};

// Everything at its initial value, as at the start of a run before the options,
// with the VRML writer as the scene's sink.
void resetRun(Run& run);
// What the layer's builders work with.
inline LayerBuild layerBuild(Run& run) {
  return LayerBuild{run.drawing, run.frame, run.work, run.scene};
}
// One command-line argument.
void applyOption(Run& run, const char* argument);
// "--gltf" or "--gltf=FILE": true when the argument is one of them.
bool applyGltfOption(Run& run, const char* argument);
// "--html" or "--html=FILE": true when the argument is one of them.
bool applyHtmlOption(Run& run, const char* argument);
// Creates or empties the file named in the file-name buffer and writes text into it.
void writeTextToFile(Run& run, const char* text);
// The whole conversion; returns the exit status (fatal errors exit on their own).
int runConverter(Run& run, int argc, const char* const* argv);
