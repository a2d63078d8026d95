// Circle shapes: every circle, arc and ellipse of a layer becomes a light, a
// sphere, a cylinder, a cone or a faceted solid, as the values of the height
// text on its centre ask.
#include "drawing/numbers.h"
#include "shapes/shapes.h"

namespace {

// What the height text on a circle's centre says, with the defaults for what it leaves out.
struct CircleValues {
  float bottom, top, step, dx, dy, R1, R2;
};

// Up to seven comma-separated numbers: bottom, top, step, dx, dy, R1, R2.
// Reading stops at the first missing number; -1 for a top radius means "as the bottom".
void readCircleValues(const DrawingStore& d, const LayerAt& at, const char* text, CircleValues& v) {
  float* field[7] = {&v.bottom, &v.top, &v.step, &v.dx, &v.dy, &v.R1, &v.R2};
  const float level = d.groups[at.group].level;
  const char* p = text;
  for (int i = 0; i < 7; ++i) {
    if (i > 0) {
      while (isBlank(*p)) ++p;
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

// The rotations of a sphere, cylinder or cone inside its definition, in radians.
struct ShapeTurns {
  float turn;  // about z
  float tilt;  // about x
};

// Places a sphere, cylinder or cone: upright in a plan, along the frame's depth otherwise.
ShapeTurns placePrimitive(LayerBuild& b, float& x, float& y, float& mid, float& bottom,
                          float& top) {
  const DrawingStore& d = b.drawing;
  ShapeTurns turns{0.0f, f32(HalfPi)};
  if (b.pass.mode != Off) {
    frameTransform(d, b.frame, b.pass.mode, x, y, mid);
    turns.turn = b.frame.planAngle;
    turns.tilt = f32(Pi - (HalfPi - double(b.frame.slopeAngle)));
  }
  bottom = handed(d, bottom);
  top = handed(d, top);
  mid = handed(d, mid);
  return turns;
}

// A length in radii of the shape; a shape without radius gets 0.
float perRadius(double length, float rx) { return rx == 0.0f ? 0.0f : f32(length / rx); }

// Steps up to 400 light the whole scene and are written in the first pass;
// steps above 400 light their group and are written inside it.
void placeLight(LayerBuild& b, float step, Point3 from, Point3 to, float radius, float topRadius,
                int colour) {
  DrawingStore& d = b.drawing;
  if (b.pass.mode != Off) {
    frameTransform(d, b.frame, b.pass.mode, from.x, from.y, from.z);
    frameTransform(d, b.frame, b.pass.mode, to.x, to.y, to.z);
  }
  bool sceneLight = step <= 400.0f;
  if (b.pass.firstPass == sceneLight)
    addLight(b.scene, d, b.at, sceneLight, from, to, radius, topRadius, colour);
}

void buildCircle(LayerBuild& b, const CircleRecord& c) {
  DrawingStore& d = b.drawing;
  LayerMode& mode = b.pass.mode;
  if (mode != Off) mode = Projected;
  float x = c.x, y = c.y, r = c.radius;
  float r2 = f32(double(r) * c.flattening);
  Heights h = lookupHeights(d, b.at, mode, x, y);

  const int colour = outputColour(d, c.colour);
  const float placement = f32(Pi * (double(c.rotation) / 180));
  CircleValues v = {h.bottom, h.top, 30.0f, 0.0f, 0.0f, r, r2};
  float start = c.start, end = c.end;
  if (start == end) start = end = 0.0f;
  if (h.text >= 0) readCircleValues(d, b.at, textCharacters(d, h.text), v);
  v.step = clampStep(v.step);
  if (!(start < end)) end = f32(double(end) + 360);

  if (end == 360.0f && v.step > 360.0f) {
    float bottom = handed(d, v.bottom), top = handed(d, v.top);
    placeLight(b, v.step, Point3{x, y, bottom},
               Point3{f32(double(x) + v.dx), f32(double(y) + v.dy), top}, r > r2 ? r : r2,
               v.R1 > v.R2 ? v.R1 : v.R2, colour);
    return;
  }
  if (b.pass.firstPass) return;

  if (c.lineType == 1 && mode != Projected && end == 360.0f && start == 0.0f && v.dx == 0.0f &&
      v.dy == 0.0f) {
    // A circle without heights still shows, as a thin disc.
    if (v.bottom == v.top) v.top = f32(double(v.top) + (double(r2) + r) / 1000);
    float bottom = v.bottom, top = v.top;
    float mid = f32((double(top) + bottom) / 2);
    // In a turned slope layer a round circle becomes a faceted solid; an ellipse stays a primitive.
    const bool roundInSlope = mode == Rotated && r == r2;
    // The shape stands where placePrimitive has put its middle.
    auto primitive = [&](PrimitiveKind kind, ShapeTurns turns) {
      emitPrimitive(b, {kind, turns.turn, turns.tilt, placement, r, r2, bottom, top, {x, y, mid}},
                    colour);
    };
    if (v.step == 360.0f) {
      ShapeTurns turns = placePrimitive(b, x, y, mid, bottom, top);
      turns.tilt = f32(double(turns.tilt) - HalfPi);
      primitive(SpherePrimitive, turns);
      return;
    }
    if (v.R1 == r && v.R2 == r2 && v.step == 30.0f && !roundInSlope) {
      ShapeTurns turns = placePrimitive(b, x, y, mid, bottom, top);
      primitive(CylinderPrimitive, turns);
      return;
    }
    if (v.R1 == 0.0f && v.R2 == 0.0f && v.step == 30.0f && !roundInSlope) {
      ShapeTurns turns = placePrimitive(b, x, y, mid, bottom, top);
      primitive(ConePrimitive, turns);
      return;
    }
  }
  const SolidOutline outline{x, y, r, r2, v.R1, v.R2, v.dx, v.dy, v.bottom, v.top, placement};
  buildSolid(b, c, outline, SolidSweep{start, end, v.step});
}

}  // namespace

// The texture of a sphere, cylinder or cone is repeated over its girth and its height.
void emitPrimitive(LayerBuild& b, const PrimitiveShape& shape, int colour) {
  useMaterial(b.scene, b.drawing, b.at, colour);
  const float rx = shape.rx, z1 = shape.z1, z2 = shape.z2;
  ScenePrimitive p{};
  p.kind = shape.kind;
  p.radius = rx;
  // A cylinder or cone standing downwards is turned upside down in its definition.
  p.flipped = shape.kind != SpherePrimitive && z2 < z1;
  if (shape.kind == SpherePrimitive)
    p.height = z2 >= z1 ? f32(double(z2) - z1) : f32(double(z1) - z2);
  else
    p.height = p.flipped ? f32(double(z1) - z2) : f32(double(z2) - z1);
  p.turn = shape.turn;
  p.tilt = shape.tilt;
  p.placement = shape.placement;
  p.centre = shape.centre;
  p.scale = Point3{1.0f, perRadius(shape.ry, rx),
                   shape.kind == SpherePrimitive ? perRadius(double(p.height) / 2.0, rx) : 1.0f};
  textureRepeat(b.scene, b.drawing, f32(2.0 * Pi * rx), p.height, p.repeatU, p.repeatV);
  addPrimitive(b.scene, b.drawing, p);
}

void buildCircleShapes(LayerBuild& b) {
  const DrawingStore& d = b.drawing;
  for (int i = 0; i < d.circles.count; ++i) {
    const CircleRecord& c = d.circles.record[i];
    if (c.group != b.at.group || c.layer != b.at.layer) continue;
    buildCircle(b, c);
  }
}
