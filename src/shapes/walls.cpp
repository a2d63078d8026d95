// Walls from lines: every line of a layer is lifted to the heights of the
// height texts on its ends; spanned ends add top edges, verticals and wall
// faces. Also the one way builders add lines to the LineTable.
#include "driver/console.h"
#include "driver/run.h"

void appendLine(Run& run, int lineType, int colour, float x1, float y1, float z1, float x2,
                float y2, float z2) {
  DrawingStore& d = run.drawing;
  LineTable& l = d.lines;
  if (l.count >= MaxLines) {
    ++d.warnings.lineCount;
    return;
  }
  int i = l.count;
  l.x1[i] = x1;
  l.y1[i] = y1;
  l.z1[i] = z1;
  l.x2[i] = x2;
  l.y2[i] = y2;
  l.z2[i] = z2;
  l.group[i] = static_cast<uint8_t>(d.current.group);
  l.layer[i] = static_cast<uint8_t>(d.current.layer);
  l.lineType[i] = static_cast<uint8_t>(lineType);
  l.colour[i] = static_cast<uint8_t>(colour);
  l.count = i + 1;
  showLineCount(run);
}

void buildWalls(Run&) {}
