// The face registry: a weighted signature of every registered face, so that a
// face reached again (from another seed pair, or in a later layer) is known.
#include "faces/faces.h"

bool registerFace(DrawingStore& d, const SceneFace& face, int n) {
  if (n < 3) return false;
  float signature = 0.0f;
  for (int i = 1; i <= face.count; ++i)
    signature = f32(double(signature) + double(d.signatureWeights[i]) * face.keys[i]);
  int& count = d.stats.registeredFaces;
  d.faceSignatures[count] = signature;
  for (int i = 0; i < count; ++i)
    if (d.faceSignatures[i] == signature) return false;
  ++count;
  if (count >= FaceSignatureRoom) {
    count = MaxRegisteredFaces;
    ++d.warnings.faceCount;
    return false;
  }
  return true;
}
