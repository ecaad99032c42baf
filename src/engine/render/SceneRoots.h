#pragma once

#include <vector>

#include "engine/scene/Scene.h"

namespace Engine {

// The roots of the current scene, in drawing order.
inline std::vector<const Widget*> CurrentSceneRoots() {
  std::vector<const Widget*> roots;
  if (Scene* scene = Scene::Current())
    for (const auto& r : scene->Roots()) roots.push_back(r.get());
  return roots;
}

}  // namespace Engine
