// The face registry: a weighted signature of every registered face, so that a
// face reached again (from another seed pair, or in a later layer) is known.
// A hash of the table answers what a search through the whole table would.
#include <cstring>

#include "faces/faces.h"

namespace {

int bucketOf(float signature) {
  // 0 and -0 are equal signatures and share a bucket.
  uint32_t bits = 0;
  if (signature != 0.0f) memcpy(&bits, &signature, sizeof bits);
  bits ^= bits >> 15;
  bits *= 0x2C1B3C6Du;
  bits ^= bits >> 12;
  return static_cast<int>(bits & (SignatureBuckets - 1));
}

void insert(SignatureIndex& index, const float* table, int i) {
  int b = bucketOf(table[i]);
  while (index.entry[b] != 0) b = (b + 1) & (SignatureBuckets - 1);
  index.entry[b] = static_cast<int16_t>(i + 1);
}

// True when one of the first count signatures of the table equals signature.
bool isRegistered(SignatureIndex& index, const float* table, int count, float signature) {
  if (index.hashedCount > count) {
    memset(index.entry, 0, sizeof index.entry);
    index.hashedCount = 0;
  }
  for (; index.hashedCount < count; ++index.hashedCount) insert(index, table, index.hashedCount);
  for (int b = bucketOf(signature); index.entry[b] != 0; b = (b + 1) & (SignatureBuckets - 1))
    if (table[index.entry[b] - 1] == signature) return true;
  return false;
}

}  // namespace

bool registerFace(DrawingStore& d, FaceWork& work, int n) {
  if (n < 3) return false;
  const SceneFace& face = work.face;
  // The callers offer the face as it stands in the buffer.
  ZAF_ASSERT(n == face.count && face.count < FaceKeyRoom);
  ZAF_ASSERT(d.stats.registeredFaces >= 0 && d.stats.registeredFaces <= MaxRegisteredFaces);
  float signature = 0.0f;
  for (int i = 1; i <= face.count; ++i)
    signature = f32(double(signature) + double(d.signatureWeights[i]) * work.keys[i]);
  int& count = d.stats.registeredFaces;
  d.faceSignatures[count] = signature;
  if (isRegistered(work.signatures, d.faceSignatures, count, signature)) return false;
  ++count;
  if (count >= FaceSignatureRoom) {
    count = MaxRegisteredFaces;
    ++d.warnings.faceCount;
    return false;
  }
  return true;
}
