// Two real games against the first one's embedded server, driven through their automation ports:
// the first creates a private room with a password, the second is refused with a wrong one and
// then joins with the right one, and each sees both players.

#include <gtest/gtest.h>

#include <algorithm>

#include "support/TempDir.h"
#include "support/ui/GameProcess.h"

namespace {

using BriskoTestSupport::GameProcess;
using nlohmann::json;

bool Shows(GameProcess& game, const std::string& text) {
  for (int i = 0; i < 200; ++i) {
    const auto texts = game.VisibleTexts();
    if (std::find(texts.begin(), texts.end(), text) != texts.end()) return true;
    game.Ask({{"op", "frames"}, {"n", 5}});
  }
  return false;
}

bool HasScreen(const json& state, const std::string& screen) {
  if (!state.contains("screens")) return false;
  for (const json& s : state["screens"])
    if (s == screen) return true;
  return false;
}

TEST(PrivateRoomProcessTest, ASecondPlayerJoinsWithThePasswordAfterAWrongOneIsRefused) {
  if (!std::filesystem::exists(GameProcess::Program())) GTEST_SKIP() << "brisko is not built";
  BriskoTestSupport::TempDir dir;
  GameProcess host(dir.Path() / "host", {"--platform-account", "房主阿明"});
  ASSERT_TRUE(host.Running());
  const json hostState = host.LogIn();
  ASSERT_EQ(hostState.value("logged_in", false), true) << hostState.dump();
  const std::string server = hostState.value("server", "");
  ASSERT_FALSE(server.empty()) << hostState.dump();

  ASSERT_TRUE(host.Tap("BtnCreateRoom"));
  ASSERT_TRUE(host.Type("Passwd", "mima2024"));
  ASSERT_TRUE(host.Tap("BtnOK"));
  const json inRoom = host.WaitForState([](const json& s) { return s.value("room_id", 1) != 1; });
  const int64_t room = inRoom.value("room_id", 1);
  ASSERT_NE(room, 1) << inRoom.dump();
  EXPECT_FALSE(HasScreen(inRoom, "UICreateRoomModel"));

  GameProcess guest(dir.Path() / "guest", {"--server", server, "--platform-account", "访客小红"});
  ASSERT_TRUE(guest.Running());
  ASSERT_EQ(guest.LogIn().value("logged_in", false), true);

  ASSERT_TRUE(guest.Tap("BtnJoin"));
  ASSERT_TRUE(guest.Type("RoomId", std::to_string(room)));
  ASSERT_TRUE(guest.Type("Passwd", "wrong"));
  ASSERT_TRUE(guest.Tap("BtnOK"));
  const std::string message = guest.WaitFor("MessageText");
  ASSERT_FALSE(message.empty());
  EXPECT_EQ(guest.TextAt(message), "房间号或密码错误");
  json state = guest.State();
  EXPECT_EQ(state.value("room_id", 0), 1);
  EXPECT_TRUE(HasScreen(state, "UIJoinRoomModel")) << "the dialog stays for another try";

  ASSERT_TRUE(guest.Tap("BtnOK"));  // the notice's, topmost first
  ASSERT_TRUE(guest.Type("Passwd", "mima2024"));
  ASSERT_TRUE(guest.Tap("BtnOK"));
  state = guest.WaitForState([&](const json& s) { return s.value("room_id", 1) == room; });
  EXPECT_EQ(state.value("room_id", 1), room) << state.dump();
  EXPECT_FALSE(HasScreen(state, "UIJoinRoomModel"));

  // Both see both players on their battle screens.
  for (GameProcess* game : {&guest, &host}) {
    EXPECT_FALSE(game->WaitFor("PreparePanel").empty());
    EXPECT_TRUE(Shows(*game, "房主阿明"));
    EXPECT_TRUE(Shows(*game, "访客小红"));
  }
  EXPECT_EQ(guest.Quit(), 0);
  EXPECT_EQ(host.Quit(), 0);
}

// Alone in the queue on the manual clock: the waiting count starts with the player and rises as
// the embedded server's bots sit down, until the full room starts and the queue screen goes.
TEST(PrivateRoomProcessTest, TheQueueCountRisesAsBotsArriveUntilTheMatchStarts) {
  if (!std::filesystem::exists(GameProcess::Program())) GTEST_SKIP() << "brisko is not built";
  BriskoTestSupport::TempDir dir;
  GameProcess game(dir.Path(), {"--manual-clock", "--platform-account", "排队的人"});
  ASSERT_TRUE(game.Running());
  ASSERT_EQ(game.LogIn().value("logged_in", false), true);
  // A new player is asked about the tutorial first; skipping it joins the queue.
  ASSERT_TRUE(game.Tap("BtnStartGame"));
  const std::string skip = game.WaitFor("BtnCancel");
  ASSERT_FALSE(skip.empty());
  ASSERT_EQ(game.TextAt(skip + "/Text"), "跳过");
  ASSERT_TRUE(game.Tap("BtnCancel"));
  const std::string count = game.WaitFor("CountText");
  ASSERT_FALSE(count.empty());
  ASSERT_TRUE(Shows(game, "1/10"));
  std::vector<int> seen;
  for (int i = 0; i < 200 && !HasScreen(game.State(), "UIBattleModel"); ++i) {
    game.Ask({{"op", "advance"}, {"seconds", 0.5}});
    const std::string text = game.TextAt(count);
    const size_t slash = text.find('/');
    if (slash != std::string::npos && slash > 0) {
      const int now = std::stoi(text.substr(0, slash));
      if (seen.empty() || seen.back() != now) seen.push_back(now);
    }
  }
  EXPECT_TRUE(HasScreen(game.State(), "UIBattleModel"));
  ASSERT_GE(seen.size(), 2u);
  EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
  EXPECT_GT(seen.back(), seen.front());
  EXPECT_EQ(game.Quit(), 0);
}

}  // namespace
