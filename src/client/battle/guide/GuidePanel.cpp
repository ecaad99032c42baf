#include "client/battle/guide/GuidePanel.h"

#include "client/battle/guide/GuideController.h"
#include "client/framework/GameContext.h"
#include "client/ui/framework/UIRoot.h"
#include "engine/core/Routine.h"
#include "engine/scene/Scene.h"

namespace Brisko {

namespace {

constexpr double kTestDelaySeconds = 2;

Engine::Widget* RootOf(const Engine::Widget* w) {
  auto* uiRoot = w ? w->GetComponentInParent<Velmora::Core::UI::UIRoot>() : nullptr;
  return uiRoot ? uiRoot->Owner() : nullptr;
}

// The first widget of that name in the scene, searched from the last root down.
Engine::Widget* FindAnywhere(const std::string& name) {
  Engine::Scene* scene = Engine::Scene::Current();
  if (!scene) return nullptr;
  for (auto it = scene->Roots().rbegin(); it != scene->Roots().rend(); ++it)
    if (Engine::Widget* found = (*it)->Name() == name ? it->get() : (*it)->FindDeep(name)) return found;
  return nullptr;
}

Engine::Routine TestLater(Engine::WeakWidget owner) {
  co_await Engine::WaitSeconds{kTestDelaySeconds};
  if (Engine::Widget* w = owner.Get())
    if (auto* panel = w->GetComponent<GuidePanel>()) panel->Test();
}

}  // namespace

void GuidePanel::Awake() {
  root = RootOf(Owner());
}

void GuidePanel::Start() {
  // A layout is built before it joins the UI tree: the root may only be known now.
  if (!root) root = RootOf(Owner());
  controller = Owner()->GetComponent<GuideController>();
  if (controller) controller->Guide(root, FindAnywhere("Button"), GuideType::Rect);
  if (auto* context = Velmora::Core::GameContext::Instance())
    context->StartRoutine(TestLater(Engine::WeakWidget(Owner())));
}

}  // namespace Brisko
