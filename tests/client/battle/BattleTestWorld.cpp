#include "client/battle/BattleTestWorld.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "client/audio/AudioManager.h"
#include "engine/render/HeadlessBackend.h"
#include "support/ui/ShippedScreens.h"

namespace BattleTest {

namespace fs = std::filesystem;

namespace {

BriskoTestSupport::ClientWorld::Options BattleOptions() {
  BriskoTestSupport::ClientWorld::Options options;
  options.uid = kMyUid;
  options.name = "me";
  options.rooms = false;
  return options;
}

}  // namespace

quarn::PBPosInfo Pos(int32_t x, int32_t y, int32_t id, int32_t angle, int32_t index, int32_t height) {
  quarn::PBPosInfo p;
  p.set_x(x);
  p.set_y(y);
  p.set_id(id);
  p.set_angle(angle);
  p.set_index(index);
  p.set_height(height);
  return p;
}

std::vector<quarn::PBPosInfo> FourCorners(int32_t x, int32_t y, int32_t id, int32_t index, int32_t height) {
  return {Pos(x, y, id, 1, index, height), Pos(x + 1, y, id, 2, index, height),
          Pos(x, y + 1, id, 3, index, height), Pos(x + 1, y + 1, id, 4, index, height)};
}

quarn::PBPlayerInfo Player(uint32_t uid, const std::string& name, int32_t state, int32_t score) {
  quarn::PBPlayerInfo p;
  p.set_uid(uid);
  p.set_name(name);
  p.set_state(state);
  p.set_score(score);
  return p;
}

BattleTestWorld::BattleTestWorld() : ClientWorld(BattleOptions()), battle(Brisko::BattleSystem::Instance()) {}

void BattleTestWorld::EnterRoom(std::vector<quarn::PBPlayerInfo> players, int32_t roomType) {
  quarn::PBRoomStateNotify room;
  room.set_room_id(kRoom);
  room.set_room_type(roomType);
  for (auto& p : players) *room.add_players() = p;
  Receive(room);
  Pump([&] { return View() != nullptr && View()->Started(); });
}

void BattleTestWorld::StartMatch(const std::vector<quarn::PBPosInfo>& entries, uint32_t allHeight) {
  quarn::PBRoomStartNotify start;
  start.set_room_id(kRoom);
  start.set_all_height(allHeight);
  for (const auto& e : entries) *start.add_pos() = e;
  Receive(start);
  Pump([&] { return battle->loadCardSuccess; });
}

void BattleTestWorld::MyState(const quarn::PBPlayerInfo& info) {
  quarn::PBUserStateNotify state;
  state.set_room_id(kRoom);
  *state.mutable_info() = info;
  Receive(state);
}

Brisko::UIBattleModel* BattleTestWorld::BattleModel() const {
  return ui ? ui->GetTop<Brisko::UIBattleModel>() : nullptr;
}

Brisko::UIBattleView* BattleTestWorld::View() const {
  auto* model = BattleModel();
  return model ? model->GetView<Brisko::UIBattleView>() : nullptr;
}

Engine::Widget* BattleTestWorld::Card(int32_t index) const {
  auto it = battle->cardItems.find(index);
  return it == battle->cardItems.end() ? nullptr : it->second.Get();
}

std::vector<Engine::Widget*> BattleTestWorld::BoardCards() const {
  std::vector<Engine::Widget*> out;
  auto* view = View();
  if (!view || !view->Layout) return out;
  for (const auto& layer : view->Layout->Children())
    if (layer->Name() == "CardLayout" && !layer->PendingDestroy())
      for (const auto& card : layer->Children())
        if (card->Name() == "card" && !card->PendingDestroy()) out.push_back(card.get());
  return out;
}

bool BattleTestWorld::WaitForSound(const std::string& name) {
  const std::string key = Brisko::AudioManager::ClipKey(name);
  return Pump([&] {
    for (const auto& start : sound->Starts)
      if (start.ClipKey == key) return true;
    return false;
  });
}

::testing::AssertionResult SaveScreenshot(const std::string& name) {
  return BriskoTestSupport::SaveScreenshot(name);
}

}  // namespace BattleTest
