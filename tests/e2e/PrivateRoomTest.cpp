// Two real clients on an external brisko-server, as two friends on two machines would play: one creates
// a private room with a password, the other joins it with the number and the password, and they play
// two rounds in it, staying in the room between them, and what one types reaches the other.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>

#include "e2e/Person.h"
#include "e2e/ServerProcess.h"
#include "support/TempDir.h"

namespace {

using BriskoE2e::Person;
using BriskoE2e::ServerProcess;
using BriskoTestSupport::GameProcess;
using nlohmann::json;

// The sum of the numbers in the visible widgets of this name on screen.
int SumOfTexts(Person& person, const std::string& name) {
  int sum = 0;
  std::function<void(const json&)> walk = [&](const json& node) {
    if (!node.value("visible", false)) return;
    if (node.value("name", "") == name) sum += std::atoi(node.value("text", "0").c_str());
    for (const json& child : node.value("children", json::array())) walk(child);
  };
  walk(person.Game().Ask({{"op", "tree"}}).value("tree", json::object()));
  return sum;
}

bool Seated(const BriskoE2e::TableView& table, const std::string& name) {
  return std::find(table.Players.begin(), table.Players.end(), name) != table.Players.end();
}

// Both play the running round until each sees its result. The server runs on its own clock, so the
// clients' clocks only need to move for their own timers: a short step between looks is enough.
bool PlayTogether(Person& a, Person& b, std::string* story) {
  bool doneA = false, doneB = false;
  for (int turn = 0; turn < 2000 && !(doneA && doneB); ++turn) {
    for (auto [person, done] : {std::pair{&a, &doneA}, std::pair{&b, &doneB}}) {
      if (*done) continue;
      const BriskoE2e::TableView table = person->LookAtTable();
      if (table.ResultShown) {
        *done = true;
        continue;
      }
      if (!table.InBattle) {
        *story = person->Name() + " lost the battle screen without a result";
        return false;
      }
      person->TakeTurn(table, 0.05);
    }
  }
  if (!(doneA && doneB)) *story = "no result for both after 2000 turns";
  return doneA && doneB;
}

TEST(PrivateRoomTest, AHostAndAGuestPlayTwoRoundsInARoomWithAPassword) {
  if (!std::filesystem::exists(GameProcess::Program())) GTEST_SKIP() << "brisko is not built";
  BriskoTestSupport::TempDir dir;
  ServerProcess server(dir.Path() / "server");
  ASSERT_TRUE(server.Running()) << server.Log();
  Person host(dir.Path() / "host", "房主阿明", {"--server", server.Url()});
  Person guest(dir.Path() / "guest", "访客小红", {"--server", server.Url()});
  ASSERT_TRUE(host.LogIn()) << host.LogTail();
  ASSERT_TRUE(guest.LogIn()) << guest.LogTail();

  ASSERT_TRUE(host.Tap("BtnCreateRoom"));
  ASSERT_TRUE(host.Type("Passwd", "mima2024"));
  ASSERT_TRUE(host.TapOn("CreateRoom", "BtnOK"));
  const json hosted = host.WaitUntil([](const json& s) { return s.value("room_id", 1) != 1; }, 10);
  const int64_t room = hosted.value("room_id", 1);
  ASSERT_NE(room, 1) << hosted.dump() << host.LogTail();
  ASSERT_TRUE(host.Sees(std::to_string(room))) << "the room number is shown to pass on";

  ASSERT_TRUE(guest.Tap("BtnJoin"));
  ASSERT_TRUE(guest.Type("RoomId", std::to_string(room)));
  ASSERT_TRUE(guest.Type("Passwd", "mima2024"));
  ASSERT_TRUE(guest.TapOn("JoinRoom", "BtnOK"));
  const json joined = guest.WaitUntil([&](const json& s) { return s.value("room_id", 1) == room; }, 10);
  ASSERT_EQ(joined.value("room_id", 1), room) << joined.dump() << guest.LogTail();

  // A line typed by one flies across the other's board.
  ASSERT_TRUE(guest.WaitForScreen("UIBattleModel"));
  ASSERT_TRUE(host.Type("InputMsg", "今晚八点再来一局"));
  ASSERT_TRUE(host.TapOn("Battle", "BtnSendMsg"));
  EXPECT_TRUE(guest.Sees("今晚八点再来一局")) << guest.LogTail();
  EXPECT_TRUE(host.Sees("今晚八点再来一局")) << "and the sender's own";

  for (int round = 1; round <= 2; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    for (Person* person : {&host, &guest}) {
      ASSERT_TRUE(person->WaitForScreen("UIBattleModel"));
      ASSERT_TRUE(person->Sees("等待开局")) << "the prepare panel waits for everyone";
      const BriskoE2e::TableView table = person->LookAtTable();
      EXPECT_TRUE(Seated(table, "房主阿明") && Seated(table, "访客小红")) << person->Name();
      EXPECT_EQ(table.CardsOnBoard, 0u);
    }
    ASSERT_TRUE(host.TapOn("Battle", "BtnPrepare"));
    ASSERT_TRUE(guest.TapOn("Battle", "BtnPrepare"));
    // The round starts once both are ready: the pile is dealt on both screens.
    for (Person* person : {&host, &guest}) {
      bool dealt = false;
      for (int i = 0; i < 80 && !dealt; ++i) {
        dealt = person->LookAtTable().CardsOnBoard > 0;
        if (!dealt) person->Advance(0.25);
      }
      ASSERT_TRUE(dealt) << person->Name() << person->LogTail();
    }
    std::string story;
    ASSERT_TRUE(PlayTogether(host, guest, &story)) << story << host.LogTail() << guest.LogTail();
    for (Person* person : {&host, &guest}) {
      EXPECT_TRUE(person->Sees("房主阿明") && person->Sees("访客小红")) << "both are ranked";
      const int ranked = SumOfTexts(*person, "Score");
      ASSERT_TRUE(person->CloseResult());
      // Between rounds the seats go on showing the points of the round just played.
      EXPECT_EQ(SumOfTexts(*person, "CardCount"), ranked) << person->Name();
      if (round == 1 && person == &host) {
        EXPECT_TRUE(host.Screenshot(BriskoE2e::ScreenshotPath(dir.Path(), "private_room_between_rounds")));
      }
      // A private room keeps its players for the next round.
      const json state = person->State();
      EXPECT_EQ(state.value("room_id", 1), room) << state.dump();
      EXPECT_TRUE(person->OnScreen("UIBattleModel"));
    }
  }

  ASSERT_TRUE(host.TapOn("Battle", "BtnExit"));
  const json left = host.WaitUntil([](const json& s) { return s.value("room_id", 0) == 1; }, 10);
  EXPECT_EQ(left["screens"], (json{"UIMainModel"})) << left.dump();
  EXPECT_EQ(guest.Quit(), 0);
  EXPECT_EQ(host.Quit(), 0);
}

}  // namespace
