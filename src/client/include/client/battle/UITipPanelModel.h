#pragma once

#include <cstdint>
#include <string>

#include "client/battle/GuideTipParams.h"
#include "client/ui/framework/UIModel.h"

namespace Brisko {

// The tutorial's closing hint, a small screen of its own over the menu; its close button closes it.
class UITipPanelModel final : public Velmora::Core::UI::UIModel {
 public:
  UITipPanelModel();
  std::string PrefabPath() const override { return "TipPanel/TipPanel"; }

  using UIModel::OnShow;
  // Writes the text and places the panel for the step.
  void OnShow(const GuideTipParams& params);
  // Height of the panel above the bottom of the screen: 4 -> 1080, 2 -> 1300, any other -> 542.
  static int32_t GetY(int32_t index);
};

}  // namespace Brisko
