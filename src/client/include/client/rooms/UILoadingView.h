#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <random>

#include "client/ui/framework/UIView.h"
#include "engine/assets/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace sheet {
class Table;
}

namespace Brisko {

// The queue screen's widgets and its per-frame work: a new item tip every four seconds, and the
// waiting count once both counts are known.
class UILoadingView final : public Engine::ClonableComponent<UILoadingView, Velmora::Core::UI::UIView> {
 public:
  using SpriteMap = std::map<int32_t, std::shared_ptr<const Engine::Sprite>>;
  // Seconds a tip stays before the next one; "more than" this since the last one changes it.
  static constexpr int64_t kTipSeconds = 3;

  UILoadingView();
  UILoadingView(const UILoadingView& other);

  std::string TypeName() const override { return "UILoadingView"; }
  void BindFields(Velmora::Core::UI::ViewBinder& binder) override;
  void OnStart() override;
  void Update() override;

  Engine::UI::Button* BtnExit = nullptr;
  Engine::Widget* TipsPanel = nullptr;
  Engine::UI::Text* TipText = nullptr;
  Engine::UI::Image* TipImage = nullptr;  // the picture "Image" inside TipText
  Engine::UI::Text* CountText = nullptr;
  int64_t TipShowTime = 0;
  const sheet::Table* table = nullptr;
  const SpriteMap* spriteMaps = nullptr;
  std::mt19937 random;
  int32_t maxCount = 0;
  int32_t nowCount = 0;

 private:
  void ShowNextTip();
  void ShowCount();
};

}  // namespace Brisko
