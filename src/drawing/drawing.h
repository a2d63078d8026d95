// The drawing store: every table the converter keeps in memory, with fixed
// capacities, plus the run settings and the state that several stages share.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "drawing/checks.h"

// Rounds a higher-precision result to the single precision in which every
// value of the drawing is stored. Every narrowing goes through here.
inline float f32(double value) { return static_cast<float>(value); }

// The geometry's constants, to the figures the drawings have always been built with.
constexpr double Pi = 3.141592;
constexpr double HalfPi = 1.570796;
constexpr double TwoPi = 6.283184;

// The blanks of the C library: space, tab, line feed, vertical tab, form feed, carriage return.
inline bool isBlank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

constexpr int GroupCount = 16;
constexpr int LayerCount = 16;

constexpr int LineRows = 6000;         // rows of the LineTable; the last is never filled
constexpr int MaxLines = 5999;         // a line is refused when this many are stored
constexpr int CircleCapacity = 500;    // including the spare slot
constexpr int TextCapacity = 3000;     // including the spare slot
constexpr int PointCapacity = 100;     // including the spare slot
constexpr int CharacterLimit = 30000;  // a text is refused once more are used
// Any text that passes the limit check still fits whole: one line piece is at
// most 254 bytes, plus its terminator.
constexpr int CharacterRoom = CharacterLimit + 256;
constexpr int GroupNameRoom = 20;  // 19 bytes and a terminator
constexpr int LayerNameRoom = 12;  // 11 bytes and a terminator
constexpr int FileNameRoom = 120;  // a /F name: 119 bytes and a terminator
constexpr int PathRoom = 4096;     // any other file name: as long as the system takes
constexpr int WeightCount = 100;
constexpr int FaceSignatureRoom = 4000;
constexpr int MaxRegisteredFaces = 3999;
constexpr int ConfigCapacity = 100;
constexpr int ConfigNameRoom = 9;      // 8 bytes and a terminator
constexpr int ConfigTextureRoom = 31;  // 30 bytes and a terminator

struct LineTable {
  float x1[LineRows], y1[LineRows], z1[LineRows];
  float x2[LineRows], y2[LineRows], z2[LineRows];
  uint8_t group[LineRows], layer[LineRows], lineType[LineRows], colour[LineRows];
  int16_t faceNumber[6025];  // registry index of the last loop face through it, -1 for none
  uint8_t edgeUse[6050];     // written faces that use the line as an edge, stops at 255
  int count;
  int type9Count;  // stored lines of line type 9 (construction lines)
};

struct CircleRecord {
  float x, y, radius;
  float start, end;  // degrees; equal angles mean a full circle
  float flattening;  // second radius / radius
  float rotation;    // degrees
  uint8_t group, layer, lineType, colour;
};

struct CircleTable {
  CircleRecord record[CircleCapacity];
  int count;
};

struct TextRecord {
  uint8_t font, group, layer;
  char kind;  // '2' height text, 'w' taken by a keyword, else the record's letter
  float x, y, dx, dy;
  int32_t offset;  // first byte in the character buffer
};

struct TextTable {
  TextRecord record[TextCapacity];
  int count;
  char characters[CharacterRoom];
  int32_t charactersUsed;
};

struct PointRecord {
  float x, y;
  uint8_t group, layer, number;
};

struct PointTable {
  PointRecord record[PointCapacity];
  int count;
};

struct GroupEntry {
  int elementCount;
  char name[GroupNameRoom];
  float scale;
  float level;
};

struct LayerEntry {
  int elementCount;
  char name[LayerNameRoom];
};

struct HeaderValues {
  float fontHeight[10];  // font numbers 1 to 10
  int fontColour[10];
  float hn[4];
};

// The reader's current attributes, which each record read takes.
struct CurrentAttributes {
  int group, layer, lineType, colour, font, pointNumber;
};

// Where the builders work, as the driver's passes give it: the group and
// layer being built, and the colour of a face whose walk has taken no line
// yet (the colour the reader left current).
struct LayerAt {
  int group, layer, colour;
};

struct RunSettings {
  float scaleFactor;
  int handedness;  // 1, or -1 for left-handed coordinates
  bool noSjis;
  bool lineRibbons;
  const char* lineEnd;  // "\r\n", or "\r" with /A
  uint8_t colourMap[7];
  char fileName[PathRoom];
  const char* version;
};

// How the layer being built is placed into the scene: as a plan (Off), or by
// its frame as a vertical projection or as a sloped plane turned up. The
// driver's pass carries it for the layer; it is no part of the drawing.
enum LayerMode : int { Off = 0, Projected = 1, Rotated = 2 };

struct Extents {
  float maxX, maxY, minX, minY;
  float tolerance;
  float ribbonWidth;
};

// Text indexes of the keyword texts, -1 for none.
struct KeywordTexts {
  int background, camera, ambient;  // over the whole drawing
  int texture, link, spin;          // per layer of the second pass
};

struct Statistics {
  int registeredFaces, heightTexts, anchors, keywordUses, lights;
};

struct Warnings {
  int lineCount, faceCount, edgeCount, textCount;  // raised when not 0
  int faceSearch;  // the face search spent its whole budget and stopped
};

// Elements of the interchange file that its tables had no room for: lines
// refused at a full LineTable, circles, texts and points lost in the spare
// slot, and texts that came after the character buffer's limit.
struct Drops {
  int lines, circles, texts, points;
  int textsPastCharacters;
};

struct ConfigRecord {
  char name[ConfigNameRoom];
  float red, green, blue;
  float intensity;
  float transparency;
  char texture[ConfigTextureRoom];
  float tileWidth, tileHeight;  // already multiplied by the scale factor
};

struct Configuration {
  ConfigRecord record[ConfigCapacity];
  int count;
};

struct DrawingStore {
  LineTable lines;
  CircleTable circles;
  TextTable texts;
  PointTable points;
  GroupEntry groups[GroupCount];
  LayerEntry layers[GroupCount][LayerCount];
  HeaderValues header;
  CurrentAttributes current;
  RunSettings settings;
  Extents extents;
  KeywordTexts keywords;
  Statistics stats;
  Warnings warnings;
  Drops drops;
  float signatureWeights[WeightCount];
  float faceSignatures[FaceSignatureRoom];
  Configuration config;
};

// Initial values of the run settings (before the options are applied).
void resetSettings(DrawingStore& drawing);
// Initial values of the tables and current attributes.
void resetTables(DrawingStore& drawing);

// Counts one more written face that uses the line as an edge; the count stops at 255.
void raiseEdgeUse(LineTable& lines, int line);

// The output colour of a drawing colour number.
int outputColour(const DrawingStore& drawing, int colour);

// The characters of text item i.
const char* textCharacters(const DrawingStore& drawing, int i);
// The characters of text item i from byte offset on; empty when it is shorter.
const char* textFrom(const DrawingStore& drawing, int i, size_t offset);

// A height as the scene holds it: mirrored with /L.
inline float handed(const DrawingStore& drawing, float z) {
  return f32(double(z) * drawing.settings.handedness);
}

// Shift_JIS: a lead byte followed by a trail byte is one double-byte character.
bool isLeadByte(uint8_t byte);
bool isTrailByte(uint8_t byte);
// Length in bytes of the character that starts at text (1 or 2; 0 at the end).
int characterLength(const char* text);

// The first 100 results of the classic linear congruential generator.
void fillSignatureWeights(DrawingStore& drawing);

// Extents, tolerance, line ribbon width and centring of the drawing.
void prepareDrawing(DrawingStore& drawing);
bool coordinatesEqual(const DrawingStore& drawing, float a, float b);
// The distance between two points, as stored.
float pointDistance(float x1, float y1, float z1, float x2, float y2, float z2);

// Opens path for reading when it is a regular file; otherwise nullptr, with
// the reason in cause (a pipe, a device or a folder is no input file) and
// errno set, ENOENT for a file that is not there.
FILE* openRegularFile(const char* path, const char** cause);
// Both files are read in line pieces of at most PieceLength characters.
constexpr int PieceLength = 254;
constexpr int PieceRoom = PieceLength + 2;  // a piece, and a terminator to spare
// Reads up to limit characters as text, stopping after a line feed: CR LF
// reads as one line feed, a lone CR is an ordinary byte. The piece is
// zero-terminated, so a zero byte read from the file ends its content.
// Returns the number of characters read, 0 at the end of the file.
int readPiece(FILE* file, char* piece, int limit);
// One character of the file read as text, as readPiece reads them; EOF at the end.
int readCharacter(FILE* file);
// No real input file is this long; a longer one is read only so far, so that
// a file that keeps growing cannot keep the run reading. Counted in the
// characters read as text, a CR LF line end as one.
constexpr long InterchangeReadLimit = 256L << 20;
constexpr long ConfigurationReadLimit = 1L << 20;

// Reading the host's interchange file (normally "jwc_temp.txt"): 1 when the
// file was read, 0 when it is missing, empty or not an interchange file. When
// given, cause receives the reason: why the file could not be opened, or
// that it is empty, holds only "dummy" or does not begin with "hq".
int readInterchangeFile(DrawingStore& drawing, const char* path, const char** cause = nullptr);
// Reading the optional material configuration file (normally "zaf_vrml.cfg"):
// 1 when it was read, 0 when there is none or it cannot be opened. When given,
// cause receives the reason a file that is there could not be opened, else
// nullptr (a missing file is no error).
int readConfigurationFile(DrawingStore& drawing, const char* path, const char** cause = nullptr);

// Keyword texts, heights and group levels. The first text that begins with
// keyword, of the layer at, or of the whole drawing when at is nullptr; -1 for none.
int findKeywordText(DrawingStore& drawing, const char* keyword, const LayerAt* at);
// Calls each with every texture image name the drawing can give a material:
// each "vrml:texture" text's and each material record's, as a material takes it.
void listTextureNames(const DrawingStore& drawing, void (*each)(void* user, const char* name),
                      void* user);
struct Heights {
  float bottom, top;
  int text;  // the height text found at the point, -1 for none
};
// In a framed layer (mode not Off) a height text ending in "v" turns mode to
// Rotated, for the element being built.
Heights lookupHeights(const DrawingStore& drawing, const LayerAt& at, LayerMode& mode, float x,
                      float y);
void computeGroupLevels(DrawingStore& drawing);
bool containsShiftJIS(const char* text);
