/*
 * Holds typed pointers to the settings screen's widgets, null until BindFields fills them; OnStart
 * wires just the close button, since the model itself listens to the two sliders.
 */
#pragma once

#include "client/ui/framework/UIView.h"
#include "engine/ui/Button.h"
#include "engine/ui/Slider.h"

namespace Brisko {

class UISettingView final : public Engine::ClonableComponent<UISettingView, Velmora::Core::UI::UIView> {
 public:
  std::string TypeName() const override { return "UISettingView"; }
  void BindFields(Velmora::Core::UI::ViewBinder& binder) override;
  void OnStart() override { AddBtnEvent(BtnClose); }

  Engine::UI::Button* BtnClose = nullptr;
  Engine::UI::Slider* MusicToggle = nullptr;
  Engine::UI::Slider* AudioEffectToggle = nullptr;
};

}  // namespace Brisko
