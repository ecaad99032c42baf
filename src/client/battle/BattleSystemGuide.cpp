// The in-battle tutorial's hooks. Until the tutorial is built every offer is refused and every
// close does nothing, which is what a player outside a tutorial room sees.
#include "client/battle/BattleSystem.h"

namespace Brisko {

bool BattleSystem::isShowGuide(int32_t, const std::string&) {
  return false;
}

void BattleSystem::Guide(int32_t, const std::string&) {}

int32_t BattleSystem::GetY(int32_t index) const {
  switch (index) {
    case 1:
      return -602;
    case 2:
      return -700;
    case 3:
      return 542;
    case 4:
      return 1080;
    default:
      return 542;
  }
}

void BattleSystem::CloseGuidePanel(int32_t) {}

void BattleSystem::ShowFingerGuide(Engine::Widget*) {}

void BattleSystem::ClearItemGuideFinger() {}

int32_t BattleSystem::GetGuideIndexByItemId(int32_t itemId) const {
  if (itemId == 16) return 5;
  if (itemId < 4) return 6;
  if (itemId < 7) return 9;
  if (itemId < 10) return 10;
  if (itemId < 13) return 8;
  if (itemId <= 15) return 7;
  if (itemId < 20) return 11;
  return 0;
}

void BattleSystem::GuideEnd() {
  if (guides) guides->clear();
}

void BattleSystem::OpenGuidePanelUI(int32_t, const std::string&) {}

void BattleSystem::OfferItemUseGuide() {}

void BattleSystem::OfferCountdownGuide() {}

void BattleSystem::OfferItemGuide(Engine::UI::Button*, int32_t, const quarn::PBPlayerInfo&) {}

}  // namespace Brisko
