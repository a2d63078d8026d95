// A sink that keeps every record it hears, so that a test can look at what the
// builders handed to the scene.
#pragma once

#include <cstdlib>
#include <string>
#include <vector>

#include "driver/run.h"

struct RecordedText {
  SceneText text;
  // Copied while the text is being heard, so a test can read the characters later without relying
  // on what text.bytes refers to by then.
  std::string bytes;
};

struct Recording {
  std::vector<SceneMaterial> materials;
  std::vector<SceneFace> faces;
  std::vector<ScenePrimitive> primitives;
  std::vector<SceneLight> lights;
  std::vector<RecordedText> texts;
  // One entry for each line set, holding the two end points of each of its lines in turn.
  std::vector<std::vector<Point3>> lineSets;
  int lines = 0;
  int ribbonSets = 0;
  int ribbonFaces = 0;  // faces inside ribbon sets
  bool inRibbons = false;
  int groups = 0, layers = 0, spinningLayers = 0;
  int linkedShapes = 0;  // faces and primitives inside a linked layer
  bool linked = false;
  bool started = false, finished = false;
  SceneStatistics statistics{};
};

namespace recording {

// The cast is unchecked: user has to be the Recording that recordingSink stored.
inline Recording& of(void* user) { return *static_cast<Recording*>(user); }

}  // namespace recording

// The sink keeps the address of r, not a copy, so r must outlive every scene call made through the
// sink.
inline SceneSink recordingSink(Recording& r) {
  using recording::of;
  SceneSink s{};
  s.user = &r;
  s.start = [](void* u, const SceneStart&) { of(u).started = true; };
  s.light = [](void* u, const SceneLight& l) { of(u).lights.push_back(l); };
  s.groupStart = [](void* u, const SceneGroup&) { ++of(u).groups; };
  s.layerStart = [](void* u, const SceneLayer& l) {
    ++of(u).layers;
    if (l.spinRotation != nullptr) ++of(u).spinningLayers;
    // Set afresh at each layer start, so a layer without a link name also clears it.
    of(u).linked = l.linkName != nullptr;
  };
  s.layerEnd = [](void* u, const SceneLayer&) { of(u).linked = false; };
  s.material = [](void* u, const SceneMaterial& m) { of(u).materials.push_back(m); };
  s.face = [](void* u, const SceneFace& f) {
    of(u).faces.push_back(f);
    // A ribbon face is counted here as well as kept in faces, so the two totals overlap.
    if (of(u).inRibbons) ++of(u).ribbonFaces;
    if (of(u).linked) ++of(u).linkedShapes;
  };
  s.primitive = [](void* u, const ScenePrimitive& p) {
    of(u).primitives.push_back(p);
    if (of(u).linked) ++of(u).linkedShapes;
  };
  s.lineSetStart = [](void* u, const SceneLineSet& l) {
    // Two points a line: a set with count 3 copies 6 points.
    of(u).lineSets.emplace_back(l.point, l.point + 2 * l.count);
  };
  s.line = [](void* u, const SceneLine&) { ++of(u).lines; };
  s.ribbonSetStart = [](void* u) {
    ++of(u).ribbonSets;
    of(u).inRibbons = true;
  };
  s.ribbonSetEnd = [](void* u) { of(u).inRibbons = false; };
  s.text = [](void* u, const SceneText& t) { of(u).texts.push_back({t, t.bytes}); };
  s.finish = [](void* u, const SceneStatistics& st) {
    of(u).finished = true;
    of(u).statistics = st;
  };
  return s;
}

// The recording listens to the run's scene beside the VRML writer.
inline void listen(Run& run, Recording& r) {
  // A full sink list ends the test process here, rather than leaving r silently empty.
  if (!addSink(run.scene.sinks, recordingSink(r))) abort();
}
