// The face registry: a weighted signature of every registered face, so that a
// face reached again (from another seed pair, or in a later layer) is known.
#include "driver/run.h"

int registerFace(Run& run, int n) {
  if (n < 3) return 0;
  DrawingStore& d = run.drawing;
  float signature = 0.0f;
  for (int i = 1; i <= run.face.count; ++i)
    signature = f32(double(signature) + double(d.signatureWeights[i]) * run.faceKeys[i]);
  int& count = d.stats.registeredFaces;
  d.faceSignatures[count] = signature;
  for (int i = 0; i < count; ++i)
    if (d.faceSignatures[i] == signature) return 0;
  ++count;
  if (count >= FaceSignatureRoom) {
    count = MaxRegisteredFaces;
    ++d.warnings.faceCount;
    return 0;
  }
  return 1;
}
