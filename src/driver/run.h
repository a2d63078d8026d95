// The run: one record that holds everything a conversion works on, and the
// run sequence that drives the stages in their order.
#pragma once

#include <cstdio>

#include "drawing/drawing.h"
#include "driver/console.h"
#include "faces/faces.h"
#include "shapes/shapes.h"
#include "vrml/vrml.h"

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
  ConsoleStyle consoleStyle;
  StatusLine status;
  // The file mode: an interchange file named on the command line, which the
  // run only reads. Otherwise the host's jwc_temp.txt, which ends as "dummy".
  bool fileMode;
  char interchangeName[PathRoom];
  char configName[PathRoom];
};

// Everything at its initial value, as at the start of a run before the options.
void resetRun(Run& run);
// One slash argument, as the host passes it.
void applyOption(Run& run, const char* argument);
// A slash option's letter (either case) and what follows it.
void applyOptionLetter(Run& run, char letter, const char* rest);
// Creates or empties the file named in the file-name buffer and writes text into it.
void writeTextToFile(Run& run, const char* text);
// The whole conversion; returns the exit status (fatal errors exit on their own).
int runConverter(Run& run, int argc, const char* const* argv);
