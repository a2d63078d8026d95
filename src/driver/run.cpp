// The run sequence: prepare the store, read the options, the configuration and
// the interchange file, centre the drawing, then write the document in two
// passes over groups and layers, end the status line, leave "dummy" for the
// host (not in the file mode) and report the file as created.
#include "driver/run.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "driver/command_line.h"
#include "driver/console.h"
#include "driver/files.h"
#include "driver/gltf_output.h"
#include "driver/outputs.h"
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
  // The first sink of an empty list always has room; the outputs table's
  // check covers the others.
  if (!addSink(run.scene.sinks, vrmlSink(run.writer))) abort();
  run.frame = LayerFrame{};
  run.work = FaceWork{};
  run.loops = LoopFinder{};
  run.loops.budget.limit = FaceSearchBudget;
  run.plainLoopFinder = false;
  run.console = stdout;
  run.consoleStyle = ConsoleStyle::Host;
  run.consoleLanguage = ConsoleLanguage::Japanese;
  run.consoleConversion = nullptr;
  run.status = StatusLine{false, -1, -1, 0.0f, {}, 0};
  run.fileMode = false;
  run.configNamed = false;
  run.gltfCompressed = false;
  run.allowDrops = false;
  strcpy(run.interchangeName, InterchangeFileName);
  strcpy(run.configName, ConfigurationFileName);
  run.usualSceneName[0] = 0;
  for (int r = 0; r < OutputRowCount; ++r) {
    run.outputs[r].wanted = r == 0;
    run.outputs[r].named = false;
    run.outputs[r].name[0] = 0;
    run.outputWork[r] = OutputWork{r, nullptr, -1};
  }
  beginOutputSet(run.outputSet);
  run.warnings.clear();
  run.texturesFrom.clear();
  run.callPages.clear();
  run.textureFiles = nullptr;
}

namespace {

// The group and layer the passes are at, for the builders; the colour is the
// one the reader left current.
LayerAt passAt(const DrawingStore& d, int group, int layer) {
  return LayerAt{group, layer, d.current.colour};
}

// First pass: the layer frames and the lights that shine on the whole scene.
void writeSceneLights(Run& run) {
  const DrawingStore& d = run.drawing;
  for (int g = 0; g < GroupCount; ++g) {
    if (d.groups[g].elementCount == 0) continue;
    for (int l = 0; l < LayerCount; ++l) {
      const LayerAt at = passAt(d, g, l);
      const LayerPass pass{true, setupLayerFrame(d, at, run.frame)};
      LayerBuild build = layerBuild(run, at, pass);
      buildCircleShapes(build);
    }
  }
}

void writeLayer(Run& run, const LayerAt& at) {
  DrawingStore& d = run.drawing;
  d.keywords.texture = findKeywordText(d, "vrml:texture", &at);
  d.keywords.link = findKeywordText(d, "link:", &at);
  d.keywords.spin = findKeywordText(d, "vrml:spin", &at);
  beginLayer(run.scene, d, at);
  showLayer(run, at.layer);
  const LayerPass pass{false, setupLayerFrame(d, at, run.frame)};
  LayerBuild build = layerBuild(run, at, pass);
  buildWalls(build);
  buildCircleShapes(build);
  findFacesOfLayer(run, at);
  if (d.settings.lineRibbons)
    buildLineRibbons(build);
  else
    buildLineSet(d, at, run.scene);
  buildTexts(d, at, run.scene);
  endLayer(run.scene, d);
}

// Second pass: every used group as a Separator with its used layers inside.
void writeGroups(Run& run) {
  DrawingStore& d = run.drawing;
  for (int g = 0; g < GroupCount; ++g) {
    if (d.groups[g].elementCount == 0) continue;
    showGroup(run, g);
    beginGroup(run.scene, d, g);
    for (int l = 0; l < LayerCount; ++l) {
      if (d.layers[g][l].elementCount == 0) continue;
      writeLayer(run, passAt(d, g, l));
    }
    endGroup(run.scene, d, g);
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

// Every file the run will write is known before anything is read: none may
// be an input or another output. (The buffer and images beside a .gltf file
// take names of their own bytes, and are checked as they join the set.)
bool outputsArePlanned(Run& run) {
  OutputSet& set = run.outputSet;
  beginOutputSet(set);
  addSetInput(set, run.interchangeName, "the interchange file");
  addSetInput(set, run.configName, "the configuration file");
  FileKey planned[OutputRowCount];
  for (int r = 0; r < OutputRowCount; ++r) {
    if (!run.outputs[r].wanted) continue;
    std::string name = outputName(run, r);
    if (!spareSetName(set, name.c_str(), OutputRows[r].noun)) return false;
    // By the names they replace: a file another run renames over one meanwhile cannot confuse them.
    if (!findTargetKey(name.c_str(), planned[r])) continue;
    for (int earlier = 0; earlier < r; ++earlier)
      if (run.outputs[earlier].wanted && sameFileKey(planned[earlier], planned[r])) {
        std::string reason = std::string(OutputRows[r].noun) + " names " + OutputRows[earlier].noun;
        reportReason(name.c_str(), reason.c_str());
        return false;
      }
  }
  return true;
}

void addTextureInput(void* user, const char* name) {
  Run& run = *static_cast<Run*>(user);
  // Found as a viewer of the VRML file finds it: beside that file.
  std::string path = name;
  const char* vrml = run.drawing.settings.fileName;
  size_t folder = folderPartLength(vrml);
  if (!isAbsolutePath(name) && folder > 0) path = std::string(vrml, folder) + name;
  addSetInput(run.outputSet, path.c_str(), "a texture image");
}

// The textures the drawing names are inputs too: known once it is read,
// checked before anything is written.
bool outputsSpareTextures(Run& run) {
  listTextureNames(run.drawing, addTextureInput, &run);
  for (int r = 0; r < OutputRowCount; ++r)
    if (run.outputs[r].wanted &&
        !spareSetName(run.outputSet, outputName(run, r).c_str(), OutputRows[r].noun))
      return false;
  return true;
}

// Each output opens its file and listens to the scene; false, with the reason
// on standard error, when one cannot (its folder takes no new file).
bool startOutputs(Run& run) {
  // What runs killed outright left in these folders goes first.
  if (!run.fileMode) removeStaleTemporaries(run.interchangeName);
  for (int r = 0; r < OutputRowCount; ++r)
    if (run.outputs[r].wanted) removeStaleTemporaries(outputName(run, r).c_str());
  for (int r = 0; r < OutputRowCount; ++r)
    if (run.outputs[r].wanted &&
        !OutputRows[r].start(run, run.outputWork[r], outputName(run, r).c_str()))
      return false;
  return true;
}

// Every output's files complete, then all put in place together.
bool finishOutputs(Run& run) {
  for (int r = 0; r < OutputRowCount; ++r)
    if (run.outputs[r].wanted &&
        !OutputRows[r].finish(run, run.outputWork[r], outputName(run, r).c_str()))
      return false;
  return commitOutputSet(run.outputSet);
}

// What the outputs collected is freed, and the temporary files of a set that
// was not put in place are removed.
void endOutputs(Run& run) {
  run.writer.out = nullptr;
  for (int r = 0; r < OutputRowCount; ++r) OutputRows[r].drop(run.outputWork[r]);
  dropOutputSet(run.outputSet);
  forgetTextureFiles(run);
}

void writeScene(Run& run) {
  DrawingStore& d = run.drawing;
  beginScene(run.scene, d);
  d.keywords.background = findKeywordText(d, "vrml:backg", nullptr);
  addBackground(run.scene, d);
  d.keywords.camera = findKeywordText(d, "vrml:pers", nullptr);
  addCamera(run.scene, d);
  d.keywords.ambient = findKeywordText(d, "vrml:backl", nullptr);
  addAmbient(run.scene, d);

  writeSceneLights(run);
  writeGroups(run);
  finishScene(run.scene, d);
}

int convert(Run& run, int argc, const char* const* argv) {
  DrawingStore& d = run.drawing;
  if (!applyArguments(run, argc, argv)) return fatalError(run, 1);
  // Whatever their names, the outputs never replace an input or each other.
  if (!outputsArePlanned(run)) return fatalError(run, 1);
  // Materials named on the command line that cannot be read end the run; no
  // console message is about them.
  if (!readMaterials(run)) return fatalError(run, UnannouncedFatal);
  d.stats = Statistics{};
  fillSignatureWeights(d);
  if (!readDrawing(run)) return fatalError(run, 3);
  if (!outputsSpareTextures(run)) return fatalError(run, 1);
  computeGroupLevels(d);
  prepareDrawing(d);
  showStatusLine(run);

  // Each output goes to a temporary file; only when all are complete do they
  // replace the old ones, together. A write that failed anywhere (a full
  // disk) ends the run with every old output as it was.
  bool written = startOutputs(run);
  if (written) writeScene(run);
  written = written && finishOutputs(run);
  endOutputs(run);
  if (!written) return fatalError(run, 1);

  endStatusLine(run);
  bool leftOut = addDrawingWarnings(run);
  if (run.consoleStyle != ConsoleStyle::Quiet) reportWarnings(run.warnings);
  showWarnings(run);
  // The host's file is overwritten before the file is reported as created, so
  // that an overwrite that fails (a read-only file) ends with its error alone.
  // The file mode never writes its input.
  if (!run.fileMode && !replaceFileContents(run.interchangeName, "dummy"))
    return fatalError(run, 1);
  showCompletion(run, d.settings.fileName);
  fflush(run.console);
  // A script can tell a drawing that did not fit whole; the host expects 0.
  return run.fileMode && leftOut && !run.allowDrops ? DropsStatus : 0;
}

}  // namespace

int runConverter(Run& run, int argc, const char* const* argv) {
  guardTemporaryFiles();
  int status = convert(run, argc, argv);
  releaseTemporaryFiles();
  return status;
}
