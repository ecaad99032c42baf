#pragma once

#include <string>

#include "client/ui/framework/UIModel.h"

namespace Brisko {

class AccountSystem;

// The two sound switches. Each is a slider used as an on/off switch (1.0 on): a change stores the
// choice at once ("Music", "AudioEffect": 1 on, 2 off) and snaps the slider to what was stored.
class UISettingModel final : public Velmora::Core::UI::UIModel {
 public:
  static constexpr const char* kMusicKey = "Music";
  static constexpr const char* kAudioEffectKey = "AudioEffect";
  static constexpr const char* kMenuMusic = "MainAudio";

  UISettingModel();
  std::string PrefabPath() const override { return "Setting/Setting"; }
  // Sets both switches from the stored choices, then starts listening to them, so opening the
  // screen changes nothing.
  void OnShow(const Velmora::Core::UI::GeneralShowEvent& e) override;
  // Applies one switch: 1 music, 2 sound effects (Constant::GameAudioType); others are ignored.
  void OnSliderChange(int type);

  AccountSystem* account = nullptr;
};

}  // namespace Brisko
