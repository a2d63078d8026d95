// The outputs table: the VRML file, the glTF file and the walk-through page,
// with the VRML file's own steps; the others' steps live in their driver files.
#include "driver/outputs.h"

#include <cstring>

#include "driver/gltf_output.h"
#include "driver/html_output.h"
#include "driver/run.h"

namespace {

std::string vrmlNameFor(const char* vrmlName) { return vrmlName; }

const char* alwaysAvailable() { return nullptr; }

// The VRML writer streams the scene into its file as the records arrive.
bool startVrmlOutput(Run& run, OutputWork& work, const char* name) {
  work.file = openSetFile(run.outputSet, name, SetRank::Scene, OutputRows[work.row].noun);
  if (work.file < 0) return false;
  run.writer.out = run.outputSet.file[work.file].file.stream;
  run.writer.lineEnd = run.drawing.settings.lineEnd;
  run.writer.noShiftJis = run.drawing.settings.noSjis;
  return true;
}

bool finishVrmlOutput(Run& run, OutputWork& work, const char*) {
  run.writer.out = nullptr;
  return completeSetFile(run.outputSet, work.file);
}

void dropVrmlOutput(OutputWork&) {}

}  // namespace

constexpr OutputRow OutputRows[OutputRowCount] = {
    {{"output", 'o', 'F', OptionValue::Required, "FILE", OptionAction::Output,
      "write the scene to FILE; - (or /dev/stdout) is\n"
      "standard output, which then carries the scene alone;\n"
      "/F creates FILE at once and takes at most 119 bytes"},
     "the VRML file",
     SetRank::Scene,
     vrmlNameFor,
     alwaysAvailable,
     startVrmlOutput,
     finishVrmlOutput,
     dropVrmlOutput,
     0},
    {{"gltf", 0, 0, OptionValue::Optional, "FILE", OptionAction::Output,
      "also write the scene as glTF 2.0, for today's\n"
      "viewers: a .glb named like the scene, or FILE; a\n"
      "FILE ending in .gltf gives the JSON form, its .bin\n"
      "and images beside it; - sends the .glb to standard\n"
      "output"},
     "the glTF file",
     SetRank::Model,
     gltfOutputNameFor,
     alwaysAvailable,
     startGltfOutput,
     finishGltfOutput,
     dropGltfOutput,
     1},
    {{"html", 0, 0, OptionValue::Optional, "FILE", OptionAction::Output,
      "also write a walk-through page: one HTML file that\n"
      "shows the scene in any browser, offline; named like\n"
      "the scene with .html, or FILE"},
     "the page",
     SetRank::Page,
     htmlOutputNameFor,
     htmlOutputUnavailable,
     startHtmlOutput,
     finishHtmlOutput,
     dropHtmlOutput,
     2},
};

// The VRML writer's sink and every output's fit among the scene's sinks.
constexpr int sinksOfAllOutputs() {
  int sinks = 1;
  for (const OutputRow& row : OutputRows) sinks += row.sinks;
  return sinks;
}
static_assert(sinksOfAllOutputs() <= SinkRoom, "every output's sinks have room");

// A table longer than its rows would end in a row of nothing.
constexpr bool everyRowIsGiven() {
  for (const OutputRow& row : OutputRows)
    if (row.option.longName == nullptr || row.noun == nullptr) return false;
  return true;
}
static_assert(everyRowIsGiven(), "OutputRowCount is the number of rows");

int outputOfOption(const OptionRow* row) {
  for (int r = 0; r < OutputRowCount; ++r)
    if (row == &OutputRows[r].option) return r;
  return -1;
}

std::string outputName(const Run& run, int r) {
  if (r == 0) return run.drawing.settings.fileName;
  const OutputRequest& request = run.outputs[r];
  if (request.named) return request.name;
  // Beside a scene sent to standard output, the others take the names they
  // would have beside a scene in its usual file (in --output-dir when named).
  const char* scene = run.drawing.settings.fileName;
  if (strcmp(scene, "-") != 0) return OutputRows[r].nameFor(scene);
  return OutputRows[r].nameFor(run.usualSceneName[0] != 0 ? run.usualSceneName : "zaf_vrml.wrl");
}
