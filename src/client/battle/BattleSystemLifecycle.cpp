// A room from its first notice to the way back: the player list, leaving players, the end of a
// match with its banner and result screen, and the clean-up.
#include "client/battle/BattleSystem.h"

namespace Brisko {

void BattleSystem::OnUpdateBattleStatus(int, const quarn::PBRoomStateNotify*) {}

void BattleSystem::OnLeaveRoomNotify(int, const quarn::PBLeaveRoomNotify*) {}

void BattleSystem::OnGameEnd(int, const quarn::PBRoomEndNotify*) {}

void BattleSystem::BattleResult(UIBattleResultView*, const std::vector<quarn::PBEndInfo>&) {}

void BattleSystem::DealGameEnd() {}

void BattleSystem::ClearAllData() {}

void BattleSystem::ShareFriend(bool, uint32_t) {}

}  // namespace Brisko
