/*
 * Starts, updates and destroys the components and widgets of the current scene at fixed steps of
 * the application's frame. Start and update each walk a snapshot made by Collect and check every
 * entry again before calling it, because component code may remove widgets or components during
 * the pass. While a scene is current, Destroy only marks and queues a widget, and FlushDestroyed
 * deletes it at the end of the frame.
 */
#include "engine/scene/Scene.h"

#include <algorithm>
#include <exception>

#include "log/Log.h"

namespace Engine {

namespace {
Scene* g_scene = nullptr;

// A component's failure is its own: log it and carry on with the others.
template <typename F>
void Guarded(const Component* c, const char* what, F&& call) {
  try {
    call();
  } catch (const std::exception& e) {
    Log::Error(std::string("[Scene] ") + c->TypeName() + " " + what + " failed: " + e.what());
  }
}
}  // namespace

// The new scene becomes current and remembers the one before it, which the destructor puts back.
// With a null app it has no hooks, so frames do not drive it.
Scene::Scene(Application* app) : _previous(g_scene) {
  g_scene = this;
  if (!app) return;
  using namespace PlayerLoopSteps;
  _hooks.push_back(
      app->AddHook<ScriptRunDelayedStartupFrame>(Delegate<void()>::Bind(this, &Scene::StartPending)));
  _hooks.push_back(
      app->AddHook<ScriptRunBehaviourUpdate>(Delegate<void()>::Bind(this, &Scene::UpdateComponents)));
  _hooks.push_back(app->AddHook<FrameComplete>(Delegate<void()>::Bind(this, &Scene::FlushDestroyed)));
}

Scene::~Scene() {
  // The hooks go first so that no frame step can reach a scene being torn down. The roots then go
  // from last to first while g_scene is still unchanged.
  _hooks.clear();
  while (!_roots.empty()) _roots.pop_back();
  if (g_scene == this) g_scene = _previous;
}

Scene* Scene::Current() {
  return g_scene;
}

Widget* Scene::AddRoot(std::unique_ptr<Widget> root) {
  if (!root) return nullptr;
  Widget* raw = root.get();
  _roots.push_back(std::move(root));
  return raw;
}

Widget* Scene::FindRoot(const std::string& name) const {
  for (const auto& r : _roots)
    if (r->Name() == name && !r->PendingDestroy()) return r.get();
  return nullptr;
}

Widget* Scene::Instantiate(const Widget& original, Widget* parent) {
  std::unique_ptr<Widget> copy = original.CloneTree();
  if (parent) return parent->AddChild(std::move(copy));
  Scene* scene = Current();
  return scene ? scene->AddRoot(std::move(copy)) : nullptr;
}

void Scene::Destroy(Widget* widget) {
  // The mark keeps a widget from being queued twice, and makes FindRoot and Collect pass over it
  // at once.
  if (!widget || widget->PendingDestroy()) return;
  widget->MarkPendingDestroy();
  if (Scene* scene = Current())
    scene->_destroyQueue.emplace_back(widget);
  else if (widget->Parent())
    widget->Parent()->RemoveChild(widget);  // no frame will come: go now
}

void Scene::DestroyImmediate(Widget* widget) {
  if (!widget) return;
  if (Widget* parent = widget->Parent()) {
    parent->RemoveChild(widget);  // the returned owner dies here
    return;
  }
  auto it = std::find_if(_roots.begin(), _roots.end(), [&](const auto& r) { return r.get() == widget; });
  if (it != _roots.end()) _roots.erase(it);
}

void Scene::FlushDestroyed() {
  std::vector<WeakWidget> queue;
  // The queue is swapped out so that a Destroy call made while widgets die waits for the next
  // flush. A widget already deleted along with its parent gives null here.
  queue.swap(_destroyQueue);
  for (const WeakWidget& weak : queue)
    if (Widget* w = weak.Get()) DestroyImmediate(w);
}

void Scene::Collect(Widget* widget, std::vector<std::pair<WeakWidget, Component*>>& out) const {
  // An inactive or dying widget hides its whole subtree. Otherwise a widget's components come
  // before those of its children, which sets the order of Start and Update.
  if (!widget->ActiveSelf() || widget->PendingDestroy()) return;
  for (const auto& c : widget->Components())
    if (c->Enabled) out.emplace_back(WeakWidget(widget), c.get());
  for (const auto& child : widget->Children()) Collect(child.get(), out);
}

void Scene::StartPending() {
  // Starting one component may create more; run until none is left unstarted (bounded for safety).
  for (int round = 0; round < 8; ++round) {
    std::vector<std::pair<WeakWidget, Component*>> all;
    for (const auto& root : _roots) Collect(root.get(), all);
    bool startedAny = false;
    for (auto& [weak, component] : all) {
      Component* c = component;  // clang 14 cannot capture a structured binding
      Widget* w = weak.Get();
      // HasComponent has to come before c->_started: the component may have been deleted since the
      // snapshot, and its pointer must not be followed until the widget confirms it.
      if (!w || !w->HasComponent(c) || c->_started) continue;
      // Set before the call, so a Start that throws is not tried again.
      c->_started = true;
      startedAny = true;
      Guarded(c, "Start", [c] { c->Start(); });
    }
    if (!startedAny) return;
  }
}

void Scene::UpdateComponents() {
  std::vector<std::pair<WeakWidget, Component*>> all;
  for (const auto& root : _roots) Collect(root.get(), all);
  for (auto& [weak, component] : all) {
    Component* c = component;
    Widget* w = weak.Get();
    // An earlier Update in this pass may have switched the widget or a parent off, so activity is
    // checked again. Components created during the pass wait for StartPending.
    if (!w || !w->HasComponent(c) || !c->_started || !w->ActiveInHierarchy()) continue;
    Guarded(c, "Update", [c] { c->Update(); });
  }
}

}  // namespace Engine
