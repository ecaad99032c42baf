#pragma once

// The widgets of the battle screen and its per-frame timers: the item-use message, the tips before the
// start, the pick countdown, the immunity, paralysis and start countdowns, and two tutorial panels.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <string>

#include "client/ui/framework/UIView.h"
#include "engine/assets/Sprite.h"
#include "engine/scene/WidgetHandle.h"

namespace Engine::UI {
class Button;
class Image;
class InputField;
class Text;
}  // namespace Engine::UI

namespace sheet {
class Table;
}

namespace Brisko {

class UIBattleView final : public Engine::ClonableComponent<UIBattleView, Velmora::Core::UI::UIView> {
 public:
  using SpriteMap = std::map<int32_t, std::shared_ptr<const Engine::Sprite>>;

  std::string TypeName() const override { return "UIBattleView"; }
  void BindFields(Velmora::Core::UI::ViewBinder& binder) override;
  void OnStart() override;
  void Update() override;

  // Remaining seconds as the screen's countdowns show them: "00:0r" below ten, else "00:r".
  static std::string FormatCountdown(int64_t remaining);
  // The round trip to the server in the top bar ("86 ms"), green, yellow or red as it feels; nothing
  // before the first heartbeat's answer.
  void ShowRoundTrip(std::optional<int64_t> ms);

  static constexpr int32_t span = 2;
  Engine::Widget* RootUI = nullptr;
  Engine::UI::Button* Item1 = nullptr;
  Engine::UI::Button* Item2 = nullptr;
  Engine::UI::Button* Item3 = nullptr;
  Engine::UI::Button* BtnPrepare = nullptr;
  Engine::UI::Button* BtnExit = nullptr;
  Engine::UI::Button* BtnSendMsg = nullptr;
  Engine::UI::InputField* InputMsg = nullptr;
  Engine::Widget* UserCards = nullptr;
  Engine::Widget* PlayerPanel = nullptr;
  Engine::Widget* CardPanel = nullptr;
  Engine::Widget* LayoutScrollView = nullptr;
  Engine::Widget* Layout = nullptr;
  Engine::Widget* Users = nullptr;
  Engine::Widget* MyCardPanel = nullptr;
  Engine::Widget* PreparePanel = nullptr;
  Engine::Widget* WatchingPanel = nullptr;  // "观战中", over the hand row while the player watches
  Engine::Widget* CardLayout = nullptr;
  Engine::Widget* DiePanel = nullptr;
  Engine::Widget* AnimationPanel = nullptr;
  Engine::Widget* GuideFinger = nullptr;
  Engine::Widget* GuidePanel = nullptr;
  Engine::WeakWidget tempGuideFinger;
  Engine::UI::Text* RoomID = nullptr;
  Engine::UI::Text* Latency = nullptr;
  Engine::UI::Image* Fog = nullptr;
  Engine::UI::Text* CardLimitText = nullptr;
  Engine::Widget* Tips = nullptr;
  int32_t currentGuideIndex = -1;
  Engine::UI::Text* Countdown = nullptr;
  int64_t DieCountdownTime = 0;
  int64_t GuidePanelShowTime = 0;
  int64_t TipsShowTime = 0;
  int64_t prepareTipShowTime = 0;
  const sheet::Table* table = nullptr;
  // The item pictures of the configuration system (read when a tip is drawn).
  const SpriteMap* spriteMaps = nullptr;
  std::mt19937 random{std::random_device{}()};
  Engine::UI::Text* Buff4Text = nullptr;
  Engine::UI::Text* Buff4TimeText = nullptr;
  int64_t Buff4Time = 0;
  Engine::Widget* Buff5Panel = nullptr;
  Engine::UI::Text* Buff5TimeText = nullptr;
  int64_t Buff5Time = 0;
  Engine::Widget* StartCountDownPanel = nullptr;
  Engine::UI::Text* StartCountDownTimeText = nullptr;
  int64_t StartCountDownTime = 0;
  int64_t Guide1ShowTime = 0;

 private:
  static int64_t Now();
  void UpdateItemUseMessage();
  void UpdatePrepareTips();
  void UpdatePickCountdown();
  void UpdateImmunity();
  void UpdateParalysis();
  void UpdateStartCountdown();
  void UpdateGuidePanels();
};

}  // namespace Brisko
