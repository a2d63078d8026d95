// The reason behind a failure, for the user who reads standard error: one
// plain English line, "zaf_vrml: FILE: CAUSE" (or "zaf_vrml: CAUSE" where no
// file is concerned). The console keeps its bytes.
#pragma once

#include <string>
#include <vector>

void reportReason(const char* file, const char* cause);
// The writers' warnings, each once (a page and a glTF file of one scene tell
// the same), one line each as "zaf_vrml: WARNING", after the console's line.
void reportWarnings(const std::vector<std::string>& warnings);
