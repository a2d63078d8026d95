// The VRML 1.0 writer: one sink of the scene. It prints every record as it
// arrives, so the order of the records makes the nesting: the document frame,
// scene settings, grouping, materials, shape nodes, lines and texts.
#pragma once

#include <cstdio>

#include "scene/scene.h"

// The bytes formatted ahead of the file: large, so that the file is written in
// few system calls, and fixed, so that writing allocates nothing.
constexpr int VrmlOutputRoom = 1 << 16;

struct VrmlWriter {
  FILE* out;
  // The writer's own settings, which the driver sets from the options before
  // the document starts: only the VRML file knows line ends and Shift_JIS.
  const char* lineEnd;  // "\r\n", or "\r" with /A
  bool noShiftJis;      // /J: no double-byte text in comments, no statistics
  bool textured;        // the material block written last is textured
  bool ambientOn;       // material blocks carry the ambient colour
  float ambient[3];
  int group;                    // the group being written
  int layer;                    // the layer being written
  const char* linkName;         // every shape of the layer is a link to it; nullptr for none
  const char* linkDescription;  // the link's description
  // Within a line set: one IndexedLineSet per run of lines under one material block.
  bool firstLine;    // no line of the set written yet
  bool newMaterial;  // a material block came since the last line
  int indexLines;    // lines of the IndexedLineSet that is open
  int lastFont;      // the font of the last FontStyle of the text set, 0 for none
  // Last, so that a reset clears the state before it and leaves the bytes be.
  int pending;  // bytes of the buffer not yet handed to the file
  char buffer[VrmlOutputRoom];
};

enum SeparatorKind : int { GroupStart, GroupEnd, TextureStart, TextureEnd };

// A Transform inside a TransformSeparator: turned about axis by angle, moved, scaled.
struct VrmlTransform {
  Point3 axis;
  float angle;
  Point3 translation;
  Point3 scale;
};

// Everything at its start: nothing written or pending, no material, lines ending in CR LF.
void resetVrmlWriter(VrmlWriter& writer, FILE* out);
// The writer as a sink of the scene.
SceneSink vrmlSink(VrmlWriter& writer);

// Formats into the output as printf would: the same bytes, faster.
void emit(VrmlWriter& w, const char* format, ...) __attribute__((format(printf, 2, 3)));
// Formats into the output as printf would, then the line end.
void emitLine(VrmlWriter& w, const char* format, ...) __attribute__((format(printf, 2, 3)));
// The lines and numbers a scene has most of, without a format to read; the
// same bytes as emitLine(w, "\t\t\t%f %f %f,", x, y, z) and emit(w, "%d, ", index).
void emitPointLine(VrmlWriter& w, const Point3& p);
void emitIndex(VrmlWriter& w, int index);
// The line end alone: ends a line begun with emit, or writes an empty line.
void endLine(VrmlWriter& w);
// One byte into the output.
void emitByte(VrmlWriter& w, char byte);
// Hands the bytes formatted so far to the output file, whose stream keeps any
// write error for the run to see when it closes the file.
void flushVrmlOutput(VrmlWriter& w);
// Writes the bytes of a text that stands between double quotes in the file,
// with the quote and a trailing backslash escaped so that the string ends where it should.
void emitQuoted(VrmlWriter& w, const char* text);

void writeHeader(VrmlWriter& w, const SceneStart& start);
void writeStatistics(VrmlWriter& w, const SceneStatistics& s);

void writeBackground(VrmlWriter& w, const SceneBackground& background);
void writeCamera(VrmlWriter& w, const SceneCamera& camera);
void setAmbientColour(VrmlWriter& w, const SceneAmbient& ambient);
void writeLight(VrmlWriter& w, const SceneLight& light);

void writeSeparator(VrmlWriter& w, SeparatorKind kind);
void writeSpinGroup(VrmlWriter& w, const SceneLayer& layer, bool opening);
void writeAnchor(VrmlWriter& w, bool opening);

void writeMaterial(VrmlWriter& w, const SceneMaterial& material);

void writeFaceSet(VrmlWriter& w, const SceneFace& face);
void writePrimitive(VrmlWriter& w, const ScenePrimitive& primitive);
void writeTransformSeparator(VrmlWriter& w, const VrmlTransform& transform);
void writeShapeRotations(VrmlWriter& w, const ScenePrimitive& primitive);
void writeTextureCoordinates(VrmlWriter& w, const SceneFace& face);
void writeTextureTransform(VrmlWriter& w, float repeatU, float repeatV);

void writeLineSetStart(VrmlWriter& w, const SceneLineSet& lines);
void writeLineMaterial(VrmlWriter& w, const SceneMaterial& material);
void writeLine(VrmlWriter& w, const SceneLine& line);
void writeLineSetEnd(VrmlWriter& w);
void writeRibbonSetStart(VrmlWriter& w);
void writeRibbonSetEnd(VrmlWriter& w);
void writeTextSetStart(VrmlWriter& w);
void writeText(VrmlWriter& w, const SceneText& text);
