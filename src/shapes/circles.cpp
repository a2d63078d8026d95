// Circle shapes: every circle, arc and ellipse of a layer becomes a light, a
// sphere, a cylinder, a cone or a faceted solid, as the values of the height
// text on its centre ask.
#include <cctype>

#include "drawing/numbers.h"
#include "driver/run.h"

namespace {

// What the height text on a circle's centre says, with the defaults for what it leaves out.
struct CircleValues {
  float bottom, top, step, dx, dy, R1, R2;
};

// Up to seven comma-separated numbers: bottom, top, step, dx, dy, R1, R2.
// Reading stops at the first missing number; -1 for a top radius means "as the bottom".
void readCircleValues(const DrawingStore& d, const char* text, CircleValues& v) {
  float* field[7] = {&v.bottom, &v.top, &v.step, &v.dx, &v.dy, &v.R1, &v.R2};
  const float level = d.groups[d.current.group].level;
  const char* p = text;
  for (int i = 0; i < 7; ++i) {
    if (i > 0) {
      while (isspace(static_cast<unsigned char>(*p))) ++p;
      if (*p != ',') break;
      ++p;
    }
    double number;
    if (!scanReal(p, number)) break;
    float value = f32(number);
    if (i < 2)
      *field[i] = f32(double(value) + level);
    else if (i < 5 || value != -1.0f)
      *field[i] = value;
  }
  // Keeps a top apart from its bottom when both numbers are equal.
  if (v.step < 400.0f) v.top = f32(double(v.top) + 2.5e-05);
  if (v.step < 2.0f) v.step = 30.0f;
  if (v.R1 < 0.001f) v.R1 = 0.0f;
  if (v.R2 < 0.001f) v.R2 = 0.0f;
}

// Few facets are at least quarter turns; very many are 3 degrees.
float clampStep(float step) {
  double q = 360.0 / double(step);
  if (q > 1 && q < 4) return 90.0f;
  if (q >= 100) return 3.0f;
  return step;
}

// Places a sphere, cylinder or cone: upright in a plan, along the frame's depth otherwise.
void placePrimitive(Run& run, float& x, float& y, float& mid, float& bottom, float& top) {
  const DrawingStore& d = run.drawing;
  run.angles.turn = 0.0f;
  run.angles.tilt = f32(1.570796);
  if (d.layerMode != Off) {
    frameTransform(run, x, y, mid);
    run.angles.turn = run.frame.planAngle;
    run.angles.tilt = f32(3.141592 - (1.570796 - double(run.frame.slopeAngle)));
  }
  const int hand = d.settings.handedness;
  bottom = f32(double(bottom) * hand);
  top = f32(double(top) * hand);
  mid = f32(double(mid) * hand);
}

// Steps up to 400 light the whole scene and are written in the first pass;
// steps above 400 light their group and are written inside it.
void placeLight(Run& run, float step, float x1, float y1, float z1, float x2, float y2, float z2,
                float radius, float topRadius) {
  if (run.drawing.layerMode != Off) {
    frameTransform(run, x1, y1, z1);
    frameTransform(run, x2, y2, z2);
  }
  bool sceneLight = step <= 400.0f;
  if (run.drawing.firstPass == sceneLight) writeLight(run, x1, y1, z1, x2, y2, z2, radius, topRadius);
}

void buildCircle(Run& run, const CircleRecord& c) {
  DrawingStore& d = run.drawing;
  if (d.layerMode != Off) d.layerMode = Projected;
  float x = c.x, y = c.y, r = c.radius;
  float r2 = f32(double(r) * c.flattening);
  Heights h = lookupHeights(d, x, y);

  d.current.colour = outputColour(d, c.colour);
  run.angles.placement = f32(3.141592 * (double(c.rotation) / 180));
  CircleValues v = {h.bottom, h.top, 30.0f, 0.0f, 0.0f, r, r2};
  float start = c.start, end = c.end;
  if (start == end) start = end = 0.0f;
  if (h.text >= 0) readCircleValues(d, textCharacters(d, h.text), v);
  v.step = clampStep(v.step);
  if (!(start < end)) end = f32(double(end) + 360);

  if (end == 360.0f && v.step > 360.0f) {
    const int hand = d.settings.handedness;
    float bottom = f32(double(v.bottom) * hand), top = f32(double(v.top) * hand);
    placeLight(run, v.step, x, y, bottom, f32(double(x) + v.dx), f32(double(y) + v.dy), top,
               r > r2 ? r : r2, v.R1 > v.R2 ? v.R1 : v.R2);
    return;
  }
  if (d.firstPass) return;

  if (c.lineType == 1 && d.layerMode != Projected && end == 360.0f && start == 0.0f &&
      v.dx == 0.0f && v.dy == 0.0f) {
    // A circle without heights still shows, as a thin disc.
    if (v.bottom == v.top) v.top = f32(double(v.top) + (double(r2) + r) / 1000);
    float bottom = v.bottom, top = v.top;
    float mid = f32((double(top) + bottom) / 2);
    // In a turned slope layer a round circle becomes a faceted solid; an ellipse stays a primitive.
    const bool roundInSlope = d.layerMode == Rotated && r == r2;
    if (v.step == 360.0f) {
      placePrimitive(run, x, y, mid, bottom, top);
      run.angles.tilt = f32(double(run.angles.tilt) - 1.570796);
      writeSphere(run, r, r2, bottom, top, x, y, mid);
      return;
    }
    if (v.R1 == r && v.R2 == r2 && v.step == 30.0f && !roundInSlope) {
      placePrimitive(run, x, y, mid, bottom, top);
      writeCylinderOrCone(run, CylinderPrimitive, r, r2, bottom, top, x, y, mid);
      return;
    }
    if (v.R1 == 0.0f && v.R2 == 0.0f && v.step == 30.0f && !roundInSlope) {
      placePrimitive(run, x, y, mid, bottom, top);
      writeCylinderOrCone(run, ConePrimitive, r, r2, bottom, top, x, y, mid);
      return;
    }
  }
  buildSolid(run, c, r, r2, v.R1, v.R2, v.dx, v.dy, v.step, start, end, v.bottom, v.top, x, y);
}

}  // namespace

void buildCircleShapes(Run& run) {
  DrawingStore& d = run.drawing;
  for (int i = 0; i < d.circles.count; ++i) {
    const CircleRecord& c = d.circles.record[i];
    if (c.group != d.current.group || c.layer != d.current.layer) continue;
    buildCircle(run, c);
  }
}
