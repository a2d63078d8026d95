// The drawing store's initial values, the colour map, Shift_JIS character
// boundaries and the fixed signature weights.
#include <cstring>

#include "drawing/drawing.h"

// Restores the option defaults: colours 0 to 6 map to themselves and lines end in CR LF.
// resetTables leaves the settings alone, so the two can run separately.
void resetSettings(DrawingStore& drawing) {
  RunSettings& s = drawing.settings;
  s.scaleFactor = 0.001f;
  s.handedness = 1;
  s.noSjis = false;
  s.lineRibbons = false;
  s.lineEnd = "\r\n";
  for (int c = 0; c < 7; ++c) s.colourMap[c] = static_cast<uint8_t>(c);
  memset(s.fileName, 0, sizeof s.fileName);
  s.version = "1.34";
}

// Empties the tables and zeroes the signature weights too, so fillSignatureWeights must run after
// this, not before.
void resetTables(DrawingStore& drawing) {
  LineTable& lines = drawing.lines;
  memset(lines.edgeUse, 0, sizeof lines.edgeUse);
  for (int16_t& f : lines.faceNumber) f = -1;
  // Heights are set by the wall builder; until then they are 0.
  memset(lines.z1, 0, sizeof lines.z1);
  memset(lines.z2, 0, sizeof lines.z2);
  lines.count = 0;
  lines.type9Count = 0;
  drawing.circles.count = 0;
  drawing.texts.count = 0;
  drawing.texts.charactersUsed = 0;
  memset(drawing.texts.characters, 0, sizeof drawing.texts.characters);
  drawing.points.count = 0;
  for (GroupEntry& g : drawing.groups) g = GroupEntry{};
  for (auto& group : drawing.layers)
    for (LayerEntry& l : group) l = LayerEntry{};
  drawing.header = HeaderValues{};
  drawing.current = CurrentAttributes{0, 0, 1, 1, 1, 5};
  drawing.extents = Extents{};
  drawing.keywords = KeywordTexts{-1, -1, -1, -1, -1, -1};
  drawing.stats = Statistics{};
  drawing.warnings = Warnings{};
  drawing.drops = Drops{};
  memset(drawing.signatureWeights, 0, sizeof drawing.signatureWeights);
  memset(drawing.faceSignatures, 0, sizeof drawing.faceSignatures);
  drawing.config.count = 0;
}

void raiseEdgeUse(LineTable& lines, int line) {
  ZAF_ASSERT(line >= 0 && line < lines.count);
  // The count stops at 255 instead of wrapping to 0, so 255 means 255 or more.
  if (lines.edgeUse[line] < 255) ++lines.edgeUse[line];
}

// The map covers 0 to 6 only; 7 to 9 pass unchanged and anything else, such as -1 or 12, becomes
// 7.
int outputColour(const DrawingStore& drawing, int colour) {
  if (colour >= 0 && colour <= 6) return drawing.settings.colourMap[colour];
  if (colour >= 7 && colour <= 9) return colour;
  return 7;
}

const char* textCharacters(const DrawingStore& drawing, int i) {
  return drawing.texts.characters + drawing.texts.record[i].offset;
}

const char* textFrom(const DrawingStore& drawing, int i, size_t offset) {
  const char* text = textCharacters(drawing, i);
  size_t length = strlen(text);
  // An offset past the end lands on the terminator: offset 10 in a 4-byte text gives an empty
  // string.
  return text + (offset < length ? offset : length);
}

bool isLeadByte(uint8_t byte) {
  return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
}

// Trail bytes overlap ASCII, including the backslash 0x5C, so a byte can be classified only by
// walking from the text's start.
bool isTrailByte(uint8_t byte) {
  return (byte >= 0x40 && byte <= 0x7E) || (byte >= 0x80 && byte <= 0xFC);
}

int characterLength(const char* text) {
  const auto* p = reinterpret_cast<const uint8_t*>(text);
  if (p[0] == 0) return 0;
  // A lead byte without a valid trail counts as one byte: 0x95 0x5C gives 2, 0x95 0x20 gives 1.
  if (isLeadByte(p[0]) && p[1] != 0 && isTrailByte(p[1])) return 2;
  return 1;
}

void fillSignatureWeights(DrawingStore& drawing) {
  uint32_t state = 1;
  for (float& weight : drawing.signatureWeights) {
    // Unsigned wraparound is defined, so every run gets the same sequence; the first weight is
    // 16838.
    state = state * 1103515245u + 12345u;
    weight = static_cast<float>((state >> 16) & 0x7FFF);
  }
}
