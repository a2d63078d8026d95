// One line on standard error per failure, with the file it concerns. On a
// terminal the console's unfinished status line is ended first, so that the
// line stands on its own.
#include "driver/reason.h"

#include <cstdio>

#include "driver/console.h"

void reportReason(const char* file, const char* cause) {
  endConsoleLine();
  if (file != nullptr)
    fprintf(stderr, "zaf_vrml: %s: %s\n", file, cause);
  else
    fprintf(stderr, "zaf_vrml: %s\n", cause);
  fflush(stderr);
}

void reportWarnings(const std::vector<std::string>& warnings) {
  for (size_t i = 0; i < warnings.size(); ++i) {
    bool told = false;
    for (size_t j = 0; j < i && !told; ++j) told = warnings[j] == warnings[i];
    if (!told) reportReason(nullptr, warnings[i].c_str());
  }
}
