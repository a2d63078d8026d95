// Several INPUTs in one call: each converted by a run of its own, a child
// process of this same program with the same options and that one INPUT, up
// to -j at a time. A run's tables are large and hold the whole drawing, so
// runs share nothing; each child's files are exactly those of a run on its
// INPUT alone (but for a page's links to the call's other pages), and one
// that fails stops none of the others.
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "driver/batch.h"
#include "driver/outputs.h"
#include "driver/reason.h"
#include "driver/run.h"
#include "platform/platform.h"

namespace {

struct Child {
  const std::string* input;
  intptr_t process;
  int status;  // its exit status, -1 when it did not end normally or start
};

// The child's command line: the options as given, the console as plain lines
// (the runs' lines mix on one screen; each line names what it is about), then
// the one INPUT after "--", so that no name is taken for an option.
std::vector<const char*> childArguments(const char* program,
                                        const std::vector<std::string>& options,
                                        const std::string& input) {
  std::vector<const char*> argv{program};
  for (const std::string& o : options) argv.push_back(o.c_str());
  argv.push_back("--console=plain");
  argv.push_back("--");
  argv.push_back(input.c_str());
  argv.push_back(nullptr);
  return argv;
}

}  // namespace

int convertEach(int argc, const char* const* argv, const CommandLine& line) {
  std::vector<std::string> options, inputs;
  separateInputs(argc, argv, options, inputs);
  int jobs = line.jobs > 0 ? line.jobs : static_cast<int>(std::thread::hardware_concurrency());
  if (jobs < 1) jobs = 1;
  // With pages, each run is told every page of the call, so that a link to
  // another INPUT's drawing leads to its page, written yet or not.
  if (line.page) {
    for (const std::string& input : inputs) {
      char scene[PathRoom];
      if (input != "-" && sceneNameOf(input.c_str(), line.outputDir, scene))
        options.push_back("--call-page=" + OutputRows[PageOutputRow].nameFor(scene));
    }
  }
  std::vector<Child> children;
  for (const std::string& input : inputs) children.push_back(Child{&input, 0, -1});
  // Started in order, at most jobs at once; waited for in the same order.
  size_t started = 0, ended = 0;
  while (ended < children.size()) {
    while (started < children.size() && started - ended < static_cast<size_t>(jobs)) {
      Child& c = children[started++];
      std::vector<const char*> childArgv = childArguments(argv[0], options, *c.input);
      int error = startProcess(childArgv.data(), c.process);
      if (error != 0) {
        reportReason(c.input->c_str(), errorText(error));
        c.process = -1;
      }
    }
    Child& c = children[ended++];
    if (c.process != -1) c.status = waitForProcess(c.process);
  }
  // The worst outcome decides: a failed INPUT, then one that left something out.
  int failed = 0, leftOut = 0;
  std::string failures;
  for (const Child& c : children) {
    if (c.status == 0) continue;
    if (c.status == DropsStatus) {
      ++leftOut;
      continue;
    }
    ++failed;
    failures += (failures.empty() ? "" : ", ") + *c.input;
  }
  if (failed == 0) return leftOut > 0 ? DropsStatus : 0;
  char summary[96];
  snprintf(summary, sizeof summary, "%d of %zu drawings failed: ", failed, children.size());
  reportReason(nullptr, (summary + failures).c_str());
  return 1;
}
