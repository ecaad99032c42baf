#pragma once

// The live widget trees of the application and the frame work they get: components start in the
// delayed start-up step, update in the behaviour update step, and destroyed widgets go in the
// frame-complete step. One scene is current at a time (the last one made that is still alive).

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Application.h"
#include "engine/scene/Widget.h"

namespace Engine {

class Scene {
 public:
  explicit Scene(Application* app = Application::Current());
  ~Scene();
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

  // The live scene, or nullptr.
  static Scene* Current();

  // Adds a root widget (drawn after the roots added before it); returns it.
  Widget* AddRoot(std::unique_ptr<Widget> root);
  Widget* CreateRoot(std::string name) { return AddRoot(std::make_unique<Widget>(std::move(name))); }
  const std::vector<std::unique_ptr<Widget>>& Roots() const { return _roots; }
  Widget* FindRoot(const std::string& name) const;

  // Deep-copies a template under a parent (as its last child; a root when parent is null).
  static Widget* Instantiate(const Widget& original, Widget* parent);
  // Destroys the widget and its subtree at the end of the frame; it stops drawing and taking input
  // at once. Destroying twice, or a null widget, does nothing.
  static void Destroy(Widget* widget);
  // Destroys now (tools and tests).
  void DestroyImmediate(Widget* widget);

  // The frame work, also callable directly by tests.
  void StartPending();
  void UpdateComponents();
  void FlushDestroyed();

 private:
  void Collect(Widget* widget, std::vector<std::pair<WeakWidget, Component*>>& out) const;

  std::vector<std::unique_ptr<Widget>> _roots;
  std::vector<WeakWidget> _destroyQueue;
  Scene* _previous = nullptr;
  std::vector<ScopedHook> _hooks;
};

}  // namespace Engine
