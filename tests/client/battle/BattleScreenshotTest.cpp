#include <gtest/gtest.h>

#include <filesystem>

#include "client/battle/BattleTestWorld.h"
#include "client/battle/UIBattleResultModel.h"
#include "engine/render/HeadlessBackend.h"

namespace {

using namespace BattleTest;
namespace fs = std::filesystem;

// A layered pile like the server deals: bands of cards on even and odd origins, each band a layer
// higher, so that the upper cards cover the quarters of the lower ones.
std::vector<quarn::PBPosInfo> Pile(uint32_t layers) {
  std::vector<quarn::PBPosInfo> entries;
  int32_t index = 1;
  for (uint32_t h = 0; h < layers; ++h) {
    const int32_t shift = static_cast<int32_t>(h % 2);
    for (int32_t row = 0; row < 8; ++row)
      for (int32_t col = 0; col < 7; ++col) {
        const int32_t x = col * 2 + shift + static_cast<int32_t>(h / 2 % 2);
        const int32_t y = row * 2 + shift;
        if (x > 16 || y > 18 || (h + 1 < layers && (row + col + static_cast<int32_t>(h)) % 3 == 0)) continue;
        const int32_t id = 1001 + (index * 7 + static_cast<int32_t>(h)) % 16;
        // The top layer is free; the lower ones show only the quarters the upper band leaves.
        const int32_t corners = h + 1 == layers ? 4 : 1 + (row + col) % 3;
        const auto four = FourCorners(x, y, id, index, static_cast<int32_t>(h));
        entries.insert(entries.end(), four.begin(), four.begin() + corners);
        ++index;
      }
  }
  return entries;
}

bool Save(const std::string& name) {
  Engine::HeadlessBackend backend(540, 960);
  const fs::path out = fs::path(BRISKO_DATA_DIR).parent_path() / "screenshots" / name;
  fs::create_directories(out.parent_path());
  std::string error;
  const bool ok = backend.SaveScreenshot(out.string(), &error);
  EXPECT_TRUE(ok) << error;
  return ok && fs::file_size(out) > 1000;
}

TEST(BattleScreenshotTest, BattleInProgressOutBannerAndResult) {
  BattleTestWorld world;
  std::vector<quarn::PBPlayerInfo> players;
  const char* names[] = {"me", "小红", "阿明", "Bot 3", "Bot 4", "Bot 5"};
  for (uint32_t i = 0; i < 6; ++i) players.push_back(Player(i == 0 ? kMyUid : 200 + i, names[i], 2, 10 * i));
  world.EnterRoom(players);
  world.StartMatch(Pile(4), 3);

  quarn::PBPlayerInfo me = Player(kMyUid, "me", 2, 30);
  for (int32_t kind : {1003, 1003, 1007, 1012, 1012}) {
    auto* card = me.add_cards();
    card->set_id(kind);
    card->set_count(1);
  }
  for (int32_t item : {16, 4, 11}) me.add_items()->set_id(item);
  auto* immune = me.add_buffs();
  immune->set_id(4);
  immune->set_value(static_cast<int32_t>(world.Now() + 12));
  me.set_nextpicktime(static_cast<int32_t>(world.Now() + 9));
  world.MyState(me);
  quarn::PBUserUseItemNotify used;
  used.set_room_id(kRoom);
  used.set_uid(201);
  used.set_target(kMyUid);
  used.set_uidname("小红");
  used.set_targetname("me");
  used.set_item_id(5);
  world.Send(used);
  world.Frames(3);
  EXPECT_TRUE(Save("battle_in_progress.png"));

  me.set_state(4);
  world.MyState(me);
  world.Frames(2);
  EXPECT_TRUE(Save("battle_out.png"));

  quarn::PBRoomEndNotify end;
  end.set_room_id(kRoom);
  end.set_room_type(1);
  for (uint32_t i = 0; i < 6; ++i) {
    auto* info = end.add_info();
    info->set_uid(i == 0 ? kMyUid : 200 + i);
    info->set_name(names[i]);
    info->set_score(static_cast<int32_t>(i == 0 ? 30 : 60 - 10 * i));
  }
  world.Send(end);
  world.Advance(2.2);
  ASSERT_TRUE(world.Pump([&] {
    auto* model = world.ui->GetTop<Brisko::UIBattleResultModel>();
    return model && model->View() && model->View()->Started();
  }));
  world.Frames(2);
  EXPECT_TRUE(Save("battle_result.png"));
}

}  // namespace
