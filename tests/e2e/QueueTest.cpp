// The matchmaking queue on an external brisko-server: the server goes down while the player waits and
// comes back, and the re-login puts the player back in the queue, where bots fill the room and the
// match starts with the countdowns of a server that keeps the real time.

#include <gtest/gtest.h>

#include <regex>

#include "e2e/Person.h"
#include "e2e/ServerProcess.h"
#include "support/TempDir.h"

namespace {

using BriskoE2e::Person;
using BriskoE2e::ServerProcess;
using BriskoTestSupport::GameProcess;
using nlohmann::json;

TEST(QueueTest, AWaitingPlayerIsBackInTheQueueAfterARestartAndTheFullRoomStarts) {
  if (!std::filesystem::exists(GameProcess::Program())) GTEST_SKIP() << "brisko is not built";
  BriskoTestSupport::TempDir dir;
  ServerProcess server(dir.Path() / "server");
  ASSERT_TRUE(server.Running()) << server.Log();
  Person bo(dir.Path() / "bo", "小波", {"--server", server.Url()});
  ASSERT_TRUE(bo.LogIn()) << bo.LogTail();

  ASSERT_TRUE(bo.Tap("BtnStartGame"));
  // A new player is offered the tutorial first; skipping it joins the queue.
  const std::string skip = bo.Game().WaitFor("BtnCancel");
  ASSERT_FALSE(skip.empty());
  ASSERT_EQ(bo.Game().TextAt(skip + "/Text"), "跳过");
  ASSERT_TRUE(bo.TapOn("ConfirmBox", "BtnCancel"));
  ASSERT_TRUE(bo.WaitForScreen("UILoadingModel"));
  ASSERT_TRUE(bo.Sees("/10"));

  // Down before the bots have had time to fill the room (they sit down after 3 s of waiting).
  server.Kill();
  ASSERT_GE(bo.SecondsUntilNotice({"服务器维护中", "与服务器连接断开"}, 16), 0) << bo.LogTail();
  ASSERT_TRUE(server.Restart()) << server.Log();
  ASSERT_TRUE(bo.TapOn("ConfirmBox", "BtnOK"));
  const json back = bo.WaitUntil(
      [](const json& s) {
        return s.value("connected", false) && s["screens"] == json{"UIMainModel", "UILoadingModel"};
      },
      20);
  ASSERT_EQ(back["screens"], (json{"UIMainModel", "UILoadingModel"})) << "back in the queue" << bo.LogTail();

  // Bots sit down one after another until the room of ten is full and the match starts.
  ASSERT_TRUE(bo.WaitForScreen("UIBattleModel", 60)) << bo.State().dump() << bo.LogTail();
  EXPECT_TRUE(bo.WaitUntilGone("UILoadingModel", 10)) << "the match start closes the queue screen";
  EXPECT_EQ(bo.State().value("now_power", 0), 4) << "only the room that formed costs vigor";
  for (int i = 0; i < 20 && bo.LookAtTable().CardsOnBoard == 0; ++i) bo.Advance(0.25);
  const BriskoE2e::TableView start = bo.LookAtTable();
  EXPECT_EQ(start.Players.size(), 10u) << "the player and nine bots";
  EXPECT_GT(start.CardsOnBoard, 100u);

  for (int i = 0; i < 10; ++i) bo.TakeTurn(bo.LookAtTable(), 0.5);
  // The pick countdown reads the server's time against the client's clock, which started at the real
  // time; a pick restarts the countdown's 15 s.
  bo.CatchUpWithRealTime();
  bo.Game().Ask({{"op", "frames"}, {"n", 2}});
  EXPECT_TRUE(std::regex_match(bo.TextOf("Countdown"), std::regex("00:(0[0-9]|1[0-6])")))
      << bo.TextOf("Countdown");
  EXPECT_EQ(bo.Quit(), 0);
}

}  // namespace
