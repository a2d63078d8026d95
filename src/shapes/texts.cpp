// The layer's text items into the scene, each placed, turned and sized by its
// font; the layer's height texts are counted for the statistics.
#include <cmath>

#include "shapes/shapes.h"

bool isPrintableText(const DrawingStore& d, const LayerAt& at, int text) {
  const TextRecord& r = d.texts.record[text];
  return r.group == at.group && r.layer == at.layer && r.kind != '2' && r.kind != 'w';
}

void buildTexts(DrawingStore& d, const LayerAt& at, Scene& scene) {
  const TextTable& t = d.texts;
  int printable = 0;
  for (int i = 0; i < t.count; ++i) {
    const TextRecord& r = t.record[i];
    if (r.kind == '2' && r.group == at.group && r.layer == at.layer) ++d.stats.heightTexts;
    if (isPrintableText(d, at, i)) ++printable;
  }
  if (printable == 0) return;

  beginTextSet(scene);
  for (int i = 0; i < t.count; ++i) {
    if (!isPrintableText(d, at, i)) continue;
    const TextRecord& r = t.record[i];
    // Free-size text (font number outside 1 to 10) is written as font 1.
    int font = r.font >= 1 && r.font <= 10 ? r.font : 1;
    int colour = outputColour(d, d.header.fontColour[font - 1]);
    float angle = f32(atan2(double(r.dy), double(r.dx)));
    useMaterial(scene, d, at, colour);
    float size = f32(double(d.settings.scaleFactor) * d.groups[at.group].scale *
                     d.header.fontHeight[font - 1]);
    addText(scene, SceneText{{r.x, r.y, 0.0f}, angle, size, font, textCharacters(d, i)});
  }
  endTextSet(scene);
}
