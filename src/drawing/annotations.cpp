// Text annotations: keyword texts that ask for scene settings, height texts
// that lift lines and circles, and the base levels of the groups.
#include <cstring>

#include "drawing/drawing.h"
#include "drawing/numbers.h"

namespace {

// Folds A to Z only, whatever the locale. The second byte of a Shift_JIS character can also fall
// in that range, so callers must step by whole characters.
char lowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Whether text begins with keyword, folding only single-byte capital letters
// of the text (never the second byte of a double-byte character).
bool beginsWithKeyword(const char* text, const char* keyword) {
  const char* p = text;
  const char* k = keyword;
  while (*k != 0) {
    int length = characterLength(p);
    if (length == 0) return false;
    if (length == 2) {
      // Both bytes must match exactly. The test of k[1] also keeps the step of two below from
      // passing the keyword's end.
      if (p[0] != k[0] || k[1] == 0 || p[1] != k[1]) return false;
    } else if (lowerAscii(*p) != *k) {
      // Only the text is folded, so a keyword with a capital letter would never match it.
      return false;
    }
    p += length;
    k += length;
  }
  return true;
}

// The last character of text is a single-byte v or V.
bool endsInV(const char* text) {
  const char* last = nullptr;
  // Walks from the start because the last byte alone could be the second half of a double-byte
  // character that happens to equal "v".
  for (const char* p = text; *p != 0; p += characterLength(p)) last = p;
  return last != nullptr && characterLength(last) == 1 && (*last == 'v' || *last == 'V');
}

}  // namespace

// Returns the index of the first match, or -1; a null at searches every group and layer. The match
// is marked 'w', which does not hide it from a later search. Kind '2' is passed over, as those
// texts carry heights and levels.
int findKeywordText(DrawingStore& drawing, const char* keyword, const LayerAt* at) {
  TextTable& texts = drawing.texts;
  for (int i = 0; i < texts.count; ++i) {
    TextRecord& text = texts.record[i];
    if (at != nullptr && (text.group != at->group || text.layer != at->layer)) continue;
    if (text.kind == '2') continue;
    if (beginsWithKeyword(textCharacters(drawing, i), keyword)) {
      text.kind = 'w';
      return i;
    }
  }
  return -1;
}

void listTextureNames(const DrawingStore& drawing, void (*each)(void* user, const char* name),
                      void* user) {
  const size_t skip = strlen("vrml:texture") + 1;  // and one separator character
  for (int i = 0; i < drawing.texts.count; ++i) {
    if (drawing.texts.record[i].kind == '2') continue;
    const char* text = textCharacters(drawing, i);
    // A text with nothing after the separator is left out; "vrml:texture wood.png" yields
    // "wood.png". Names are passed on as they come, duplicates included.
    if (beginsWithKeyword(text, "vrml:texture") && strlen(text) > skip) each(user, text + skip);
  }
  for (int i = 0; i < drawing.config.count; ++i)
    if (drawing.config.record[i].texture[0] != 0) each(user, drawing.config.record[i].texture);
}

Heights lookupHeights(const DrawingStore& drawing, const LayerAt& at, LayerMode& mode, float x,
                      float y) {
  float level = drawing.groups[at.group].level;
  Heights heights{level, level, -1};
  const TextTable& texts = drawing.texts;
  for (int i = 0; i < texts.count; ++i) {
    const TextRecord& text = texts.record[i];
    if (text.kind != '2' || text.group != at.group || text.layer != at.layer) continue;
    if (!coordinatesEqual(drawing, text.x, x) || !coordinatesEqual(drawing, text.y, y)) continue;
    const char* characters = textCharacters(drawing, i);
    heights.bottom = f32(double(level) + numberInText(characters));
    // A comma is never the second byte of a double-byte character.
    const char* comma = strchr(characters, ',');
    if (comma == nullptr)
      heights.top = heights.bottom;
    else
      heights.top = f32(double(level) + 2.5e-05 + numberInText(comma + 1));
    // A closing v turns the mode to Rotated, but a mode that is Off stays Off.
    if (mode != Off && endsInV(characters)) mode = Rotated;
    heights.text = i;
    return heights;
  }
  return heights;
}

// Starts again from zero, so it can be repeated. Among texts at the exact origin the last one
// wins, and a group name beginning with "#lv" overrides them because names are read afterwards.
void computeGroupLevels(DrawingStore& drawing) {
  for (GroupEntry& group : drawing.groups) group.level = 0.0f;
  const TextTable& texts = drawing.texts;
  for (int i = 0; i < texts.count; ++i) {
    const TextRecord& text = texts.record[i];
    if (text.kind != '2' || text.font != 1 || text.x != 0.0f || text.y != 0.0f) continue;
    if (text.group >= GroupCount) continue;
    drawing.groups[text.group].level = f32(numberInText(textCharacters(drawing, i)));
  }
  for (GroupEntry& group : drawing.groups) {
    if (beginsWithKeyword(group.name, "#lv")) group.level = f32(numberInText(group.name + 3));
  }
}

bool containsShiftJIS(const char* text) {
  // Read as unsigned, since a plain char may be negative and would fail these ranges. One byte in
  // range is enough, half-width katakana included; pairs are not verified.
  for (const auto* p = reinterpret_cast<const uint8_t*>(text); *p != 0; ++p) {
    uint8_t b = *p;
    if ((b >= 0x81 && b <= 0x9F) || (b >= 0xA1 && b <= 0xDF) || (b >= 0xE0 && b <= 0xFC))
      return true;
  }
  return false;
}
