// The scene: format-neutral records of everything the builders produce, and
// the sinks that listen to them. Every point is in the drawing's own
// coordinates after the layer frame and the handedness; every value is held
// as it is stored (single precision), so a writer rounds nothing again.
#pragma once

#include <cstdint>

struct Point3 {
  float x, y, z;
};

// The document as a whole, before the first record.
struct SceneStart {
  const char* version;  // the converter's version text
  bool leftHanded;      // /L: heights are mirrored
};

// The background: an image named in a configuration record, else a colour.
// Asked is set when the drawing chose it (a background keyword text or a
// "B_GROUND" record); otherwise the colour is colour 1's, which only the VRML
// file must keep.
struct SceneBackground {
  const char* image;  // nullptr for a plain colour
  float red, green, blue;
  bool asked;
};

// The camera stands at position; it looks down unless alongY is set.
struct SceneCamera {
  Point3 position;
  float heightAngle;  // radians
  bool alongY;        // turned up to look along +y
};

// The ambient colour that every material carries while on is set.
struct SceneAmbient {
  bool on;
  float red, green, blue;
};

enum LightKind : int { PointLightKind, SpotLightKind, DirectionalLightKind };

// A point light shines from location; a spot light from location towards
// target within cutOffAngle; a directional light along target - location.
struct SceneLight {
  LightKind kind;
  bool sceneWide;  // lights the whole scene (written before the groups), else its group
  int group;       // the group it belongs to
  Point3 location, target;
  float cutOffAngle;  // radians, half the cone's angle (spot lights)
  float red, green, blue, intensity;
  const char* layerName;  // the name bytes of the light circle's layer, as stored
};

struct SceneGroup {
  int group;  // 0..15
  const char* name;
  float level;  // the group's base height, from its level text or "#lv" name
};

// A layer of the group; its shapes follow until its end.
struct SceneLayer {
  int layer;  // its group is the one begun last
  const char* name;
  // Axis and angle of a spinning layer, four reals as text; nullptr when it does not spin.
  const char* spinRotation;
  // A linked layer: every shape in it leads to linkName. nullptr when not linked.
  const char* linkName;
  const char* linkDescription;  // the whole keyword text
  // The spin's four reals as numbers, read from its text in full precision:
  // the turn each frame (radians) about the axis. All zero when it does not spin.
  double spinAxis[3];
  double spinAngle;
};

// A new material, sent whenever the key of the next shape differs from the
// last one sent; every shape takes the material sent last.
struct SceneMaterial {
  int layer;               // the layer it was sent for
  const char* layerName;   // the layer's name bytes, as stored
  float red, green, blue;  // the colour shown (a textured surface is never black)
  float intensity;         // 0..1; a shiny surface has a low intensity
  float transparency;      // 0..1
  bool textured;           // a texture was asked for
  const char* texture;     // its file name; "" when none is given or it may not be written
  bool emissive;           // a material of lines, which shine in their own colour
};

constexpr int FaceVertexRoom = 100;

// A flat polygon, shown from both sides. The builders fill it in place.
struct SceneFace {
  int count;  // vertices of the polygon; 0 or less means none
  Point3 vertex[FaceVertexRoom];
  float u[FaceVertexRoom], v[FaceVertexRoom];  // texture coordinates, 0..1 over the face
  float repeatU, repeatV;                      // texture tiles across the face
  // v was measured along the height (a face seen from the side, in xz or yz),
  // so that with /L it runs the other way than without.
  bool vAlongHeight;
};

enum PrimitiveKind : int { SpherePrimitive = 0, CylinderPrimitive = 1, ConePrimitive = 2 };

// A sphere, cylinder or cone of the given radius and height, standing on z in
// its own frame, turned about z by turn and then about x by tilt (and upside
// down when flipped), then scaled, turned about z by placement and moved to centre.
struct ScenePrimitive {
  PrimitiveKind kind;
  float radius, height;
  float turn, tilt;
  bool flipped;
  float placement;
  Point3 centre;
  Point3 scale;
  float repeatU, repeatV;  // texture tiles around the girth and up the height
};

// The lines of a layer that no face shows: point[2k] to point[2k + 1] is line k.
struct SceneLineSet {
  int count;
  const Point3* point;
};

// Line k of the line set; the material sent last is its colour.
struct SceneLine {
  int index;
};

// A text item, flat on its layer: bytes are Shift_JIS, as stored.
struct SceneText {
  Point3 position;
  float angle;  // radians about z
  float size;   // the height of a character
  int font;     // 1..10
  const char* bytes;
};

// The counts the statistics report, with the capacities they are measured against.
struct SceneStatistics {
  int texts, textCapacity;
  int heightTexts, anchors, keywordUses;
  long characters;
  int characterLimit;
  int circles, circleCapacity, lights;
  int lines, lineRows;
  int points, pointCapacity;
  int faces, faceCapacity;
  float maxX, maxY, minX, minY;  // extents before centring
  float tolerance;
};

// A listener of the scene: callbacks and the pointer they are given. A
// callback left null is not called. Records arrive in scene order:
//   start, background, camera, ambient, scene-wide lights,
//   for each group: groupStart, for each layer: layerStart,
//     materials, faces, primitives and the group's lights (the faces of a
//       faceted solid between faceSetStart and faceSetEnd),
//     lineSetStart (materials, lines) lineSetEnd,
//       or ribbonSetStart (materials, faces) ribbonSetEnd,
//     textSetStart (materials, texts) textSetEnd,
//   layerEnd; groupEnd; finish.
// Pointers in a record are valid only during the call, those of a layer until its end.
struct SceneSink {
  void* user;
  void (*start)(void* user, const SceneStart& start);
  void (*background)(void* user, const SceneBackground& background);
  void (*camera)(void* user, const SceneCamera& camera);
  void (*ambient)(void* user, const SceneAmbient& ambient);
  void (*light)(void* user, const SceneLight& light);
  void (*groupStart)(void* user, const SceneGroup& group);
  void (*groupEnd)(void* user, const SceneGroup& group);
  void (*layerStart)(void* user, const SceneLayer& layer);
  void (*layerEnd)(void* user, const SceneLayer& layer);
  void (*material)(void* user, const SceneMaterial& material);
  void (*face)(void* user, const SceneFace& face);
  void (*primitive)(void* user, const ScenePrimitive& primitive);
  // The faces between them are one solid, which may stand again elsewhere.
  void (*faceSetStart)(void* user);
  void (*faceSetEnd)(void* user);
  void (*lineSetStart)(void* user, const SceneLineSet& lines);
  void (*line)(void* user, const SceneLine& line);
  void (*lineSetEnd)(void* user);
  void (*ribbonSetStart)(void* user);
  void (*ribbonSetEnd)(void* user);
  void (*textSetStart)(void* user);
  void (*text)(void* user, const SceneText& text);
  void (*textSetEnd)(void* user);
  void (*finish)(void* user, const SceneStatistics& statistics);
};

constexpr int SinkRoom = 4;

// The sinks of one run, in the order they hear each record.
struct SceneSinks {
  SceneSink sink[SinkRoom];
  int count;
};

// Adds a sink; false when there is no room for it.
[[nodiscard]] bool addSink(SceneSinks& sinks, const SceneSink& sink);
