// Entry point of zaf_vrml: checks the command line, answers --help and
// --version, sets up the console, allocates the run once and hands it the
// arguments.
#include <new>

#include "driver/batch.h"
#include "driver/command_line.h"
#include "driver/console.h"
#include "driver/reason.h"
#include "driver/run.h"
#include "platform/platform.h"

namespace {

// Lives as long as the program, so the console stream can be flushed at exit.
Utf8Console terminalState;

}  // namespace

int main(int argc, char** argv) {
  prepareStandardStreams();
  CommandLine line;
  switch (readCommandLine(argc, argv, line, stderr)) {
    case CommandAction::UsageError: return 2;
    case CommandAction::Help: writeHelp(stdout); return 0;
    case CommandAction::Version: break;
    case CommandAction::Convert: break;
  }
  if (line.inputCount > 1) return convertEach(argc, argv, line);
  ConsoleSetup console = openConsole(terminalState, line);
  Run* run = new (std::nothrow) Run;
  if (run == nullptr) {
    reportReason(nullptr, "not enough memory for the drawing's tables");
    return console.language == ConsoleLanguage::English ? FatalStatus
                                                        : fatalError(console.stream, 5);
  }
  resetRun(*run);
#ifdef ZAF_PLAIN_LOOP_FINDER
  // The checking twin of the converter: faces by the plain scans.
  run->plainLoopFinder = true;
#endif
#ifdef ZAF_SEARCH_BUDGET
  // The fuzz target's twin: the face search's budget of its own runs.
  run->loops.budget.limit = ZAF_SEARCH_BUDGET;
#endif
  int status = 0;
  if (line.action == CommandAction::Version) {
    printf("zaf_vrml %s\n", run->drawing.settings.version);
  } else {
    run->console = console.stream;
    run->consoleStyle = console.style;
    run->consoleLanguage = console.language;
    run->consoleConversion = console.conversion;
    status = runConverter(*run, argc, argv);
  }
  forgetConsoleLine(*run);
  delete run;
  return status;
}
