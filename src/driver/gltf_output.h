// The glTF file of a run: a document that listens to the scene beside the
// VRML file and is written once the VRML file is complete.
#pragma once

struct SceneSinks;
struct GltfOutput;
struct GltfRequest;

enum GltfOption : int { NotGltfOption, GltfOptionRead, GltfOptionRefused };

// "--gltf" or "--gltf=FILE" into the request; refused, with the reason on
// standard error, when FILE is empty or too long.
GltfOption readGltfOption(GltfRequest& request, const char* argument);
// A new document, listening among the sinks.
GltfOutput* startGltfOutput(SceneSinks& sinks);
// Writes the file to name, or, when name is nullptr, beside the VRML file named
// vrmlName; frees the document. False, with the reason on standard error, when
// a file could not be written.
bool finishGltfOutput(GltfOutput* output, const char* name, const char* vrmlName);
// Frees the document without writing it.
void dropGltfOutput(GltfOutput* output);
