#pragma once

#include "client/ui/framework/UIView.h"

namespace Engine::UI {
class Button;
class Slider;
class Text;
}  // namespace Engine::UI

namespace Brisko {

// The replay's control bar over the battle screen: leave, pause, the three speeds, the scrubber and
// the time.
class UIReplayView final : public Engine::ClonableComponent<UIReplayView, Velmora::Core::UI::UIView> {
 public:
  std::string TypeName() const override { return "UIReplayView"; }
  void BindFields(Velmora::Core::UI::ViewBinder& binder) override;
  void OnStart() override;

  Engine::UI::Button* BtnExit = nullptr;
  Engine::UI::Button* BtnPause = nullptr;
  Engine::UI::Text* PauseText = nullptr;
  Engine::UI::Button* BtnSpeed1 = nullptr;
  Engine::UI::Button* BtnSpeed2 = nullptr;
  Engine::UI::Button* BtnSpeed4 = nullptr;
  Engine::UI::Slider* Scrubber = nullptr;
  Engine::UI::Text* TimeText = nullptr;
};

}  // namespace Brisko
