// Picking a free card, the hand row and the clear animation of three of a kind.
#include "client/battle/BattleSystem.h"

namespace Brisko {

void BattleSystem::TapCard(WidgetRef, int32_t, int32_t, int32_t) {}

void BattleSystem::OnClickCard(int32_t, int32_t, int32_t) {}

void BattleSystem::PlayClickCardAudio() {}

void BattleSystem::OnPickCard(int, const quarn::PBPickCardACK*) {}

void BattleSystem::OnRemoveCardNotify(int, const quarn::PBRemoveCardNotify*) {}

}  // namespace Brisko
