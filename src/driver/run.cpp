// The run sequence: prepare the store, read the options, the configuration and
// the interchange file, centre the drawing, then write the document in two
// passes over groups and layers, end the status line, leave "dummy" for the
// host (not in the file mode) and report the file as created.
#include "driver/run.h"

#include <cerrno>
#include <cstring>

#include "driver/command_line.h"
#include "driver/console.h"
#include "driver/files.h"
#include "driver/gltf_output.h"
#include "driver/html_output.h"
#include "driver/reason.h"
#include "platform/platform.h"

namespace {

void lineCountShown(void* user, int) { showLineCount(*static_cast<Run*>(user)); }
void progressShown(void* user, float percent) { showProgress(*static_cast<Run*>(user), percent); }

}  // namespace

void resetRun(Run& run) {
  forgetConsoleLine(run);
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
  run.consoleStyle = ConsoleStyle::Host;
  run.status = StatusLine{false, -1, -1, 0.0f, {}, 0};
  run.fileMode = false;
  run.configNamed = false;
  strcpy(run.interchangeName, InterchangeFileName);
  strcpy(run.configName, ConfigurationFileName);
  run.gltf = GltfRequest{false, false, {0}};
  run.html = HtmlRequest{false, false, {0}};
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
  LoopSearch search = loopSearch(run);
  findLayerFaces(search);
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

// The interchange file, or the reason it cannot be used: fatal error 3.
bool readDrawing(Run& run) {
  DrawingStore& d = run.drawing;
  const char* cause = nullptr;
  if (readInterchangeFile(d, run.interchangeName, &cause) == 0) {
    reportReason(run.interchangeName, cause);
    return false;
  }
  if (d.lines.count != 0 || d.circles.count != 0 || d.texts.count != 0) return true;
  reportReason(run.interchangeName, "holds no line, circle or text");
  return false;
}

// The material file: a missing one is no error, unless --config named it.
bool readMaterials(Run& run) {
  const char* cause = nullptr;
  if (readConfigurationFile(run.drawing, run.configName, &cause) != 0) return true;
  if (cause == nullptr && run.configNamed) cause = errorText(ENOENT);
  if (cause != nullptr) reportReason(run.configName, cause);
  return !run.configNamed;
}

// The VRML file, and the glTF file and page when they are wanted, checked
// before anything is read or written. (The files written beside a glTF file
// in its text form are checked as they are written.)
bool outputsSpareInputs(const Run& run) {
  const char* interchange = run.interchangeName;
  const char* configuration = run.configName;
  return outputSparesInputs(run.drawing.settings.fileName, interchange, configuration) &&
         (!run.gltf.wanted ||
          outputSparesInputs(gltfOutputName(run).c_str(), interchange, configuration)) &&
         (!run.html.wanted ||
          outputSparesInputs(htmlOutputName(run).c_str(), interchange, configuration));
}

void writeScene(Run& run) {
  DrawingStore& d = run.drawing;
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
}

int convert(Run& run, int argc, const char* const* argv) {
  DrawingStore& d = run.drawing;
  if (!applyArguments(run, argc, argv)) return fatalError(run, 1);
  // Whatever their names, the outputs never replace an input.
  if (!outputsSpareInputs(run)) return fatalError(run, 1);
  // Materials named on the command line that cannot be read end the run; no
  // console message is about them.
  if (!readMaterials(run)) return fatalError(run, UnannouncedFatal);
  d.stats = Statistics{};
  fillSignatureWeights(d);
  if (!readDrawing(run)) return fatalError(run, 3);
  computeGroupLevels(d);
  prepareDrawing(d);
  showStatusLine(run);

  // The scene goes to a temporary file that replaces the output only once it
  // is complete; a write that failed anywhere (a full disk) ends the run there.
  OutputFile output;
  if (!openOutputFile(output, d.settings.fileName)) return fatalError(run, 1);
  // The glTF file hears the same scene, and is written after the VRML file.
  GltfOutput* gltf = run.gltf.wanted ? startGltfOutput(run.scene.sinks, d.settings.fileName) : nullptr;
  // So does the walk-through page, written after them both.
  HtmlOutput* html = run.html.wanted ? startHtmlOutput(run.scene.sinks, d.settings.fileName) : nullptr;
  run.writer.out = output.stream;
  writeScene(run);
  run.writer.out = nullptr;
  if (!finishOutputFile(output)) {
    if (gltf != nullptr) dropGltfOutput(gltf);
    if (html != nullptr) dropHtmlOutput(html);
    return fatalError(run, 1);
  }
  if (gltf != nullptr && !finishGltfOutput(gltf, run)) {
    if (html != nullptr) dropHtmlOutput(html);
    return fatalError(run, 1);
  }
  if (html != nullptr && !finishHtmlOutput(html, run)) return fatalError(run, 1);

  endStatusLine(run);
  showWarnings(run);
  // The host's file is overwritten before the file is reported as created, so
  // that an overwrite that fails (a read-only file) ends with its error alone.
  // The file mode never writes its input.
  if (!run.fileMode && !replaceFileContents(run.interchangeName, "dummy")) return fatalError(run, 1);
  showCompletion(run, d.settings.fileName);
  fflush(run.console);
  return 0;
}

}  // namespace

int runConverter(Run& run, int argc, const char* const* argv) {
  guardTemporaryFiles();
  int status = convert(run, argc, argv);
  releaseTemporaryFiles();
  return status;
}
