// The compressed form of a .glb in a build without the mesh codec: the bytes
// as they are, which the page's viewer reads as well.
#include "gltf/gltf.h"

std::string compressedGlb(const std::string& glb) { return glb; }
