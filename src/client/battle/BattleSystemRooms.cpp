// The queue, hell and solo entry, readiness and leaving.
#include "client/battle/BattleSystem.h"

namespace Brisko {

void BattleSystem::JoinGameQueue() {}

void BattleSystem::OnJoinGameQueue(int, const quarn::PBAddQueueACK*) {}

void BattleSystem::OnQueueState(int, const quarn::PBQueueStateNotify*) {}

void BattleSystem::ExitGameQueue() {}

void BattleSystem::CloseQueueScreen() {}

void BattleSystem::TryHellMode() {}

void BattleSystem::TrySoloMode() {}

void BattleSystem::SetPlayerState(int32_t) {}

void BattleSystem::OnSetPlayerState(int, const quarn::PBPlayerStateACK*) {}

void BattleSystem::LeaveRoom() {}

void BattleSystem::OnLeaveRoom(int, const quarn::PBLeaveRoomACK*) {}

void BattleSystem::ShowConfirm(int32_t) {}

}  // namespace Brisko
