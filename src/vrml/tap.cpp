// The records of what the VRML writer writes, sent to every sink in turn.
#include "vrml/tap.h"

#include <vector>

#include "scene/scene.h"

namespace {

// Packs plain values into scene records and passes them to the sinks in list order. A pointer to a
// SceneSink member selects the callback, so send and sendBare hold the one loop that the tap
// functions share. A null list does nothing, and a sink without the chosen callback is skipped.
// Records are passed by reference and their strings as bare pointers, so a sink that needs them
// after its callback returns must make its own copy.
template <typename Record, typename Callback>
void send(SceneSinks* sinks, Callback SceneSink::*callback, const Record& record) {
  if (sinks == nullptr) return;
  for (int i = 0; i < sinks->count; ++i) {
    const SceneSink& s = sinks->sink[i];
    if (s.*callback != nullptr) (s.*callback)(s.user, record);
  }
}

// The counterpart of send for events that carry no data: the callback gets just the user pointer.
void sendBare(SceneSinks* sinks, void (*SceneSink::*callback)(void*)) {
  if (sinks == nullptr) return;
  for (int i = 0; i < sinks->count; ++i) {
    const SceneSink& s = sinks->sink[i];
    if (s.*callback != nullptr) (s.*callback)(s.user);
  }
}

// Reads three consecutive floats, so p must point to at least that many.
Point3 point(const float* p) { return Point3{p[0], p[1], p[2]}; }

}  // namespace

void tapStart(SceneSinks* sinks, const char* version, bool noShiftJis, bool leftHanded) {
  send(sinks, &SceneSink::start, SceneStart{version, noShiftJis, leftHanded});
}

void tapBackground(SceneSinks* sinks, const char* image, float red, float green, float blue) {
  send(sinks, &SceneSink::background, SceneBackground{image, red, green, blue});
}

void tapCamera(SceneSinks* sinks, float x, float y, float z, float heightAngle, bool alongY) {
  send(sinks, &SceneSink::camera, SceneCamera{{x, y, z}, heightAngle, alongY});
}

void tapAmbient(SceneSinks* sinks, bool on, float red, float green, float blue) {
  send(sinks, &SceneSink::ambient, SceneAmbient{on, red, green, blue});
}

void tapLight(SceneSinks* sinks, int kind, bool sceneWide, int group, const float* from,
              const float* to, float cutOffAngle, const float* colour, float intensity) {
  // The record is built before send looks at the list, so from, to and colour must each point to
  // three floats even when sinks is null. The kind is cast unchecked and has to follow the
  // numbering of LightKind.
  send(sinks, &SceneSink::light,
       SceneLight{static_cast<LightKind>(kind), sceneWide, group, point(from), point(to),
                  cutOffAngle, colour[0], colour[1], colour[2], intensity});
}

void tapGroup(SceneSinks* sinks, bool start, int group, const char* name) {
  // The start flag selects the member; both have the same type, so one call serves the opening and
  // the closing record.
  send(sinks, start ? &SceneSink::groupStart : &SceneSink::groupEnd, SceneGroup{group, name});
}

void tapLayer(SceneSinks* sinks, bool start, int group, int layer, const char* name,
              const char* spinRotation, const char* linkName, const char* linkDescription) {
  send(sinks, start ? &SceneSink::layerStart : &SceneSink::layerEnd,
       SceneLayer{group, layer, name, spinRotation, linkName, linkDescription});
}

void tapMaterial(SceneSinks* sinks, const int* key, const char* layerName, const float* colour,
                 float intensity, float transparency, bool textured, const char* texture,
                 bool emissive) {
  // key and colour are read as three values each, again before the list is checked for null.
  send(sinks, &SceneSink::material,
       SceneMaterial{{key[0], key[1], key[2]}, layerName, colour[0], colour[1], colour[2],
                     intensity, transparency, textured, texture, emissive});
}

void tapFace(SceneSinks* sinks, int count, const float* x, const float* y, const float* z,
             const float* u, const float* v, float repeatU, float repeatV) {
  // Leaves before the vertices are copied when nobody listens.
  if (sinks == nullptr || sinks->count == 0) return;
  // One record is reused by all calls: a sink that keeps the reference sees it overwritten by the
  // next face, and entries beyond the current count may still hold an earlier face's values.
  static SceneFace face;
  face.count = count;
  for (int i = 0; i < count && i < FaceVertexRoom; ++i) {
    face.vertex[i] = Point3{x[i], y[i], z[i]};
    face.u[i] = u[i];
    face.v[i] = v[i];
  }
  face.repeatU = repeatU;
  face.repeatV = repeatV;
  send(sinks, &SceneSink::face, face);
}

void tapPrimitive(SceneSinks* sinks, int kind, float radius, float height, float turn, float tilt,
                  bool flipped, float placement, const float* centre, const float* scale,
                  float repeatU, float repeatV) {
  // centre and scale are three floats each, and kind is cast unchecked to PrimitiveKind.
  send(sinks, &SceneSink::primitive,
       ScenePrimitive{static_cast<PrimitiveKind>(kind), radius, height, turn, tilt, flipped,
                      placement, point(centre), point(scale), repeatU, repeatV});
}

void tapLineSetStart(SceneSinks* sinks, int count, const float* points) {
  if (sinks == nullptr || sinks->count == 0) return;
  std::vector<Point3> p;
  for (int i = 0; i < 2 * count; ++i) p.push_back(point(points + 3 * i));
  // The record points into p, which is freed on return. A sink that needs the coordinates for
  // later line records must copy them during this callback.
  send(sinks, &SceneSink::lineSetStart, SceneLineSet{count, p.data()});
}

// Carries an index without coordinates; those came with the line set's start record.
void tapLine(SceneSinks* sinks, int index) { send(sinks, &SceneSink::line, SceneLine{index}); }

void tapLineSetEnd(SceneSinks* sinks) { sendBare(sinks, &SceneSink::lineSetEnd); }

void tapRibbons(SceneSinks* sinks, bool start) {
  sendBare(sinks, start ? &SceneSink::ribbonSetStart : &SceneSink::ribbonSetEnd);
}

void tapTexts(SceneSinks* sinks, bool start) {
  sendBare(sinks, start ? &SceneSink::textSetStart : &SceneSink::textSetEnd);
}

void tapText(SceneSinks* sinks, float x, float y, float angle, float size, int font,
             const char* bytes) {
  // Texts have a position in the plane only, so z is fixed at 0.
  send(sinks, &SceneSink::text, SceneText{{x, y, 0.0f}, angle, size, font, bytes});
}

void tapFinish(SceneSinks* sinks) {
  send(sinks, &SceneSink::finish, SceneStatistics{});
}
