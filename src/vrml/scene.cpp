// Scene-wide settings: the background as an Info node, the camera, the ambient
// colour that every material block carries, and the point, spot and
// directional lights.
#include <cmath>

#include "drawing/drawing.h"
#include "vrml/vrml.h"

// Turns scene-setting records into VRML text, one node per record, printed as soon as the record
// arrives. The ambient colour is the exception: it is stored in the writer and prints nothing, so
// it has to be set before the material blocks that should carry it. An image takes precedence over
// the background colour, and its name goes through emitQuoted because it stands inside a quoted
// string.
void writeBackground(VrmlWriter& w, const SceneBackground& background) {
  if (background.image != nullptr) {
    emit(w, "DEF BackgroundImage Info { string \"");
    emitQuoted(w, background.image);
    emitLine(w, "\" }");
  } else {
    emitLine(w, "DEF BackgroundColor Info { string \"%f %f %f\" }", double(background.red),
             double(background.green), double(background.blue));
  }
}

void writeCamera(VrmlWriter& w, const SceneCamera& camera) {
  const Point3& p = camera.position;
  emitLine(w, "PerspectiveCamera {");
  emitLine(w, "\tposition %f %f %f", double(p.x), double(p.y), double(p.z));
  // A VRML 1.0 camera looks along -z by default; a quarter turn about x makes it look along +y
  // with +z up.
  if (camera.alongY) emitLine(w, "\torientation 1 0 0 1.5708");
  emitLine(w, "\theightAngle %f", double(camera.heightAngle));
  emitLine(w, "\t}");
}

void setAmbientColour(VrmlWriter& w, const SceneAmbient& ambient) {
  w.ambientOn = ambient.on;
  w.ambient[0] = ambient.red;
  w.ambient[1] = ambient.green;
  w.ambient[2] = ambient.blue;
}

void writeLight(VrmlWriter& w, const SceneLight& light) {
  // The group number is used only for lights that are not scene-wide, and is printed in
  // hexadecimal: group 10 appears as A.
  if (light.sceneWide)
    emitLine(w, "#\tLight for All Group");
  else
    emitLine(w, "#\tLight for Group %X", light.group);
  const Point3& a = light.location;
  const Point3& b = light.target;
  const double intensity = double(light.intensity);
  const double red = double(light.red), green = double(light.green), blue = double(light.blue);
  const double dx = double(b.x) - a.x, dy = double(b.y) - a.y, dz = double(b.z) - a.z;
  // There is no default case, so another kind leaves just the comment line above.
  switch (light.kind) {
    case PointLightKind:
      emitLine(w, "\tPointLight {");
      emitLine(w, "\t\ton\tTRUE");
      emitLine(w, "\t\tintensity %f", intensity);
      emitLine(w, "\t\tlocation %f %f %f", double(a.x), double(a.y), double(a.z));
      emitLine(w, "\t\tcolor %f %f %f", red, green, blue);
      emitLine(w, "\t\t}");
      break;
    // The braces end the scope of m10 before the next case label; C++ rejects a jump past its
    // initialisation.
    case SpotLightKind: {
      // The direction is scaled so that its largest component is 0.1.
      float m10 = f32(10.0 * fmax(fabs(dx), fmax(fabs(dy), fabs(dz))));
      emitLine(w, "\tSpotLight {");
      emitLine(w, "\t\ton\tTRUE");
      emitLine(w, "\t\tintensity %f", intensity);
      emitLine(w, "\t\tcolor %f %f %f", red, green, blue);
      // A light at height 3 aimed straight down at 0 has dz = -3 and m10 = 30, which gives -0.1.
      emitLine(w, "\t\tdirection %f %f %f", dx / m10, dy / m10, dz / m10);
      emitLine(w, "\t\tlocation %f %f %f", double(a.x), double(a.y), double(a.z));
      emitLine(w, "\t\tdropOffRate 0 ");
      emitLine(w, "\t\tcutOffAngle %f ", double(light.cutOffAngle));
      emitLine(w, "\t\t}");
      break;
    }
    case DirectionalLightKind:
      emitLine(w, "\tDirectionalLight {");
      emitLine(w, "\t\ton\tTRUE");
      emitLine(w, "\t\tintensity %f", intensity);
      emitLine(w, "\t\tcolor %f %f %f", red, green, blue);
      // Written unscaled, with the six decimals of %f: a height difference of 2.5e-05 still shows
      // as 0.000025.
      emitLine(w, "\t\tdirection %f %f %f", dx, dy, dz);
      emitLine(w, "\t\t}");
      break;
  }
}
