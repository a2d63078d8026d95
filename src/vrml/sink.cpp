// The VRML writer as a sink of the scene: each record goes to the writer of
// its node; the writer keeps what the nesting needs (the open group and
// layer, the link, the material written last, the line set being written).
#include <cstddef>
#include <cstring>

#include "vrml/vrml.h"

namespace {

// Every callback gets its writer through this unchecked cast, so the callbacks may only be
// registered with a user pointer that is a VrmlWriter, as vrmlSink sets it.
VrmlWriter& writerOf(void* user) { return *static_cast<VrmlWriter*>(user); }

void onStart(void* user, const SceneStart& start) { writeHeader(writerOf(user), start); }

void onBackground(void* user, const SceneBackground& b) { writeBackground(writerOf(user), b); }
void onCamera(void* user, const SceneCamera& c) { writeCamera(writerOf(user), c); }
void onAmbient(void* user, const SceneAmbient& a) { setAmbientColour(writerOf(user), a); }
void onLight(void* user, const SceneLight& l) { writeLight(writerOf(user), l); }

void onGroupStart(void* user, const SceneGroup& g) {
  VrmlWriter& w = writerOf(user);
  // Stored before the call because writeSeparator receives only the writer and the kind, not the
  // group.
  w.group = g.group;
  writeSeparator(w, GroupStart);
}

void onGroupEnd(void* user, const SceneGroup& g) {
  VrmlWriter& w = writerOf(user);
  w.group = g.group;
  writeSeparator(w, GroupEnd);
}

void onLayerStart(void* user, const SceneLayer& layer) {
  VrmlWriter& w = writerOf(user);
  w.layer = layer.layer;
  // The two link pointers are borrowed from the record, so their strings must stay valid until
  // onLayerEnd clears them.
  w.linkName = layer.linkName;
  w.linkDescription = layer.linkDescription;
  writeSpinGroup(w, layer, true);
}

void onLayerEnd(void* user, const SceneLayer& layer) {
  VrmlWriter& w = writerOf(user);
  writeSpinGroup(w, layer, false);
  // Cleared only after the spin group is closed; from here on no shape is a link, and no pointer
  // to the layer's strings stays behind.
  w.linkName = nullptr;
  w.linkDescription = nullptr;
}

// Must arrive before the shapes it applies to: writeMaterial sets w.textured, which the face and
// primitive writers read to decide on texture nodes.
void onMaterial(void* user, const SceneMaterial& m) {
  VrmlWriter& w = writerOf(user);
  if (m.emissive)
    writeLineMaterial(w, m);
  else
    writeMaterial(w, m);
}

void onFace(void* user, const SceneFace& f) { writeFaceSet(writerOf(user), f); }
void onPrimitive(void* user, const ScenePrimitive& p) { writePrimitive(writerOf(user), p); }
void onLineSetStart(void* user, const SceneLineSet& l) { writeLineSetStart(writerOf(user), l); }
void onLine(void* user, const SceneLine& l) { writeLine(writerOf(user), l); }
void onLineSetEnd(void* user) { writeLineSetEnd(writerOf(user)); }
void onRibbonSetStart(void* user) { writeRibbonSetStart(writerOf(user)); }
void onRibbonSetEnd(void* user) { writeRibbonSetEnd(writerOf(user)); }
void onTextSetStart(void* user) { writeTextSetStart(writerOf(user)); }
void onText(void* user, const SceneText& t) { writeText(writerOf(user), t); }
void onFinish(void* user, const SceneStatistics& s) {
  VrmlWriter& w = writerOf(user);
  writeStatistics(w, s);
  // Comes last, since the statistics too may still lie in the buffer; without it up to 65536 bytes
  // at the end of the document would not reach the file.
  flushVrmlOutput(w);
}

}  // namespace

void resetVrmlWriter(VrmlWriter& writer, FILE* out) {
  // Cleared in place: a fresh record on the stack would be as large as the buffer.
  static_assert(offsetof(VrmlWriter, buffer) + sizeof writer.buffer == sizeof(VrmlWriter));
  // This also zeroes pending, so bytes not yet flushed are dropped, and the option fields, so
  // options have to be set after the reset. The line end follows below because endLine
  // dereferences it.
  memset(static_cast<void*>(&writer), 0, offsetof(VrmlWriter, buffer));
  writer.out = out;
  writer.lineEnd = "\r\n";
}

// The sink keeps the writer's address, so the writer must outlive every use of the sink.
SceneSink vrmlSink(VrmlWriter& writer) {
  SceneSink sink{};
  sink.user = &writer;
  sink.start = onStart;
  sink.background = onBackground;
  sink.camera = onCamera;
  sink.ambient = onAmbient;
  sink.light = onLight;
  sink.groupStart = onGroupStart;
  sink.groupEnd = onGroupEnd;
  sink.layerStart = onLayerStart;
  sink.layerEnd = onLayerEnd;
  sink.material = onMaterial;
  sink.face = onFace;
  sink.primitive = onPrimitive;
  sink.lineSetStart = onLineSetStart;
  sink.line = onLine;
  sink.lineSetEnd = onLineSetEnd;
  sink.ribbonSetStart = onRibbonSetStart;
  sink.ribbonSetEnd = onRibbonSetEnd;
  sink.textSetStart = onTextSetStart;
  sink.text = onText;
  sink.finish = onFinish;
  return sink;
}
