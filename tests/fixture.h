// Test helpers: a fresh run with its output and console going to temporary
// files, and reading back what was written.
#pragma once

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "driver/run.h"
#include "recording.h"

// Closes the captured output and console with the run.
struct RunCloser {
  void operator()(Run* run) const {
    if (run->writer.out != nullptr) fclose(run->writer.out);
    if (run->console != nullptr && run->console != stdout) fclose(run->console);
    delete run;
  }
};
using RunPtr = std::unique_ptr<Run, RunCloser>;

// A run at its initial values; the VRML output and the console are captured.
inline RunPtr freshRun() {
  RunPtr run(new Run);
  resetRun(*run);
  run->writer.out = tmpfile();
  run->console = tmpfile();
  return run;
}

// Everything written to the file so far.
inline std::string contentsOf(FILE* file) {
  fflush(file);
  long end = ftell(file);
  std::string text(static_cast<size_t>(end), '\0');
  rewind(file);
  size_t got = fread(text.data(), 1, text.size(), file);
  text.resize(got);
  fseek(file, 0, SEEK_END);
  return text;
}

inline std::string outputOf(Run& run) {
  flushVrmlOutput(run.writer);
  return contentsOf(run.writer.out);
}
inline std::string consoleOf(Run& run) { return contentsOf(run.console); }

// Empties the captured output, for a test that looks at one writer's lines.
inline void clearOutput(Run& run) {
  run.writer.pending = 0;
  fclose(run.writer.out);
  run.writer.out = tmpfile();
}

// Adds a text item as the reader would store it, with the current attributes.
inline int addText(Run& run, char kind, float x, float y, const char* characters, int font = 1,
                   float dx = 0.001f, float dy = 0.0f) {
  DrawingStore& d = run.drawing;
  TextTable& t = d.texts;
  int i = t.count++;
  TextRecord& r = t.record[i];
  r.font = static_cast<uint8_t>(font);
  r.group = static_cast<uint8_t>(d.current.group);
  r.layer = static_cast<uint8_t>(d.current.layer);
  r.kind = kind;
  r.x = x;
  r.y = y;
  r.dx = dx;
  r.dy = dy;
  r.offset = t.charactersUsed;
  std::string s(characters);
  std::copy(s.begin(), s.end(), t.characters + t.charactersUsed);
  t.characters[t.charactersUsed + static_cast<int32_t>(s.size())] = 0;
  t.charactersUsed += static_cast<int32_t>(s.size()) + 1;
  return i;
}

// Adds a line as the reader would store it, with the current attributes.
inline int addLine(Run& run, float x1, float y1, float x2, float y2, int lineType = 1,
                   int colour = 1) {
  LineTable& l = run.drawing.lines;
  int i = l.count++;
  l.x1[i] = x1;
  l.y1[i] = y1;
  l.x2[i] = x2;
  l.y2[i] = y2;
  l.z1[i] = 0;
  l.z2[i] = 0;
  l.group[i] = static_cast<uint8_t>(run.drawing.current.group);
  l.layer[i] = static_cast<uint8_t>(run.drawing.current.layer);
  l.lineType[i] = static_cast<uint8_t>(lineType);
  l.colour[i] = static_cast<uint8_t>(colour);
  if (lineType == 9) ++l.type9Count;
  return i;
}

// Expected file text written with "\n" line ends, as the default line ending writes it.
inline std::string crlf(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

// Makes the material key that of the current group, layer and colour, so that
// the next shape writes no material block.
inline void keepMaterial(Run& run) {
  run.scene.materialSent = true;
  run.scene.materialKey =
      MaterialKey{run.drawing.current.group, run.drawing.current.layer, run.drawing.current.colour};
}

// Where the builders work in a test: the group and layer its drawing was read
// into last, and the reader's current colour, as the driver's passes give them.
inline LayerAt currentAt(const Run& run) {
  const CurrentAttributes& c = run.drawing.current;
  return LayerAt{c.group, c.layer, c.colour};
}

// The driver's second pass over a plan layer (one without a frame), as most tests build.
constexpr LayerPass SecondPass{false, Off};

// The builders of the current layer in the pass, with the run's frame, face
// and scene; the result is the pass as they leave it (its layer mode).
inline LayerPass buildWalls(Run& run, LayerPass pass = SecondPass) {
  LayerBuild b = layerBuild(run, currentAt(run), pass);
  buildWalls(b);
  return b.pass;
}
inline LayerPass buildCircleShapes(Run& run, LayerPass pass = SecondPass) {
  LayerBuild b = layerBuild(run, currentAt(run), pass);
  buildCircleShapes(b);
  return b.pass;
}
inline LayerMode setupLayerFrame(Run& run) {
  return setupLayerFrame(run.drawing, currentAt(run), run.frame);
}
inline void frameTransform(const Run& run, LayerMode mode, float& x, float& y, float& z) {
  frameTransform(run.drawing, run.frame, mode, x, y, z);
}

// Adds a configuration record as the configuration reader would store it.
inline void addConfigRecord(Run& run, const char* name, float red, float green, float blue,
                            float intensity = 0.0f, float transparency = 0.0f,
                            const char* texture = "") {
  Configuration& config = run.drawing.config;
  ConfigRecord& r = config.record[config.count++];
  r = ConfigRecord{};
  strcpy(r.name, name);
  r.red = red;
  r.green = green;
  r.blue = blue;
  r.intensity = intensity;
  r.transparency = transparency;
  strcpy(r.texture, texture);
}

// Adds a point record as the reader would store it, with the current group and layer.
inline void addPoint(Run& run, float x, float y, int number) {
  PointTable& p = run.drawing.points;
  PointRecord& r = p.record[p.count++];
  r.x = x;
  r.y = y;
  r.group = static_cast<uint8_t>(run.drawing.current.group);
  r.layer = static_cast<uint8_t>(run.drawing.current.layer);
  r.number = static_cast<uint8_t>(number);
}

// The writer takes the options applied since the run began, as the driver gives them when its file
// opens.
inline void takeOptions(Run& run) {
  run.writer.lineEnd = run.drawing.settings.lineEnd;
  run.writer.noShiftJis = run.drawing.settings.noSjis;
}

// The layer's line set, ribbons and texts, built into the run's scene.
inline void buildLineSet(Run& run) {
  takeOptions(run);
  buildLineSet(run.drawing, currentAt(run), run.scene);
}
inline void buildLineRibbons(Run& run) {
  takeOptions(run);
  LayerBuild b = layerBuild(run, currentAt(run), SecondPass);
  buildLineRibbons(b);
}
inline void buildTexts(Run& run) {
  takeOptions(run);
  buildTexts(run.drawing, currentAt(run), run.scene);
}
// The face prepared in the run, in the current colour, as the builders hand it on.
inline void emitFace(Run& run) {
  takeOptions(run);
  emitFace(run.work, run.drawing, run.scene, currentAt(run), run.drawing.current.colour);
}
// The scene-wide settings from the keyword texts.
inline void addBackground(Run& run) {
  takeOptions(run);
  addBackground(run.scene, run.drawing);
}
inline void addCamera(Run& run) {
  takeOptions(run);
  addCamera(run.scene, run.drawing);
}
inline void addAmbient(Run& run) {
  takeOptions(run);
  addAmbient(run.scene, run.drawing);
}
// A light of the current layer in the current colour: of its group, or of the whole scene.
inline void addLight(Run& run, float x1, float y1, float z1, float x2, float y2, float z2,
                     float radius, float topRadius, bool sceneWide = false) {
  takeOptions(run);
  addLight(run.scene, run.drawing, currentAt(run), sceneWide, {x1, y1, z1}, {x2, y2, z2}, radius,
           topRadius, run.drawing.current.colour);
}
// The material of the current group, layer and colour, when it is not the one sent last.
inline bool useMaterial(Run& run) {
  takeOptions(run);
  return useMaterial(run.scene, run.drawing, currentAt(run), run.drawing.current.colour);
}
inline Material lookupMaterial(Run& run, char* name) {
  takeOptions(run);
  return lookupMaterial(run.drawing, name, run.drawing.current.colour);
}
// The start and end of the current group and layer.
inline void writeSeparator(Run& run, SeparatorKind kind) {
  takeOptions(run);
  if (kind == GroupStart) beginGroup(run.scene, run.drawing, run.drawing.current.group);
  if (kind == GroupEnd) endGroup(run.scene, run.drawing, run.drawing.current.group);
  if (kind == TextureStart || kind == TextureEnd) writeSeparator(run.writer, kind);
}
inline void endGroup(Run& run) {
  takeOptions(run);
  endGroup(run.scene, run.drawing, run.drawing.current.group);
}
inline void beginLayer(Run& run) {
  takeOptions(run);
  beginLayer(run.scene, run.drawing, currentAt(run));
}
inline void endLayer(Run& run) {
  takeOptions(run);
  endLayer(run.scene, run.drawing);
}

// The loop finder's steps on the run's drawing, face and scene.
inline void findLayerFaces(Run& run) {
  takeOptions(run);
  findFacesOfLayer(run, currentAt(run));
}
inline int traceFace(Run& run, int& active, int filled, float x, float y, float z) {
  LoopSearch s = loopSearch(run, currentAt(run));
  return traceFace(s, active, filled, x, y, z);
}
inline void pruneOpenEnds(Run& run, int& active, int filled) {
  LoopSearch s = loopSearch(run, currentAt(run));
  pruneOpenEnds(s, active, filled);
}
inline void findLowestVertex(Run& run, int filled, float& x, float& y, float& z) {
  LoopSearch s = loopSearch(run, currentAt(run));
  findLowestVertex(s, filled, x, y, z);
}
inline void beginLayerSearch(Run& run) {
  LoopSearch s = loopSearch(run, currentAt(run));
  beginLayerSearch(s);
}
inline bool walksStayShort(Run& run, int filled) {
  LoopSearch s = loopSearch(run, currentAt(run));
  return walksStayShort(s, filled);
}
inline void linkCandidates(Run& run, int filled) {
  LoopSearch s = loopSearch(run, currentAt(run));
  linkCandidates(s, filled);
}
inline bool startMatches(Run& run, int k, float x, float y, float z) {
  LoopSearch s = loopSearch(run, currentAt(run));
  return startMatches(s, k, x, y, z);
}
inline bool endMatches(Run& run, int k, float x, float y, float z) {
  LoopSearch s = loopSearch(run, currentAt(run));
  return endMatches(s, k, x, y, z);
}
