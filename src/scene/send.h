// Handing one record to every sink of the scene, in the order they were added.
#pragma once

#include "scene/build.h"

template <typename Callback, typename... Records>
void send(const Scene& scene, Callback SceneSink::*callback, const Records&... records) {
  for (int i = 0; i < scene.sinks.count; ++i) {
    const SceneSink& sink = scene.sinks.sink[i];
    if (sink.*callback != nullptr) (sink.*callback)(sink.user, records...);
  }
}
