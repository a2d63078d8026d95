// The code of the glTF output's header-only libraries, for a build where no
// package holds it compiled (the Windows build): tinygltf with stb's image
// reader and writer, as the Linux build links them from their packages.
#define TINYGLTF_IMPLEMENTATION
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <tiny_gltf.h>
