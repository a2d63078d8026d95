// The glTF option: "--gltf" writes a .glb beside the VRML file, named like it;
// "--gltf=FILE" names the file, and a name ending in .gltf asks for the JSON form.
#include <cstring>

#include "driver/console.h"
#include "driver/run.h"

bool applyGltfOption(Run& run, const char* argument) {
  static const char Option[] = "--gltf";
  size_t n = strlen(Option);
  if (strncmp(argument, Option, n) != 0 || (argument[n] != 0 && argument[n] != '=')) return false;
  GltfRequest& request = run.gltf;
  request.wanted = true;
  request.named = argument[n] == '=';
  request.name[0] = 0;
  if (request.named) {
    // A name that does not fit is refused as /F refuses one.
    if (strlen(argument + n + 1) >= FileNameRoom) fatalError(run, 1);
    strcpy(request.name, argument + n + 1);
  }
  return true;
}
