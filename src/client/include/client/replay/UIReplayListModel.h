#pragma once

#include <string>
#include <utility>
#include <vector>

#include "client/replay/ReplayListParams.h"
#include "client/ui/framework/UIModel.h"

namespace Brisko {

// The player's recent recorded matches, from the profile: one row each (rank, mode, score, when) with
// a button that plays it.
class UIReplayListModel final : public Velmora::Core::UI::UIModel {
 public:
  // The rows the list's area holds; the profile asks for no more.
  static constexpr int32_t kRows = 10;
  UIReplayListModel();
  std::string PrefabPath() const override { return "ReplayList/ReplayList"; }
  using UIModel::OnShow;
  void OnShow(const ReplayListParams& params);
  void OnBtnClick(Engine::UI::Button* button) override;
  // "排队赛", "私人房", "地狱模式", "单人挑战" (a match room of one seat), or "对局".
  static std::string ModeName(int32_t roomType, int32_t players);
  // "01-04 17:42", China Standard Time, as the game's days are.
  static std::string When(int64_t unixSeconds);

 private:
  std::vector<std::pair<Engine::UI::Button*, std::string>> _rows;
};

}  // namespace Brisko
