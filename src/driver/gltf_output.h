// The glTF file of a run: a document that listens to the scene beside the
// VRML file and is written once the VRML file is complete.
#pragma once

struct SceneSinks;
struct GltfOutput;

// A new document, listening among the sinks.
GltfOutput* startGltfOutput(SceneSinks& sinks);
// Writes the file to name, or, when name is nullptr, beside the VRML file named
// vrmlName; frees the document. False when the file could not be written.
bool finishGltfOutput(GltfOutput* output, const char* name, const char* vrmlName);
