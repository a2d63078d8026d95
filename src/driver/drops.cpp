// The drawing's warnings as a script reads them: one English line each on
// standard error, beside the console's Japanese ones, saying how much of the
// drawing was left out at which capacity.
#include <cstdio>
#include <string>

#include "driver/run.h"

namespace {

void addWarning(Run& run, const char* what) {
  run.warnings.push_back(std::string(run.interchangeName) + ": " + what);
}

}  // namespace

bool addDrawingWarnings(Run& run) {
  const Drops& drops = run.drawing.drops;
  const Warnings& w = run.drawing.warnings;
  // The builders' lines that found the table full are left out as well.
  const struct {
    int count, capacity;
    const char *noun, *nouns, *room;
  } left[] = {
      {drops.lines + w.lineCount, LineRows, "line", "lines", "the capacity of %d"},
      {drops.circles, CircleCapacity, "circle", "circles", "the capacity of %d"},
      {drops.texts, TextCapacity, "text", "texts", "the capacity of %d"},
      {drops.textsPastCharacters, CharacterLimit, "text", "texts",
       "the %d bytes of the text buffer"},
      {drops.points, PointCapacity, "point", "points", "the capacity of %d"},
  };
  char text[160];
  bool leftOut = false;
  for (const auto& l : left) {
    if (l.count == 0) continue;
    char room[64];
    snprintf(room, sizeof room, l.room, l.capacity);
    snprintf(text, sizeof text, "%d %s over %s %s left out", l.count,
             l.count == 1 ? l.noun : l.nouns, room, l.count == 1 ? "was" : "were");
    addWarning(run, text);
    leftOut = true;
  }
  if (w.faceCount != 0) {
    snprintf(
        text, sizeof text,
        "the face registry was full at %d faces: further faces of closed outlines were left out",
        FaceSignatureRoom);
    addWarning(run, text);
    leftOut = true;
  }
  if (w.faceSearch != 0) {
    addWarning(run, "the face search was cut short: closed outlines gave no further faces");
    leftOut = true;
  }
  if (w.edgeCount != 0) {
    snprintf(text, sizeof text, "a face of %d or more edges was traced", MaxWalkSteps + 1);
    addWarning(run, text);
  }
  return leftOut;
}
