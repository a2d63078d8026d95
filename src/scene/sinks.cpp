// The sinks of a run and the records that only pass through to them: the
// document's start and end, the groups, and the face, line, ribbon and text sets.
#include "scene/send.h"

// Keeps the fixed list of sinks and forwards simple records to it. Each function builds its record
// on the spot, if it has one, and send calls the sinks in the order they were added. Only the line
// set leaves state behind, the flag useMaterial copies into a material's emissive field.
// resetScene empties the sink list too, so sinks are added after it.
bool addSink(SceneSinks& sinks, const SceneSink& sink) {
  if (sinks.count >= SinkRoom) return false;
  sinks.sink[sinks.count++] = sink;
  return true;
}

void resetScene(Scene& scene) {
  scene = Scene{};
  // Zero would name the first configuration record, and textureRepeat would apply its tile sizes
  // before a material is sent.
  scene.materialRecord = -1;
}

void beginScene(Scene& scene, const DrawingStore& drawing) {
  const RunSettings& s = drawing.settings;
  send(scene, &SceneSink::start, SceneStart{s.version, s.handedness == -1});
}

void beginGroup(Scene& scene, const DrawingStore& drawing, int g) {
  send(scene, &SceneSink::groupStart,
       SceneGroup{g, drawing.groups[g].name, drawing.groups[g].level});
}

void endGroup(Scene& scene, const DrawingStore& drawing, int g) {
  // Built anew from the store, so g must be the group given to beginGroup for the two records to
  // match.
  send(scene, &SceneSink::groupEnd, SceneGroup{g, drawing.groups[g].name, drawing.groups[g].level});
}

void beginLineSet(Scene& scene, const SceneLineSet& lines) {
  scene.inLineSet = true;
  send(scene, &SceneSink::lineSetStart, lines);
}

// Index 3 stands for the line from point[6] to point[7] of the set.
void addLine(Scene& scene, int index) { send(scene, &SceneSink::line, SceneLine{index}); }

void endLineSet(Scene& scene) {
  send(scene, &SceneSink::lineSetEnd);
  // Left set, it would make the materials of later shapes emissive.
  scene.inLineSet = false;
}

void beginFaceSet(Scene& scene) { send(scene, &SceneSink::faceSetStart); }
void endFaceSet(Scene& scene) { send(scene, &SceneSink::faceSetEnd); }
void beginRibbonSet(Scene& scene) { send(scene, &SceneSink::ribbonSetStart); }
void endRibbonSet(Scene& scene) { send(scene, &SceneSink::ribbonSetEnd); }
void beginTextSet(Scene& scene) { send(scene, &SceneSink::textSetStart); }
void addText(Scene& scene, const SceneText& text) { send(scene, &SceneSink::text, text); }
void endTextSet(Scene& scene) { send(scene, &SceneSink::textSetEnd); }

// Copies the counters as they stand, so it belongs after the last shape, light and keyword use.
void finishScene(Scene& scene, const DrawingStore& d) {
  SceneStatistics s{};
  s.texts = d.texts.count;
  s.textCapacity = TextCapacity;
  s.heightTexts = d.stats.heightTexts;
  s.anchors = d.stats.anchors;
  s.keywordUses = d.stats.keywordUses;
  s.characters = d.texts.charactersUsed;
  s.characterLimit = CharacterLimit;
  s.circles = d.circles.count;
  s.circleCapacity = CircleCapacity;
  s.lights = d.stats.lights;
  s.lines = d.lines.count;
  s.lineRows = LineRows;
  s.points = d.points.count;
  s.pointCapacity = PointCapacity;
  s.faces = d.stats.registeredFaces;
  s.faceCapacity = FaceSignatureRoom;
  s.maxX = d.extents.maxX;
  s.maxY = d.extents.maxY;
  s.minX = d.extents.minX;
  s.minY = d.extents.minY;
  s.tolerance = d.extents.tolerance;
  send(scene, &SceneSink::finish, s);
}

void reportLineCount(const Scene& scene, int lines) {
  const BuildProgress& p = scene.progress;
  // resetScene leaves both hooks null, which turns reporting off.
  if (p.lineCount != nullptr) p.lineCount(p.user, lines);
}

void reportProgress(const Scene& scene, float percent) {
  const BuildProgress& p = scene.progress;
  if (p.percent != nullptr) p.percent(p.user, percent);
}
