// Entry point of zaf_vrml: allocates the run once and hands it the arguments.
#include <new>

#include "driver/console.h"
#include "driver/run.h"

int main(int argc, char** argv) {
  Run* run = new (std::nothrow) Run;
  if (run == nullptr) fatalError(stdout, 5);
  resetRun(*run);
  return runConverter(*run, argc, argv);
}
