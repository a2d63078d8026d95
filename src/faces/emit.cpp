// A prepared face into the scene: its texture coordinates from the face
// plane, its material, and the texture tiles across its real lengths.
#include "faces/faces.h"

void emitFace(FaceWork& work, DrawingStore& drawing, Scene& scene, const LayerAt& at, int colour) {
  SceneFace& face = work.face;
  if (face.count < 1) return;
  ZAF_ASSERT(face.count <= FaceVertexRoom);
  float spanU = 0.0f, spanV = 0.0f;
  computeTextureCoordinates(face, work.plane, spanU, spanV);
  useMaterial(scene, drawing, at, colour);
  textureRepeat(scene, drawing, spanU, spanV, face.repeatU, face.repeatV);
  addFace(scene, drawing, face);
}
