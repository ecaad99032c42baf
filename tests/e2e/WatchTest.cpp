// A friend watches a private room on an external brisko-server: two real clients play a round in a
// room with a password, and a third, real client comes in mid-match with 观战 from the join dialog. It
// sees the pile and the seats as the players do, no hand and no items of its own, cannot take a card,
// sees the result, stays for the next round and leaves to the menu.

#include <gtest/gtest.h>

#include <algorithm>

#include "e2e/Person.h"
#include "e2e/ServerProcess.h"
#include "support/TempDir.h"

namespace {

using BriskoE2e::Person;
using BriskoE2e::ServerProcess;
using BriskoE2e::TableView;
using BriskoTestSupport::GameProcess;
using nlohmann::json;

std::vector<std::string> FreeKinds(const TableView& table) {
  std::vector<std::string> kinds;
  for (const auto& card : table.FreeCards) kinds.push_back(card.Kind);
  std::sort(kinds.begin(), kinds.end());
  return kinds;
}

// Nobody picks meanwhile, so both screens come to show the same pile once the last update reached
// both; true when they do within a few seconds of game time.
bool SamePile(Person& watcher, Person& player, std::string* story) {
  for (int look = 0; look < 40; ++look) {
    const TableView seen = watcher.LookAtTable();
    const TableView played = player.LookAtTable();
    if (seen.CardsOnBoard == played.CardsOnBoard && FreeKinds(seen) == FreeKinds(played) && seen.CardsOnBoard > 0)
      return true;
    *story = "watcher sees " + std::to_string(seen.CardsOnBoard) + " cards (" +
             std::to_string(seen.FreeCards.size()) + " free), " + player.Name() + " " +
             std::to_string(played.CardsOnBoard) + " (" + std::to_string(played.FreeCards.size()) + " free)";
    watcher.Advance(0.1);
    player.Advance(0.1);
  }
  return false;
}

// Whether any widget of this name is on screen.
bool Shows(Person& person, const std::string& name) {
  return !person.Game().Ask({{"op", "find"}, {"name", name}}).value("paths", json::array()).empty();
}

// A few picks by each player in turn; false when the battle screen went away.
bool PlayTurns(Person& a, Person& b, int turns) {
  for (int turn = 0; turn < turns; ++turn) {
    for (Person* person : {&a, &b}) {
      const TableView table = person->LookAtTable();
      if (!table.InBattle) return false;
      if (!table.ResultShown) person->TakeTurn(table, 0.05);
    }
  }
  return true;
}

TEST(WatchTest, AFriendWatchesAPrivateRoomMidMatchWithoutAHandAndLeavesToTheMenu) {
  if (!std::filesystem::exists(GameProcess::Program())) GTEST_SKIP() << "brisko is not built";
  BriskoTestSupport::TempDir dir;
  ServerProcess server(dir.Path() / "server");
  ASSERT_TRUE(server.Running()) << server.Log();
  Person host(dir.Path() / "host", "房主阿明", {"--server", server.Url()});
  Person guest(dir.Path() / "guest", "访客小红", {"--server", server.Url()});
  Person fan(dir.Path() / "fan", "观众小李", {"--server", server.Url()});
  ASSERT_TRUE(host.LogIn()) << host.LogTail();
  ASSERT_TRUE(guest.LogIn()) << guest.LogTail();
  ASSERT_TRUE(fan.LogIn()) << fan.LogTail();

  ASSERT_TRUE(host.Tap("BtnCreateRoom"));
  ASSERT_TRUE(host.Type("Passwd", "mima2024"));
  ASSERT_TRUE(host.TapOn("CreateRoom", "BtnOK"));
  const json hosted = host.WaitUntil([](const json& s) { return s.value("room_id", 1) != 1; }, 10);
  const int64_t room = hosted.value("room_id", 1);
  ASSERT_NE(room, 1) << hosted.dump() << host.LogTail();
  ASSERT_TRUE(guest.Tap("BtnJoin"));
  ASSERT_TRUE(guest.Type("RoomId", std::to_string(room)));
  ASSERT_TRUE(guest.Type("Passwd", "mima2024"));
  ASSERT_TRUE(guest.TapOn("JoinRoom", "BtnOK"));
  ASSERT_TRUE(guest.WaitForScreen("UIBattleModel")) << guest.LogTail();
  ASSERT_TRUE(host.TapOn("Battle", "BtnPrepare"));
  ASSERT_TRUE(guest.TapOn("Battle", "BtnPrepare"));
  bool dealt = false;
  for (int i = 0; i < 80 && !dealt; ++i) {
    dealt = host.LookAtTable().CardsOnBoard > 0 && guest.LookAtTable().CardsOnBoard > 0;
    if (!dealt) {
      host.Advance(0.25);
      guest.Advance(0.25);
    }
  }
  ASSERT_TRUE(dealt) << host.LogTail();
  // The start countdown, then a few picks each before the friend comes.
  host.Advance(3.2);
  guest.Advance(0.1);
  ASSERT_TRUE(PlayTurns(host, guest, 6));

  // A wrong password is answered as a join's would be; the right one lets the friend watch.
  ASSERT_TRUE(fan.Tap("BtnJoin"));
  ASSERT_TRUE(fan.Type("RoomId", std::to_string(room)));
  ASSERT_TRUE(fan.Type("Passwd", "mima2025"));
  ASSERT_TRUE(fan.TapOn("JoinRoom", "BtnWatch"));
  EXPECT_TRUE(fan.Sees("房间号或密码错误")) << fan.LogTail();
  ASSERT_TRUE(fan.TapOn("ConfirmBox", "BtnOK"));
  ASSERT_TRUE(fan.Type("Passwd", "mima2024"));
  ASSERT_TRUE(fan.TapOn("JoinRoom", "BtnWatch"));
  ASSERT_TRUE(fan.WaitForScreen("UIBattleModel")) << fan.LogTail();
  EXPECT_TRUE(fan.Sees("观战中"));
  EXPECT_EQ(fan.State().value("room_id", 1), room);

  std::string story;
  ASSERT_TRUE(SamePile(fan, host, &story)) << story << fan.LogTail();
  TableView seen = fan.LookAtTable();
  EXPECT_TRUE(seen.Hand.empty()) << "no hand row";
  EXPECT_EQ(seen.Limit, 0) << "no limit shown";
  EXPECT_TRUE(std::find(seen.Players.begin(), seen.Players.end(), "房主阿明") != seen.Players.end());
  EXPECT_TRUE(std::find(seen.Players.begin(), seen.Players.end(), "访客小红") != seen.Players.end());
  EXPECT_TRUE(std::find(seen.Players.begin(), seen.Players.end(), "观众小李") == seen.Players.end())
      << "a watcher takes no seat";
  for (const char* part : {"UserCards", "Item1", "InputMsg", "BtnSendMsg", "BtnPrepare"})
    EXPECT_FALSE(Shows(fan, part)) << part;
  EXPECT_TRUE(Shows(fan, "BtnExit"));

  // A tap on a free card takes nothing: both screens keep the pile as it was.
  ASSERT_FALSE(seen.FreeCards.empty());
  fan.Game().Ask({{"op", "click"}, {"path", seen.FreeCards.front().Path}});
  fan.Advance(0.5);
  EXPECT_TRUE(SamePile(fan, host, &story)) << story;
  EXPECT_EQ(fan.LookAtTable().CardsOnBoard, seen.CardsOnBoard) << "the watcher's tap took no card";

  // The pile follows the players' picks.
  for (int moment = 0; moment < 3; ++moment) {
    ASSERT_TRUE(PlayTurns(host, guest, 4));
    if (host.LookAtTable().ResultShown) break;
    EXPECT_TRUE(SamePile(fan, host, &story)) << "moment " << moment << ": " << story;
    if (moment == 2) {
      fan.Advance(2.2);  // the welcome toast of the login has gone
      EXPECT_TRUE(fan.Screenshot(BriskoE2e::ScreenshotPath(dir.Path(), "watched_match")));
    }
  }

  // The players play the round out; the watcher sees its result and stays for the next round.
  bool resultShown = false;
  for (int turn = 0; turn < 3000 && !resultShown; ++turn) {
    ASSERT_TRUE(PlayTurns(host, guest, 1)) << host.LogTail();
    // The watcher's own clock keeps up, so its heartbeat keeps its connection and its result comes.
    fan.CatchUpWithRealTime();
    resultShown = fan.LookAtTable().ResultShown;
  }
  ASSERT_TRUE(resultShown) << fan.LogTail();
  EXPECT_TRUE(fan.Sees("房主阿明") && fan.Sees("访客小红")) << "both are ranked";
  ASSERT_TRUE(fan.CloseResult());
  EXPECT_TRUE(fan.OnScreen("UIBattleModel"));
  EXPECT_TRUE(fan.Sees("观战中"));
  EXPECT_FALSE(Shows(fan, "BtnPrepare")) << "no prepare button for a watcher";

  ASSERT_TRUE(fan.TapOn("Battle", "BtnExit"));
  const json left = fan.WaitUntil([](const json& s) { return s.value("room_id", 0) == 1; }, 10);
  EXPECT_EQ(left["screens"], (json{"UIMainModel"})) << left.dump();
  EXPECT_EQ(fan.Quit(), 0);
  EXPECT_EQ(guest.Quit(), 0);
  EXPECT_EQ(host.Quit(), 0);
}

}  // namespace
