#pragma once

#include <string>

#include "client/ui/framework/UIModel.h"

namespace Brisko {

// The replay's control bar, on the top layer and masking nothing, so the battle screen below stays
// in view. It follows the replay system's timeline and sends it the player's choices.
class UIReplayModel final : public Velmora::Core::UI::UIModel {
 public:
  UIReplayModel();
  ~UIReplayModel() override;
  std::string PrefabPath() const override { return "Replay/Replay"; }
  Velmora::Core::UI::UILayerType LayerType() const override {
    return Velmora::Core::UI::UILayerType::kTopLayer;
  }
  void OnShow(const Velmora::Core::UI::GeneralShowEvent& e) override;
  void OnBtnClick(Engine::UI::Button* button) override;
  // Draws the position, the length, the speed and the pause state.
  void Refresh();
  // "1:05 / 2:13".
  static std::string TimeLabel(uint32_t positionMs, uint32_t lengthMs);

 private:
  void OnScrub(float value);
  bool _refreshing = false;
};

}  // namespace Brisko
