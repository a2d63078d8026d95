// Enclosing nodes: a Separator per group and per textured shape, a SpinGroup
// around a spinning layer, and a WWWAnchor around each shape of a linked layer.
#include <cstring>

#include "driver/run.h"
#include "drawing/numbers.h"
#include "vrml/tap.h"

namespace {

// The characters of text item i from byte offset on; empty when it is shorter.
const char* textFrom(const DrawingStore& drawing, int i, size_t offset) {
  const char* text = textCharacters(drawing, i);
  size_t length = strlen(text);
  return text + (offset < length ? offset : length);
}

bool isSpaceOrTab(char c) { return c == ' ' || c == '\t'; }

// The rotation goes into the file unquoted, so it is taken only when it is an
// axis and an angle: four reals apart by blanks, with nothing but blanks after.
bool isRotation(const char* rest) {
  const char* p = rest;
  while (isSpaceOrTab(*p)) ++p;
  for (int k = 0; k < 4; ++k) {
    if (k > 0) {
      if (!isSpaceOrTab(*p)) return false;
      while (isSpaceOrTab(*p)) ++p;
    }
    // The real scanner would also pass over other white space.
    if (*p == 0 || (*p >= '\t' && *p <= '\r')) return false;
    double value = 0.0;
    if (!scanReal(p, value)) return false;
  }
  while (isSpaceOrTab(*p)) ++p;
  return *p == 0;
}

}  // namespace

void writeSeparator(Run& run, SeparatorKind kind) {
  const char* end = run.drawing.settings.lineEnd;
  int group = run.drawing.current.group;
  switch (kind) {
    case GroupStart:
      tapGroup(run.sinks, true, group, run.drawing.groups[group].name);
      emit(run, "Separator {\t\t\t\t \t#Group %X start%s", group, end);
      break;
    case GroupEnd:
      emit(run, "\t} \t\t\t\t\t#Group %X end%s%s", group, end, end);
      tapGroup(run.sinks, false, group, run.drawing.groups[group].name);
      break;
    case TextureStart:
      emit(run, "  Separator {\t\t\t \t#Texture Separater start%s", end);
      break;
    case TextureEnd:
      emit(run, "  } \t\t\t\t\t#Texture Separater end%s%s", end, end);
      break;
  }
}

namespace {

// The layer as a record: its name, the rotation the file spins it by, its link.
void tapLayerOf(Run& run, bool opening, const char* spin) {
  DrawingStore& d = run.drawing;
  const char* link = d.keywords.link >= 0 ? textFrom(d, d.keywords.link, strlen("link:")) : nullptr;
  const char* description = d.keywords.link >= 0 ? textCharacters(d, d.keywords.link) : nullptr;
  tapLayer(run.sinks, opening, d.current.group, d.current.layer,
           d.layers[d.current.group][d.current.layer].name, spin, link, description);
}

}  // namespace

void writeSpinGroup(Run& run, bool opening) {
  DrawingStore& d = run.drawing;
  if (d.settings.noSjis || d.keywords.spin < 0) {
    tapLayerOf(run, opening, nullptr);
    return;
  }
  const char* end = d.settings.lineEnd;
  int layer = d.current.layer;
  if (!opening) {
    emit(run, "\t} \t\t\t\t\t#SpinGroup %X(layer) end%s%s", layer, end, end);
    tapLayerOf(run, false, nullptr);
  } else {
    const char* rest = textFrom(d, d.keywords.spin, strlen("vrml:spin"));
    if (strlen(rest) < 7 || !isRotation(rest)) rest = "0 1 0 0.1";
    emit(run, "SpinGroup {\t\t\t\t#SpinGroup %X(layer) start%s", layer, end);
    emit(run, "  rotation %s %s", rest, end);
    emit(run, "  local TRUE%s", end);
    tapLayerOf(run, true, rest);
  }
  ++d.stats.keywordUses;
}

void writeAnchor(Run& run, bool opening) {
  DrawingStore& d = run.drawing;
  if (d.keywords.link < 0) return;
  const char* end = d.settings.lineEnd;
  if (!opening) {
    emit(run, "  } \t\t\t\t\t#WWWAnchor end%s", end);
    return;
  }
  emit(run, "  WWWAnchor {%s", end);
  emit(run, "\tname \"");
  emitQuoted(run, textFrom(d, d.keywords.link, strlen("link:")));
  emit(run, "\" %s", end);
  emit(run, "\tdescription \"");
  emitQuoted(run, textCharacters(d, d.keywords.link));
  emit(run, "\" %s", end);
  ++d.stats.anchors;
}
