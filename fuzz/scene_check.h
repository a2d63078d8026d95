// Checks a written VRML file as a reader sees it: the header line first, a
// line end last, braces and brackets that balance outside quoted strings and
// comments, no number written as inf or nan, and no negative radius or height.
#pragma once

#include <cstddef>

// The first fault found in the file, or nullptr when it has none.
const char* sceneFault(const char* bytes, size_t length, const char* lineEnd);
