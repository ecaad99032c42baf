// The shared card board: the start of a match, building the layers and cards, updates, and the
// clear between two rounds of a private room.
#include "client/battle/BattleSystem.h"

namespace Brisko {

void BattleSystem::OnStartGame(int, const quarn::PBRoomStartNotify*) {}

void BattleSystem::InitCardInfos() {}

void BattleSystem::AddCard(const quarn::PBPosInfo&) {}

void BattleSystem::OnRoomCardUpdate(int, const quarn::PBRoomCardUpdateNotify*) {}

void BattleSystem::ReloadCardInfo(int32_t) {}

void BattleSystem::ClearCardData() {}

Engine::Routine BattleSystem::StartRoutine(uint64_t) {
  co_return;
}

Engine::Routine BattleSystem::UpdateRoutine(uint64_t, int32_t) {
  co_return;
}

}  // namespace Brisko
