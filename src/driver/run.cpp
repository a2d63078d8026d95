// The run sequence: prepare the store, read the options, the configuration and
// the interchange file, centre the drawing, then write the document in two
// passes over groups and layers, end the status line, leave "dummy" for the
// host (not in the file mode) and report the file as created.
#include "driver/run.h"

#include <cstring>

#include "driver/command_line.h"
#include "driver/console.h"

void resetRun(Run& run) {
  forgetConsoleLine(run);
  resetSettings(run.drawing);
  resetTables(run.drawing);
  strcpy(run.drawing.settings.fileName, "zaf_vrml.wrl");
  run.writer = VrmlWriter{nullptr, -1, -1, -1, false, false, {0, 0, 0}, false, -1};
  run.frame = LayerFrame{};
  run.face = FaceBuffer{};
  run.plane = FacePlane{};
  run.spans = TextureSpans{};
  run.angles = ShapeAngles{};
  memset(run.faceKeys, 0, sizeof run.faceKeys);
  run.loops = LoopFinder{};
  run.loops.budget = FaceSearchBudget;
  run.console = stdout;
  run.consoleStyle = ConsoleStyle::Host;
  run.status = StatusLine{false, -1, -1, 0.0f, {}};
  run.fileMode = false;
  strcpy(run.interchangeName, "jwc_temp.txt");
  strcpy(run.configName, "zaf_vrml.cfg");
}

void writeTextToFile(Run& run, const char* text) {
  FILE* file = fopen(run.drawing.settings.fileName, "wb");
  if (file == nullptr) fatalError(run, 1);
  size_t length = strlen(text);
  bool failed = fwrite(text, 1, length, file) != length;
  if (fclose(file) != 0 || failed) fatalError(run, 1);
}

namespace {

// First pass: the layer frames and the lights that shine on the whole scene.
void writeSceneLights(Run& run) {
  DrawingStore& d = run.drawing;
  d.firstPass = true;
  for (int g = 0; g < GroupCount; ++g) {
    if (d.groups[g].elementCount == 0) continue;
    d.current.group = g;
    for (int l = 0; l < LayerCount; ++l) {
      d.current.layer = l;
      d.layerMode = setupLayerFrame(run);
      buildCircleShapes(run);
    }
  }
}

void writeLayer(Run& run) {
  DrawingStore& d = run.drawing;
  d.keywords.texture = findKeywordText(d, "vrml:texture", false);
  d.keywords.link = findKeywordText(d, "link:", false);
  d.keywords.spin = findKeywordText(d, "vrml:spin", false);
  writeSpinGroup(run, true);
  showLayer(run, d.current.layer);
  d.layerMode = setupLayerFrame(run);
  buildWalls(run);
  buildCircleShapes(run);
  findLayerFaces(run);
  if (d.settings.lineRibbons)
    writeLineRibbons(run);
  else
    writeLineSet(run);
  writeTexts(run);
  writeSpinGroup(run, false);
}

// Second pass: every used group as a Separator with its used layers inside.
void writeGroups(Run& run) {
  DrawingStore& d = run.drawing;
  d.firstPass = false;
  for (int g = 0; g < GroupCount; ++g) {
    if (d.groups[g].elementCount == 0) continue;
    d.current.group = g;
    showGroup(run, g);
    writeSeparator(run, GroupStart);
    for (int l = 0; l < LayerCount; ++l) {
      if (d.layers[g][l].elementCount == 0) continue;
      d.current.layer = l;
      writeLayer(run);
    }
    writeSeparator(run, GroupEnd);
  }
}

}  // namespace

int runConverter(Run& run, int argc, const char* const* argv) {
  DrawingStore& d = run.drawing;
  applyArguments(run, argc, argv);
  readConfigurationFile(d, run.configName);
  d.stats = Statistics{};
  fillSignatureWeights(d);
  if (readInterchangeFile(d, run.interchangeName) == 0) fatalError(run, 3);
  if (d.lines.count == 0 && d.circles.count == 0 && d.texts.count == 0) fatalError(run, 3);
  computeGroupLevels(d);
  prepareDrawing(d);
  showStatusLine(run);

  writeTextToFile(run, "");
  run.writer.out = fopen(d.settings.fileName, "ab");
  if (run.writer.out == nullptr) fatalError(run, 1);
  writeHeader(run);
  d.keywords.background = findKeywordText(d, "vrml:backg", true);
  writeBackground(run);
  d.keywords.camera = findKeywordText(d, "vrml:pers", true);
  writeCamera(run);
  d.keywords.ambient = findKeywordText(d, "vrml:backl", true);
  setAmbientColour(run);
  run.writer.emissive = false;

  writeSceneLights(run);
  writeGroups(run);
  writeStatistics(run);

  // A write that failed anywhere (a full disk) must not end in a completion message.
  bool failed = ferror(run.writer.out) != 0;
  failed = fclose(run.writer.out) != 0 || failed;
  run.writer.out = nullptr;
  if (failed) fatalError(run, 1);

  endStatusLine(run);
  showWarnings(run);
  // The host's file is overwritten before the file is reported as created, so
  // that an overwrite that fails (a read-only file) ends with its error alone.
  // The file mode never writes its input.
  char outputName[PathRoom];
  strcpy(outputName, d.settings.fileName);
  if (!run.fileMode) {
    strcpy(d.settings.fileName, "jwc_temp.txt");
    writeTextToFile(run, "dummy");
  }
  showCompletion(run, outputName);
  fflush(run.console);
  return 0;
}
