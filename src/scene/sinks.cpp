// The sinks of a run: every record of the scene goes to each of them in turn.
#include "scene/scene.h"

bool addSink(SceneSinks& sinks, const SceneSink& sink) {
  if (sinks.count >= SinkRoom) return false;
  sinks.sink[sinks.count++] = sink;
  return true;
}
