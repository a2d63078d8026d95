// Hands what the VRML writer writes to the scene's sinks as records, until
// the builders send the records themselves. Takes plain values so that the
// writer's own tables and the scene's records need not meet in one file.
#pragma once

struct SceneSinks;

void tapStart(SceneSinks* sinks, const char* version, bool noShiftJis, bool leftHanded);
void tapBackground(SceneSinks* sinks, const char* image, float red, float green, float blue);
void tapCamera(SceneSinks* sinks, float x, float y, float z, float heightAngle, bool alongY);
void tapAmbient(SceneSinks* sinks, bool on, float red, float green, float blue);
// kind: 0 point, 1 spot, 2 directional.
void tapLight(SceneSinks* sinks, int kind, bool sceneWide, int group, const float* from,
              const float* to, float cutOffAngle, const float* colour, float intensity);
void tapGroup(SceneSinks* sinks, bool start, int group, const char* name);
void tapLayer(SceneSinks* sinks, bool start, int group, int layer, const char* name,
              const char* spinRotation, const char* linkName, const char* linkDescription);
void tapMaterial(SceneSinks* sinks, const int* key, const char* layerName, const float* colour,
                 float intensity, float transparency, bool textured, const char* texture,
                 bool emissive);
void tapFace(SceneSinks* sinks, int count, const float* x, const float* y, const float* z,
             const float* u, const float* v, float repeatU, float repeatV);
// kind: 0 sphere, 1 cylinder, 2 cone.
void tapPrimitive(SceneSinks* sinks, int kind, float radius, float height, float turn, float tilt,
                  bool flipped, float placement, const float* centre, const float* scale,
                  float repeatU, float repeatV);
void tapLineSetStart(SceneSinks* sinks, int count, const float* points);
void tapLine(SceneSinks* sinks, int index);
void tapLineSetEnd(SceneSinks* sinks);
void tapRibbons(SceneSinks* sinks, bool start);
void tapTexts(SceneSinks* sinks, bool start);
void tapText(SceneSinks* sinks, float x, float y, float angle, float size, int font,
             const char* bytes);
void tapFinish(SceneSinks* sinks);
