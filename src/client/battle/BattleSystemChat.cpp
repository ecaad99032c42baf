// The chat barrage's hooks: sending a line and the lines the server relays.
#include "client/battle/BattleSystem.h"

namespace Brisko {

void BattleSystem::SendMessage() {}

void BattleSystem::OnSendMsgACK(int, const quarn::PBSendMsgACK*) {}

void BattleSystem::OnUserMsgNotify(int, const quarn::PBUserMsgNotify*) {}

void BattleSystem::ShowMessage(const std::string&) {}

}  // namespace Brisko
