/*
 * Keeps hidden chat lines for reuse in one shared pool. Shared returns the registered pool or
 * creates one in the current scene, whose Awake registers it.
 */
#include "client/battle/chat/WidgetPool.h"

#include "engine/scene/Scene.h"
#include "engine/scene/Widget.h"

namespace Brisko {

namespace {
WidgetPool* g_instance = nullptr;
}

void WidgetPool::Awake() {
  if (g_instance && g_instance != this) {
    Engine::Scene::Destroy(Owner());
    return;
  }
  g_instance = this;
}

void WidgetPool::OnDestroy() {
  // A duplicate that Awake turned away must not unregister the pool in use.
  if (g_instance == this) g_instance = nullptr;
}

WidgetPool* WidgetPool::Instance() {
  return g_instance;
}

WidgetPool* WidgetPool::Shared() {
  if (g_instance) return g_instance;
  Engine::Scene* scene = Engine::Scene::Current();
  if (!scene) return nullptr;
  scene->CreateRoot("WidgetPool")->AddComponent<WidgetPool>();
  return g_instance;
}

Engine::Widget* WidgetPool::GetObject(const std::string& name) {
  if (name != kBarrage) return nullptr;
  // Stored lines may have been destroyed since; dead entries are dropped until a live one turns
  // up, the latest stored first.
  while (!barrageList.empty()) {
    Engine::Widget* w = barrageList.back().Get();
    barrageList.pop_back();
    if (w && !w->PendingDestroy()) return w;
  }
  return nullptr;
}

void WidgetPool::StoreObject(Engine::Widget* go, const std::string& name) {
  if (name != kBarrage || !go) return;
  go->SetActive(false);
  barrageList.emplace_back(go);
}

}  // namespace Brisko
