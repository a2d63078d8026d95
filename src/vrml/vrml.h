// The VRML 1.0 writer: the document frame, scene settings, grouping, materials,
// shape nodes, lines and texts. Every node is printed as soon as its data is
// ready; the order of the calls makes the nesting.
#pragma once

#include <cstdio>

struct Run;

struct VrmlWriter {
  FILE* out;
  int keyGroup, keyLayer, keyColour;  // the material key of the last material block
  bool texture;                       // the last material block is textured
  bool emissive;                      // set while a line set is written
  float ambient[3];
  bool ambientOn;
  int selectedRecord;  // configuration record of the last material lookup, -1 for none
};

// Angles of the next sphere, cylinder or cone, in radians.
struct ShapeAngles {
  float turn;       // Rotation about z inside the definition
  float tilt;       // Rotation about x inside the definition
  float placement;  // rotation about z of the Transform; also turns solid outlines
};

enum SeparatorKind : int { GroupStart, GroupEnd, TextureStart, TextureEnd };
enum PrimitiveKind : int { CylinderPrimitive = 1, ConePrimitive = 2 };

struct Material {
  float red, green, blue, intensity, transparency;
  int record;  // matching configuration record, -1 for none
};

// printf into the output file.
void emit(Run& run, const char* format, ...) __attribute__((format(printf, 2, 3)));
// Writes the bytes of a text that stands between double quotes in the file,
// with the quote and a trailing backslash escaped so that the string ends where it should.
void emitQuoted(Run& run, const char* text);

void writeHeader(Run& run);
void writeStatistics(Run& run);

void writeBackground(Run& run);
void writeCamera(Run& run);
void setAmbientColour(Run& run);
void writeLight(Run& run, float x1, float y1, float z1, float x2, float y2, float z2, float radius,
                float topRadius);

void writeSeparator(Run& run, SeparatorKind kind);
void writeSpinGroup(Run& run, bool opening);
void writeAnchor(Run& run, bool opening);

// May fold the letter case of name, so callers pass a copy.
Material lookupMaterial(Run& run, char* name);
void writeMaterial(Run& run, const char* texture, const Material& material);
bool selectMaterial(Run& run);
void writeTextureTransform(Run& run);

void writeFaceSet(Run& run);
void writeSphere(Run& run, float rx, float ry, float z1, float z2, float cx, float cy, float cz);
void writeCylinderOrCone(Run& run, PrimitiveKind kind, float rx, float ry, float z1, float z2,
                         float cx, float cy, float cz);
void writeTransformSeparator(Run& run, float ax, float ay, float az, float angle, float tx,
                             float ty, float tz, float sx, float sy, float sz);
void writeShapeRotations(Run& run, bool flip);
void writeTextureCoordinates(Run& run);

bool isLineOfLayer(const Run& run, int line);
void writeLineSet(Run& run);
void writeLineRibbons(Run& run);
bool isPrintableText(const Run& run, int text);
void writeTexts(Run& run);
