#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "client/battle/BattleParams.h"
#include "client/ui/framework/UIModel.h"
#include "engine/scene/WidgetHandle.h"

namespace Brisko {

class AccountSystem;
class BattleSystem;
class LoadConfigSystem;

// The battle screen: binds itself to the battle system when it opens and routes its three buttons.
class UIBattleModel final : public Velmora::Core::UI::UIModel {
 public:
  static inline const std::string DefaultHeadIconPaht = "UI/Textures/UI_atlas";

  UIBattleModel();
  std::string PrefabPath() const override { return "Battle/Battle"; }

  using UIModel::OnShow;
  void OnShow(const BattleParams& param);
  void OnBtnClick(Engine::UI::Button* button) override;
  // Escape asks before leaving the room, running match or not; yes leaves as the exit button does.
  void OnEscape() override;

  static constexpr const char* kLeaveQuestion = "确定要退出房间吗？";

  std::map<int32_t, Engine::WeakWidget> playerItems;
  AccountSystem* accountSystem = nullptr;
  BattleSystem* battleSystem = nullptr;
  LoadConfigSystem* configSystem = nullptr;
};

}  // namespace Brisko
