// Building the scene: what the builders call to hand their records to the
// sinks. Here the scene's own rules live: which material a shape takes and
// when a new one is sent, which keyword texts a layer and the scene use, and
// the statistics counts of what was built.
#pragma once

#include "drawing/drawing.h"
#include "scene/scene.h"

// The console's view of the building: the line count and the face search's progress.
struct BuildProgress {
  void* user;
  void (*lineCount)(void* user, int lines);
  void (*percent)(void* user, float percent);
};

// A material's key: the output colour of an element in its group and layer.
struct MaterialKey {
  int group, layer, colour;
};

constexpr int MaterialNameRoom = 32;  // working copy of a layer name for the lookup

// The scene being built: its sinks and what they have been sent so far.
struct Scene {
  SceneSinks sinks;
  BuildProgress progress;
  bool materialSent;
  SceneMaterial material;          // the material sent last
  MaterialKey materialKey;         // and what it was sent for
  int materialRecord;              // its configuration record, -1 for none
  bool inLineSet;                  // materials sent now are emissive
  SceneLayer layer;                // the layer being built
  Point3 linePoint[2 * LineRows];  // the points of the layer's line set
};

// A material as looked up for a name: a "#vr" colour code, a configuration
// record of that name, or the colour table entry of the colour.
struct Material {
  float red, green, blue, intensity, transparency;
  int record;  // matching configuration record, -1 for none
};

// No sinks, nothing sent.
void resetScene(Scene& scene);

// May fold the letter case of name, so callers pass a copy.
Material lookupMaterial(const DrawingStore& drawing, char* name, int colour);
// Sends the material of the group and layer at in the colour when it is not
// the one sent last; true when one was sent.
bool useMaterial(Scene& scene, DrawingStore& drawing, const LayerAt& at, int colour);
// The texture tiles across spans of the given real lengths, for the material sent last.
void textureRepeat(const Scene& scene, const DrawingStore& drawing, float spanU, float spanV,
                   float& repeatU, float& repeatV);

void beginScene(Scene& scene, const DrawingStore& drawing);
// The background, camera and ambient colour from the drawing's keyword texts.
void addBackground(Scene& scene, DrawingStore& drawing);
void addCamera(Scene& scene, DrawingStore& drawing);
void addAmbient(Scene& scene, DrawingStore& drawing);
// A light from a light circle of the layer at: a point light where from and
// to are one point, a spot light where the radii differ, else a directional
// light. It shines on the whole scene when sceneWide, else on its group.
void addLight(Scene& scene, DrawingStore& drawing, const LayerAt& at, bool sceneWide,
              const Point3& from, const Point3& to, float radius, float topRadius, int colour);

void beginGroup(Scene& scene, const DrawingStore& drawing, int group);
void endGroup(Scene& scene, const DrawingStore& drawing, int group);
// The layer at with its spin and link keyword texts (already looked up).
void beginLayer(Scene& scene, DrawingStore& drawing, const LayerAt& at);
void endLayer(Scene& scene, DrawingStore& drawing);

// Shapes, with their material sent before them.
void addFace(Scene& scene, DrawingStore& drawing, const SceneFace& face);
void addPrimitive(Scene& scene, DrawingStore& drawing, const ScenePrimitive& primitive);
// Around the faces of one solid.
void beginFaceSet(Scene& scene);
void endFaceSet(Scene& scene);

void beginLineSet(Scene& scene, const SceneLineSet& lines);
void addLine(Scene& scene, int index);
void endLineSet(Scene& scene);
void beginRibbonSet(Scene& scene);
void endRibbonSet(Scene& scene);
void beginTextSet(Scene& scene);
void addText(Scene& scene, const SceneText& text);
void endTextSet(Scene& scene);

// The statistics of the whole run, to every sink.
void finishScene(Scene& scene, const DrawingStore& drawing);

// The console hooks.
void reportLineCount(const Scene& scene, int lines);
void reportProgress(const Scene& scene, float percent);
