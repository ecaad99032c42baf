#pragma once

#include "client/ui/framework/UIModel.h"

namespace Brisko {

// Shown over the login screen until the player has agreed once: agree stores the consent and
// closes, exit quits. There is no close button.
class UIPrivacyPolicyModel final : public Velmora::Core::UI::UIModel {
 public:
  std::string PrefabPath() const override { return "PrivacyPolicy/PrivacyPolicy"; }
  void OnBtnClick(Engine::UI::Button* button) override;
};

}  // namespace Brisko
