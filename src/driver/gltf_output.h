// The glTF file of a run: a document that listens to the scene beside the
// VRML file and is written once the VRML file is complete.
#pragma once

#include <cstddef>
#include <string>

struct SceneSinks;
struct GltfOutput;
struct GltfDocument;
struct Run;

// A new glTF document of the scene whose VRML file has the given name: its
// texture images are found beside that file, as the VRML file's own are.
void openSceneDocument(GltfDocument& document, const char* vrmlName);
// One more file of the run, whole or not at all; never one of the inputs or,
// as namesScene says, the VRML file. False, with the reason on standard error.
bool writeSceneOutput(const char* path, const void* bytes, size_t size, const Run& run,
                      const char* namesScene);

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
