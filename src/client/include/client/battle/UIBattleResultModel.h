#pragma once

#include <string>

#include "client/battle/BattleResultParams.h"
#include "client/ui/framework/UIModel.h"

namespace Brisko {

class BattleSystem;
class UIMainModel;

// The ranking of an ended match, with the way back (close) and the rewarded video (share).
class UIBattleResultModel final : public Velmora::Core::UI::UIModel {
 public:
  UIBattleResultModel();
  std::string PrefabPath() const override { return "BattleResult/BattleResult"; }

  using UIModel::OnShow;
  void OnShow(const BattleResultParams& params);
  void OnBtnClick(Engine::UI::Button* button) override;
  // Shows the share button only while the main menu has a rewarded video ready.
  void ShowBtnShare();
  // Shows the watch-again button where the match was recorded (not the tutorial, not in a replay).
  void ShowBtnReplay();

  BattleSystem* battle = nullptr;
  // The open main menu's model when the result was shown, or nullptr.
  UIMainModel* mainModel = nullptr;

 private:
  // mainModel while it is still the open main menu.
  UIMainModel* OpenMainModel() const;
};

}  // namespace Brisko
