#pragma once

#include <string>
#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/WidgetHandle.h"

namespace Brisko {

// Finished widgets kept for reuse, by kind; only the chat lines ("barrage") are kept. One pool lives
// for the whole run, on a root widget of its own.
class WidgetPool final : public Engine::ClonableComponent<WidgetPool> {
 public:
  static constexpr const char* kBarrage = "barrage";

  std::string TypeName() const override { return "WidgetPool"; }
  // The first pool becomes the instance; a later one destroys its own widget at once.
  void Awake() override;
  // Starts with nothing kept.
  void Start() override { barrageList.clear(); }
  void OnDestroy() override;

  // The pool, or nullptr when none was made.
  static WidgetPool* Instance();
  // The pool, made on a root widget of the current scene when there is none yet.
  static WidgetPool* Shared();

  // For "barrage": the widget kept last, or nullptr when none is kept; any other name: nullptr.
  Engine::Widget* GetObject(const std::string& name);
  // For "barrage": hides go and keeps it; any other name: nothing.
  void StoreObject(Engine::Widget* go, const std::string& name);

  // Kept widgets, the last one on top. One that was destroyed meanwhile (with its screen) is skipped.
  std::vector<Engine::WeakWidget> barrageList;
};

}  // namespace Brisko
