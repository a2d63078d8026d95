// Checks a written glTF file (binary or JSON) and a written page as a reader
// first sees them: their framing, JSON that balances, no number as inf or nan.
#pragma once

#include <string>

// The first fault found, or nullptr when there is none.
const char* glbFault(const std::string& glb);
const char* gltfJsonFault(const std::string& json);
const char* pageFault(const std::string& page);
