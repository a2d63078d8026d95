// Preconditions checked where they are assumed: ZAF_ASSERT stops the program
// with the condition and its place when it does not hold. The checks are on in
// the sanitizer and fuzz builds (ZAF_CHECKS) and cost nothing in Release.
#pragma once

#include <cstdio>
#include <cstdlib>

[[noreturn]] inline void failedCheck(const char* condition, const char* file, int line) {
  fprintf(stderr, "%s:%d: check failed: %s\n", file, line, condition);
  abort();
}

#ifdef ZAF_CHECKS
#define ZAF_ASSERT(condition) \
  ((condition) ? static_cast<void>(0) : failedCheck(#condition, __FILE__, __LINE__))
#else
// Not evaluated, but still compiled, so a check cannot go stale.
#define ZAF_ASSERT(condition) static_cast<void>(sizeof(!(condition)))
#endif
