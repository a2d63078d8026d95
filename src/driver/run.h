// The run: one record that holds everything a conversion works on, and the
// run sequence that drives the stages in their order.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "drawing/drawing.h"
#include "driver/console.h"
#include "driver/outputs.h"
#include "faces/faces.h"
#include "faces/reference/reference.h"
#include "scene/build.h"
#include "shapes/shapes.h"
#include "vrml/vrml.h"

struct GltfTextureFiles;

struct Run {
  DrawingStore drawing;
  Scene scene;        // the records built, to every sink
  VrmlWriter writer;  // the first sink
  LayerFrame frame;
  FaceWork work;
  LoopFinder loops;
  // The layers' faces found by the loop finder's plain twin: slow, for checks.
  bool plainLoopFinder;
  FILE* console;
  ConsoleStyle consoleStyle;
  ConsoleLanguage consoleLanguage;
  Utf8Console* consoleConversion;  // nullptr where the console's bytes pass as they are
  StatusLine status;
  // The file mode: an interchange file named on the command line, which the
  // run only reads. Otherwise the host's jwc_temp.txt, which ends as "dummy".
  bool fileMode;
  char interchangeName[PathRoom];
  char configName[PathRoom];
  bool configNamed;     // by --config: then it must be there
  bool gltfCompressed;  // --gltf-compress: the .glb's meshes through the mesh codec
  bool allowDrops;      // --allow-drops: a drawing that did not fit whole still ends with 0
  // What the command line asked of each output (the VRML file's name is the
  // settings' fileName), what each collects, and the files they write.
  OutputRequest outputs[OutputRowCount];
  // The file mode's scene in its usual place (beside INPUT or in
  // --output-dir), whose names the other outputs take when the scene goes to
  // standard output; empty when INPUT is standard input.
  char usualSceneName[PathRoom];
  OutputWork outputWork[OutputRowCount];
  OutputSet outputSet;
  // What the writers of the glTF file and the page tell the user, one line
  // each, shown once on standard error when the files are written.
  std::vector<std::string> warnings;
  // The folders besides the drawing's and the materials' whose texture images
  // the glTF file and the page may embed, and the texture files read for them.
  std::vector<std::string> texturesFrom;
  // The pages that the call of several INPUTs this run belongs to writes
  // (--call-page): a link to one of them becomes a link to that page.
  std::vector<std::string> callPages;
  GltfTextureFiles* textureFiles;
};

// The host's interchange file and the material file, in the working directory.
constexpr const char* InterchangeFileName = "jwc_temp.txt";
constexpr const char* ConfigurationFileName = "zaf_vrml.cfg";

// Everything at its initial value, as at the start of a run before the options,
// with the VRML writer as the scene's sink.
void resetRun(Run& run);
// What the builders of the layer at work with, in the given pass.
inline LayerBuild layerBuild(Run& run, const LayerAt& at, const LayerPass& pass) {
  return LayerBuild{run.drawing, at, pass, run.frame, run.work, run.scene};
}
// What the loop finder works with on the layer at.
inline LoopSearch loopSearch(Run& run, const LayerAt& at) {
  return LoopSearch{run.drawing, at, run.loops, run.work, run.scene};
}
// The faces of the layer at, by the loop finder or its plain twin.
inline void findFacesOfLayer(Run& run, const LayerAt& at) {
  LoopSearch search = loopSearch(run, at);
  if (run.plainLoopFinder)
    findLayerFacesPlainly(search);
  else
    findLayerFaces(search);
}
// One slash argument, as the host passes it; false, with the reason on
// standard error, when the run must end with fatal error 1 (an /F name that
// cannot be used).
bool applyOption(Run& run, const char* argument);
// A slash option's letter (either case) and what follows it; as applyOption.
bool applyOptionLetter(Run& run, char letter, const char* rest);
// The whole conversion; returns the exit status, 0 after a complete run,
// 1 after a fatal error, DropsStatus after a file-mode run that left
// something of the drawing out. A failed run, or one that SIGINT, SIGTERM, SIGHUP or
// SIGPIPE ends, leaves every output and the interchange file as they were
// before it.
int runConverter(Run& run, int argc, const char* const* argv);
// Written, but the drawing did not fit whole: something was left out.
constexpr int DropsStatus = 3;
// The drawing's warnings in English, one line each, for the run's list of
// warnings; true when something of the drawing was left out.
bool addDrawingWarnings(Run& run);
