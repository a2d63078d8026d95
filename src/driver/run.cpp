// The run sequence: prepare the store, read the options, the configuration and
// the interchange file, centre the drawing, then write the document in two
// passes over groups and layers, end the status line, leave "dummy" for the
// host and report the file as created.
#include "driver/run.h"

#include <cstring>

#include "driver/console.h"
#include "driver/gltf_output.h"
#include "driver/html_output.h"

namespace {

void lineCountShown(void* user, int) { showLineCount(*static_cast<Run*>(user)); }
void progressShown(void* user, float percent) { showProgress(*static_cast<Run*>(user), percent); }

}  // namespace

void resetRun(Run& run) {
  resetSettings(run.drawing);
  resetTables(run.drawing);
  strcpy(run.drawing.settings.fileName, "zaf_vrml.wrl");
  resetScene(run.scene);
  run.scene.progress = BuildProgress{&run, lineCountShown, progressShown};
  resetVrmlWriter(run.writer, nullptr);
  addSink(run.scene.sinks, vrmlSink(run.writer));
  run.frame = LayerFrame{};
  run.work = FaceWork{};
  run.loops = LoopFinder{};
  run.loops.budget = FaceSearchBudget;
  run.console = stdout;
  run.gltf = GltfRequest{false, false, {0}};
  run.html = HtmlRequest{false, false, {0}};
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
      d.layerMode = setupLayerFrame(d, run.frame);
      LayerBuild build = layerBuild(run);
      buildCircleShapes(build);
    }
  }
}

void writeLayer(Run& run) {
  DrawingStore& d = run.drawing;
  d.keywords.texture = findKeywordText(d, "vrml:texture", false);
  d.keywords.link = findKeywordText(d, "link:", false);
  d.keywords.spin = findKeywordText(d, "vrml:spin", false);
  beginLayer(run.scene, d);
  showLayer(run, d.current.layer);
  d.layerMode = setupLayerFrame(d, run.frame);
  LayerBuild build = layerBuild(run);
  buildWalls(build);
  buildCircleShapes(build);
  findLayerFaces(run);
  if (d.settings.lineRibbons)
    buildLineRibbons(build);
  else
    buildLineSet(d, run.scene);
  buildTexts(d, run.scene);
  endLayer(run.scene, d);
}

// Second pass: every used group as a Separator with its used layers inside.
void writeGroups(Run& run) {
  DrawingStore& d = run.drawing;
  d.firstPass = false;
  for (int g = 0; g < GroupCount; ++g) {
    if (d.groups[g].elementCount == 0) continue;
    d.current.group = g;
    showGroup(run, g);
    beginGroup(run.scene, d);
    for (int l = 0; l < LayerCount; ++l) {
      if (d.layers[g][l].elementCount == 0) continue;
      d.current.layer = l;
      writeLayer(run);
    }
    endGroup(run.scene, d);
  }
}

}  // namespace

int runConverter(Run& run, int argc, const char* const* argv) {
  DrawingStore& d = run.drawing;
  for (int i = 1; i < argc; ++i)
    if (!applyGltfOption(run, argv[i]) && !applyHtmlOption(run, argv[i])) applyOption(run, argv[i]);
  readConfigurationFile(d, "zaf_vrml.cfg");
  d.stats = Statistics{};
  fillSignatureWeights(d);
  if (readInterchangeFile(d, "jwc_temp.txt") == 0) fatalError(run, 3);
  if (d.lines.count == 0 && d.circles.count == 0 && d.texts.count == 0) fatalError(run, 3);
  computeGroupLevels(d);
  prepareDrawing(d);
  showStatusLine(run);

  // The glTF file hears the same scene as the VRML file, and is written after it.
  GltfOutput* gltf = run.gltf.wanted ? startGltfOutput(run.scene.sinks) : nullptr;
  HtmlOutput* html = run.html.wanted ? startHtmlOutput(run.scene.sinks) : nullptr;

  writeTextToFile(run, "");
  run.writer.out = fopen(d.settings.fileName, "ab");
  if (run.writer.out == nullptr) fatalError(run, 1);
  beginScene(run.scene, d);
  d.keywords.background = findKeywordText(d, "vrml:backg", true);
  addBackground(run.scene, d);
  d.keywords.camera = findKeywordText(d, "vrml:pers", true);
  addCamera(run.scene, d);
  d.keywords.ambient = findKeywordText(d, "vrml:backl", true);
  addAmbient(run.scene, d);

  writeSceneLights(run);
  writeGroups(run);
  finishScene(run.scene, d);

  // A write that failed anywhere (a full disk) must not end in a completion message.
  bool failed = ferror(run.writer.out) != 0;
  failed = fclose(run.writer.out) != 0 || failed;
  run.writer.out = nullptr;
  if (failed) fatalError(run, 1);
  if (gltf != nullptr) {
    if (!finishGltfOutput(gltf, run.gltf.named ? run.gltf.name : nullptr, d.settings.fileName))
      fatalError(run, 1);
  }
  if (html != nullptr && !finishHtmlOutput(html, run.html.named ? run.html.name : nullptr, d.settings.fileName))
    fatalError(run, 1);

  endStatusLine(run);
  showWarnings(run);
  // The host's file is overwritten before the file is reported as created, so
  // that an overwrite that fails (a read-only file) ends with its error alone.
  char outputName[FileNameRoom];
  strcpy(outputName, d.settings.fileName);
  strcpy(d.settings.fileName, "jwc_temp.txt");
  writeTextToFile(run, "dummy");
  showCompletion(run, outputName);
  fflush(run.console);
  return 0;
}
