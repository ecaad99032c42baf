// The ten player slots, the local player's items and effects, the item-use message and the
// picture loaders.
#include "client/battle/BattleSystem.h"

namespace Brisko {

void BattleSystem::InitPlayerInfo() {}

void BattleSystem::InitItem() {}

void BattleSystem::ReloadPlayerInfos() {}

void BattleSystem::ReloadOnePlayer(Engine::Widget*, const quarn::PBPlayerInfo&) {}

void BattleSystem::OnUserState(int, const quarn::PBUserStateNotify*) {}

void BattleSystem::DealMyData(const quarn::PBPlayerInfo&) {}

void BattleSystem::ClearBuffs() {}

void BattleSystem::ClearItem(Engine::UI::Button*) {}

void BattleSystem::OnUserUseItemNotify(int, const quarn::PBUserUseItemNotify*) {}

void BattleSystem::DownLoadImgUserHead(const std::string&, ImageRef) {}

void BattleSystem::LoadTexture(const std::string&, ImageRef, std::function<void()> onFinish) {
  if (onFinish) onFinish();
}

}  // namespace Brisko
