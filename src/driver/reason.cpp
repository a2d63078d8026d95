// One line on standard error per failure, with the file it concerns.
#include "driver/reason.h"

#include <cstdio>

void reportReason(const char* file, const char* cause) {
  fprintf(stderr, "zaf_vrml: %s: %s\n", file, cause);
  fflush(stderr);
}
