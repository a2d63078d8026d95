// The reason behind a failure, for the user who reads standard error: one
// plain English line, "zaf_vrml: FILE: CAUSE" (or "zaf_vrml: CAUSE" where no
// file is concerned). The console keeps its bytes.
#pragma once

void reportReason(const char* file, const char* cause);
