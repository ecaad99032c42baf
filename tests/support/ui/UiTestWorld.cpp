/*
 * Builds a headless game around a manual clock, boots a context with the UI system alone, and
 * serves its layouts from memory. Find and Tap then address widgets by their path below the UI
 * root.
 */
#include "support/ui/UiTestWorld.h"

#include <gtest/gtest.h>

#include "client/RegisterGame.h"
#include "engine/scene/Orientation.h"
#include "support/ui/TestScreens.h"

namespace BriskoTestSupport {

UiTestWorld::UiTestWorld()
    : clock(std::make_shared<Engine::ManualClock>()),
      app(std::make_unique<Engine::Application>(clock)),
      scene(std::make_unique<Engine::Scene>(app.get())),
      input(std::make_unique<Engine::InputSystem>(scene.get())) {
  Brisko::RegisterGame();
  RegisterTestScreens();
  Engine::LayoutReader::SetSpriteSource(layouts.Sprites());
  // The hook is tied to this object's address, so the destructor resets it while the application
  // still exists.
  _poll = app->AddHook<Engine::PlayerLoopSteps::UpdateAsyncOperations>(
      Engine::Delegate<void()>::Bind(this, &UiTestWorld::PollLayouts));
  using namespace Velmora::Core;
  GameContext* context = GameContext::Create();
  auto boot = std::make_shared<BootContext>();
  boot->GameContext = context;
  boot->PushData(GameContext::SystemPriorityListKey, std::vector<SystemType>{SystemType::Of<UI::UISystem>()});
  context->Run(boot);
  // Fetched only after Run, which boots the context with UISystem in its priority list; the loader
  // can be set only once there is an instance.
  ui = UI::UISystem::Instance();
  ui->SetLayoutLoader(layouts.Loader());
  AddTestLayouts(layouts);
}

UiTestWorld::~UiTestWorld() {
  // The context goes first, while the scene and application are still there. The rest follows in
  // reverse order of construction, since input was given the scene and the scene the application.
  Velmora::Core::GameContext::Destroy();
  Engine::LayoutReader::SetSpriteSource(nullptr);
  _poll.Reset();
  input.reset();
  scene.reset();
  app.reset();
}

Engine::Widget* UiTestWorld::Find(const std::string& path) const {
  Engine::Widget* root = ui ? ui->RootWidget() : nullptr;
  return root ? root->Find(path) : nullptr;
}

void UiTestWorld::Tap(const std::string& path) {
  // A tap that reaches no widget would let a test that expects "nothing happened" pass by accident.
  Engine::Widget* w = Find(path);
  if (w == nullptr) {
    ADD_FAILURE() << "Tap: no widget at " << path;
    return;
  }
  if (!w->ActiveInHierarchy()) {
    ADD_FAILURE() << "Tap: the widget at " << path << " is hidden";
    return;
  }
  input->Tap(Engine::DrawnCenter(*w));
}

}  // namespace BriskoTestSupport
