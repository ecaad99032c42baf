#pragma once

#include <cstdint>
#include <string>

#include "client/ui/framework/UIModel.h"

namespace Brisko {

class BattleSystem;
class LoadConfigSystem;

// The queue screen: the waiting count and a rotating item tip, with an exit button that leaves the
// queue. Opened by the queue's answer; closed by leaving or by the start of the match.
class UILoadingModel final : public Velmora::Core::UI::UIModel {
 public:
  UILoadingModel();
  std::string PrefabPath() const override { return "Loading/Loading"; }

  void OnShow(const Velmora::Core::UI::GeneralShowEvent& e) override;
  void OnBtnClick(Engine::UI::Button* button) override;
  // Escape leaves the queue, as the exit button does.
  void OnEscape() override;
  // Keeps the last counts and hands them to the view when there is one; counts that come before
  // the view reach it when it is shown.
  void SetCount(int32_t maxCount, int32_t nowCount);

  BattleSystem* battle = nullptr;
  LoadConfigSystem* configSytem = nullptr;
  int32_t maxCount = 0;
  int32_t nowCount = 0;
};

}  // namespace Brisko
