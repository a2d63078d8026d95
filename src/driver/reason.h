// The reason behind a failure, for the user who reads standard error: one
// plain English line, "zaf_vrml: FILE: CAUSE". The console keeps its bytes.
#pragma once

void reportReason(const char* file, const char* cause);
