// The layer's remaining lines, as one line set or as line ribbons, and its
// text items as flat AsciiText nodes, each placed, turned and sized.
#include <cmath>

#include <vector>

#include "driver/run.h"
#include "vrml/tap.h"

bool isLineOfLayer(const Run& run, int line) {
  const DrawingStore& d = run.drawing;
  const LineTable& l = d.lines;
  return l.group[line] == d.current.group && l.layer[line] == d.current.layer &&
         l.lineType[line] != 9 && l.edgeUse[line] == 0;
}

namespace {

bool layerHasLines(const Run& run) {
  for (int i = 0; i < run.drawing.lines.count; ++i)
    if (isLineOfLayer(run, i)) return true;
  return false;
}

bool materialKeyDiffers(const Run& run) {
  const CurrentAttributes& c = run.drawing.current;
  const VrmlWriter& w = run.writer;
  return w.keyGroup != c.group || w.keyLayer != c.layer || w.keyColour != c.colour;
}

}  // namespace

void writeLineSet(Run& run) {
  DrawingStore& d = run.drawing;
  const LineTable& l = d.lines;
  const char* le = d.settings.lineEnd;
  if (!layerHasLines(run)) return;
  run.writer.emissive = true;
  emit(run, "%s#----- LINES -----%s", le, le);

  // One point list for the whole layer: line k owns points 2k and 2k + 1.
  emit(run, "\tCoordinate3 {%s\t\tpoint [%s", le, le);
  for (int i = 0; i < l.count; ++i) {
    if (!isLineOfLayer(run, i)) continue;
    emit(run, "\t\t\t%f %f %f,%s", double(l.x1[i]), double(l.y1[i]), double(l.z1[i]), le);
    emit(run, "\t\t\t%f %f %f,%s", double(l.x2[i]), double(l.y2[i]), double(l.z2[i]), le);
  }
  emit(run, "\t\t\t]%s\t\t}%s", le, le);
  if (run.sinks != nullptr) {
    std::vector<float> points;
    for (int i = 0; i < l.count; ++i)
      if (isLineOfLayer(run, i))
        points.insert(points.end(), {l.x1[i], l.y1[i], l.z1[i], l.x2[i], l.y2[i], l.z2[i]});
    tapLineSetStart(run.sinks, int(points.size() / 6), points.data());
  }

  // A new IndexedLineSet for every run of lines under one material block.
  int k = 0;
  bool first = true;
  int indexLines = 0;
  for (int i = 0; i < l.count; ++i) {
    if (!isLineOfLayer(run, i)) continue;
    d.current.colour = outputColour(d, l.colour[i]);
    bool selected = false;
    if (first || materialKeyDiffers(run)) {
      if (!first && indexLines > 0) {
        emit(run, "\t\t\t]%s\t\t}%s", le, le);
        indexLines = 0;
      }
      selected = selectMaterial(run);
    }
    if (first || selected) emit(run, "\tIndexedLineSet {%s\t\tcoordIndex [%s", le, le);
    emit(run, "\t\t\t%d, %d, -1,%s", 2 * k, 2 * k + 1, le);
    tapLine(run.sinks, k);
    ++k;
    ++indexLines;
    first = false;
  }
  if (indexLines > 0) {
    emit(run, "\t\t\t]%s", le);
    emit(run, "\t\t}\t#IndexedLineSet end %s", le);
  }
  tapLineSetEnd(run.sinks);
  run.writer.emissive = false;
}

void writeLineRibbons(Run& run) {
  DrawingStore& d = run.drawing;
  const LineTable& l = d.lines;
  FaceBuffer& f = run.face;
  const char* le = d.settings.lineEnd;
  if (!layerHasLines(run)) return;
  emit(run, "%s#----- LINES -----%s", le, le);
  tapRibbons(run.sinks, true);
  double w = d.extents.ribbonWidth;
  for (int i = 0; i < l.count; ++i) {
    if (!isLineOfLayer(run, i)) continue;
    d.current.colour = outputColour(d, l.colour[i]);
    if (materialKeyDiffers(run)) selectMaterial(run);
    // A narrow face beside the line, offset up and to one side.
    double side = l.x1[i] > l.x2[i] && l.y1[i] > l.y2[i] ? -w : w;
    f.count = 4;
    f.x[0] = l.x1[i], f.y[0] = l.y1[i], f.z[0] = l.z1[i];
    f.x[1] = l.x2[i], f.y[1] = l.y2[i], f.z[1] = l.z2[i];
    f.x[2] = f32(l.x2[i] + side), f.y[2] = f32(l.y2[i] + side), f.z[2] = f32(l.z2[i] + w);
    f.x[3] = f32(l.x1[i] + side), f.y[3] = f32(l.y1[i] + side), f.z[3] = f32(l.z1[i] + w);
    writeFaceSet(run);
  }
  emit(run, "#Line end %s", le);
  tapRibbons(run.sinks, false);
}

bool isPrintableText(const Run& run, int text) {
  const DrawingStore& d = run.drawing;
  const TextRecord& r = d.texts.record[text];
  return r.group == d.current.group && r.layer == d.current.layer && r.kind != '2' &&
         r.kind != 'w';
}

void writeTexts(Run& run) {
  DrawingStore& d = run.drawing;
  const TextTable& t = d.texts;
  const char* le = d.settings.lineEnd;
  int printable = 0;
  for (int i = 0; i < t.count; ++i) {
    const TextRecord& r = t.record[i];
    if (r.kind == '2' && r.group == d.current.group && r.layer == d.current.layer)
      ++d.stats.heightTexts;
    if (isPrintableText(run, i)) ++printable;
  }
  if (printable == 0) return;

  int lastFont = 0;
  emit(run, "%s#----- AsciiText -----%s", le, le);
  tapTexts(run.sinks, true);
  for (int i = 0; i < t.count; ++i) {
    if (!isPrintableText(run, i)) continue;
    const TextRecord& r = t.record[i];
    // Free-size text (font number outside 1 to 10) is written as font 1.
    int font = r.font >= 1 && r.font <= 10 ? r.font : 1;
    d.current.colour = outputColour(d, d.header.fontColour[font - 1]);
    float angle = f32(atan2(double(r.dy), double(r.dx)));
    selectMaterial(run);
    if (font != lastFont) {
      lastFont = font;
      emit(run, "\tFontStyle {%s", le);
      emit(run, "\t\tsize 1%s", le);
      emit(run, "\t\t}%s", le);
    }
    float s = f32(double(d.settings.scaleFactor) * d.groups[d.current.group].scale *
                  d.header.fontHeight[font - 1]);
    writeTransformSeparator(run, 0.0f, 0.0f, 1.0f, angle, r.x, r.y, 0.0f, s, s, s);
    emit(run, "\t\tAsciiText {%s", le);
    emit(run, "\t\t\tstring \"");
    emitQuoted(run, textCharacters(d, i));
    emit(run, "\" %s", le);
    emit(run, "\t\t\tjustification LEFT%s", le);
    emit(run, "\t\t\twidth 0%s", le);
    emit(run, "\t\t\t}%s", le);
    emit(run, "\t\t}%s", le);
    tapText(run.sinks, r.x, r.y, angle, s, font, textCharacters(d, i));
  }
  tapTexts(run.sinks, false);
}
