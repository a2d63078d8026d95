// The glTF file of a run: a document that listens to the scene beside the
// VRML file; its files join the run's set once the scene is complete.
#pragma once

#include <string>

struct GltfDocument;
struct OutputWork;
struct Run;

// A new glTF document of the scene whose VRML file has the given name: its
// texture images are found beside that file, as the VRML file's own are.
// Its images are embedded only from the folders of the drawing and of its
// materials and from --textures-from, each file read once for the run.
void openSceneDocument(GltfDocument& document, Run& run);
// Frees the texture files the run's documents read.
void forgetTextureFiles(Run& run);

// The row of the outputs table: its file named like the VRML file, and its steps.
std::string gltfOutputNameFor(const char* vrmlName);
bool startGltfOutput(Run& run, OutputWork& work, const char* name);
// Finishing hands the document's warnings to the run, which shows them.
bool finishGltfOutput(Run& run, OutputWork& work, const char* name);
void dropGltfOutput(OutputWork& work);

// The binary form of the run's glTF document, for the page, when the run
// writes a glTF file too: the scene is collected once for both. The bytes of
// the .glb when that is the file's form, else made from the same document.
// False when the run has no glTF file or the bytes cannot be made.
bool sharedGltfBinary(Run& run, std::string& glb);
