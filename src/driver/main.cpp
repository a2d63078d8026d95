// Entry point of zaf_vrml: sets up the console, answers --help and --version,
// allocates the run once and hands it the arguments.
#include <new>

#include "driver/console.h"
#include "driver/run.h"

namespace {

// Lives as long as the program, so the console stream can be flushed at exit.
Utf8Console terminalState;

}  // namespace

int main(int argc, char** argv) {
  FILE* console = openConsole(terminalState);
  Run* run = new (std::nothrow) Run;
  if (run == nullptr) return fatalError(console, 5);
  resetRun(*run);
  int status = 0;
  if (!answerQuestion(argc, argv, run->drawing.settings.version, stdout)) {
    run->console = console;
    status = runConverter(*run, argc, argv);
  }
  delete run;
  return status;
}
