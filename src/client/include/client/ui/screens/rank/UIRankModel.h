#pragma once

#include <string>
#include <vector>

#include "client/account/ProvinceRankInfo.h"
#include "client/ui/framework/UIModel.h"
#include "engine/scene/Geometry.h"

namespace Brisko {

class AccountSystem;

// The province ranking, best first, with the player's own province marked. Sends nothing; the rows
// are made afresh by each show.
class UIRankModel final : public Velmora::Core::UI::UIModel {
 public:
  UIRankModel();
  std::string PrefabPath() const override { return "Rank/Rank"; }
  void OnShow(const Velmora::Core::UI::GeneralShowEvent& e) override;

  // One row per entry, in the order given (the profile keeps it best first).
  void ReloadRankInfo(const std::vector<ProvinceRankInfo>& ranks);
  // The colour of a rank's badge: gold, green and cyan for the first three, near-white after.
  static Engine::Color RankColor(int rank);

  AccountSystem* account = nullptr;
};

}  // namespace Brisko
