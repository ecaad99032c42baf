#pragma once

#include <cstdint>
#include <string>

#include "client/ui/framework/UIModel.h"

namespace Brisko {

class AccountSystem;
class BattleSystem;
class LoadConfigSystem;

// The profile: id, name, head picture, the account's birth date, today's best with its medal, and
// the all-time totals, all from the logged-in user as last synchronised. Sends nothing but the question
// for the list of recent matches, when that button is tapped.
class UIUserInfoModel final : public Velmora::Core::UI::UIModel {
 public:
  // The sheet of the medal pictures; one picture is the key followed by its name in brackets.
  static constexpr const char* kMedalSheet = "Assets/GameRes/UI/Sprite/GUI";

  UIUserInfoModel();
  std::string PrefabPath() const override { return "UserInfo/UserInfo"; }
  void OnShow(const Velmora::Core::UI::GeneralShowEvent& e) override;
  // The recent matches' button asks for their list and opens it with the answer.
  void OnBtnClick(Engine::UI::Button* button) override;

  // Fills every widget from the user.
  void InitUserData();
  // The catalogue key of the medal picture for a score: gold from 100, silver from 80, bronze
  // from 50, an empty medal below.
  static std::string GetRatingImage(int32_t score);
  static std::string GetRatingText(int32_t score);

  AccountSystem* account = nullptr;
  BattleSystem* battle = nullptr;
  LoadConfigSystem* configSystem = nullptr;
};

}  // namespace Brisko
