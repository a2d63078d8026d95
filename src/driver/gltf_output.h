// The glTF file of a run: a document that listens to the scene beside the
// VRML file and is written once the VRML file is complete.
#pragma once

#include <string>

struct SceneSinks;
struct GltfOutput;
struct Run;

// A new document for the VRML file of the given name, listening among the sinks.
GltfOutput* startGltfOutput(SceneSinks& sinks, const char* vrmlName);
// Writes the file that the run's --gltf names, or the one named like its VRML
// file, and frees the document. False, with the reason on standard error,
// when a file could not be written.
bool finishGltfOutput(GltfOutput* output, const Run& run);
// The file that the run's --gltf names, or the one named like its VRML file.
std::string gltfOutputName(const Run& run);
// Frees the document without writing it.
void dropGltfOutput(GltfOutput* output);
