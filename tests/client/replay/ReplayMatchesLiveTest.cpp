// A real queue match on the real server, played by the whole client, then watched again from the
// result screen's 回放: at a dozen moments the board, the hand and the seats' scores the replay draws
// are the ones the live client drew. And a replay sends nothing, the heartbeat included.

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "client/battle/BattleSystem.h"
#include "client/battle/UIBattleResultModel.h"
#include "client/battle/UIBattleResultView.h"
#include "client/battle/UIBattleView.h"
#include "client/common/Constant.h"
#include "client/replay/ReplaySystem.h"
#include "client/replay/UIReplayModel.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "recording/MatchRecording.h"
#include "server/core/Wire.h"
#include "support/account/LoginWorld.h"
#include "support/server/ServerHarness.h"

namespace {

using namespace BriskoTestSupport;
using BriskoServer::Testing::ServerHarness;

// What a subtree shows: every visible widget's name, place, picture and text, depth first.
void Describe(const Engine::Widget* w, int depth, std::ostringstream& out) {
  if (!w || !w->ActiveInHierarchy()) return;
  out << std::string(static_cast<size_t>(depth), ' ') << w->Name() << " @"
      << static_cast<int>(w->Rect.AnchoredPosition.X) << "," << static_cast<int>(w->Rect.AnchoredPosition.Y);
  if (auto* image = w->GetComponent<Engine::UI::Image>(); image && image->Enabled)
    out << " img=" << image->SpriteKey;
  if (auto* text = w->GetComponent<Engine::UI::Text>()) out << " text=" << text->Value;
  out << "\n";
  for (const auto& child : w->Children()) Describe(child.get(), depth + 1, out);
}

// The board, the hand and the seats as drawn now ("" without a battle screen).
std::string Drawn() {
  Brisko::BattleSystem* battle = Brisko::BattleSystem::Instance();
  Brisko::UIBattleView* view = battle ? battle->View.Get() : nullptr;
  if (!view) return "";
  std::ostringstream out;
  out << "board\n";
  Describe(view->Layout, 1, out);
  out << "hand\n";
  Describe(view->MyCardPanel, 1, out);
  out << "seats\n";
  for (const auto& slot : battle->playerItems) {
    const Engine::Widget* w = slot.Get();
    if (!w) continue;
    for (const char* part : {"Uid", "Name", "Score"})
      if (const Engine::Widget* t = w->Find(part))
        if (auto* text = t->GetComponent<Engine::UI::Text>()) out << " " << part << "=" << text->Value;
    out << "\n";
  }
  return out.str();
}

// One free card of the board that takes a tap, or nullptr.
Engine::Widget* FreeCard() {
  Brisko::BattleSystem* battle = Brisko::BattleSystem::Instance();
  std::vector<std::pair<int32_t, Engine::Widget*>> cards;
  for (const auto& [index, ref] : battle->cardItems)
    if (Engine::Widget* w = ref.Get(); w && w->ActiveInHierarchy()) cards.emplace_back(index, w);
  std::sort(cards.begin(), cards.end());
  for (const auto& [index, w] : cards) {
    const Engine::Widget* state = w->Find("State");
    auto* button = w->GetComponent<Engine::UI::Button>();
    if (button && button->OnClick.Count() > 0 && (!state || !state->ActiveInHierarchy())) return w;
  }
  return nullptr;
}

struct Moment {
  uint32_t atMs;  // since the match began, on the server's clock
  std::string drawn;
};

class ReplayMatchesLiveTest : public ::testing::Test {
 public:
  ReplayMatchesLiveTest()
      : world(LoginWorld::Options{"小明", true, "ws://127.0.0.1:" + std::to_string(server.Port()) + "/"}) {}

  void LogIn() {
    ASSERT_TRUE(world.LoginScreenReady());
    ASSERT_TRUE(world.Tap("BaseLayer/Login/LoginButton"));
    ASSERT_TRUE(world.Pump([&] { return world.account->User.Uid != 0; }));
  }
  // Runs frames until the client has taken in every frame the server has sent.
  bool Settled() {
    return world.Pump([&] { return world.socket->ReceivedFrames() >= server.GetServer().Stats().framesOut; });
  }
  // Both clocks move on together.
  void Step(double seconds) {
    server.Advance(static_cast<int64_t>(seconds * 1000), static_cast<int64_t>(seconds * 1000));
    world.Advance(seconds);
  }

  ServerHarness server;
  LoginWorld world;
};

TEST_F(ReplayMatchesLiveTest, TheReplayDrawsWhatTheLiveMatchDrewAtEachOfADozenMoments) {
  LogIn();
  Brisko::BattleSystem* battle = Brisko::BattleSystem::Instance();
  const size_t ends = world.Count<quarn::PBRoomEndNotify>();
  const size_t acks = world.Count<quarn::PBPickCardACK>();
  battle->JoinGameQueue();
  constexpr double kStep = 0.25;
  std::optional<int64_t> startMs;
  std::vector<Moment> moments;
  size_t picks = 0;
  for (int step = 0; step < 2400 && world.Count<quarn::PBRoomEndNotify>() == ends; ++step) {
    Step(kStep);
    ASSERT_TRUE(Settled());
    const bool running =
        battle->CurrentRoomState == static_cast<int32_t>(Brisko::Constant::RoomState::RoomState2);
    if (!startMs && running) startMs = server.Clock().MonotonicMs();
    if (!startMs || !running) continue;
    const int64_t since = server.Clock().MonotonicMs() - *startMs;
    // The player picks now and then (once the start countdown is over) and lets the answer arrive,
    // so what he asked for is in the picture before the next one is taken.
    if (since > 3500 && step % 8 == 0) {
      if (Engine::Widget* card = FreeCard(); card && world.Tap(card)) {
        if (world.Pump([&] { return world.Count<quarn::PBPickCardACK>() > acks + picks; },
                       std::chrono::seconds(3)))
          ++picks;
        ASSERT_TRUE(Settled());
      }
    }
    // A moment every 6 s, between the picks, when the animations of the last one are over.
    if (step % 24 == 4 && moments.size() < 12) moments.push_back({static_cast<uint32_t>(since), Drawn()});
  }
  ASSERT_EQ(world.Count<quarn::PBRoomEndNotify>(), ends + 1) << "the match ended";
  ASSERT_EQ(moments.size(), 12u);
  EXPECT_GT(picks, 2u) << "the player's own picks are in the recording too";
  EXPECT_NE(moments.front().drawn, moments.back().drawn);

  // The result screen's button asks for the list only now, fetches the match and plays it.
  world.Advance(3);
  ASSERT_TRUE(world.Pump([&] {
    auto* result = world.ui->GetTop<Brisko::UIBattleResultModel>();
    return result && result->GetView<Brisko::UIBattleResultView>();
  }));
  ASSERT_TRUE(world.Tap("CommonLayer/BattleResult/BtnReplay"));
  Brisko::ReplaySystem* replay = Brisko::ReplaySystem::Instance();
  ASSERT_TRUE(world.Pump([&] { return replay->Playing(); }));
  replay->SetPaused(true);
  const uint64_t framesIn = server.GetServer().Stats().framesIn;

  auto expectMoment = [&](const Moment& m, const char* how) {
    replay->Seek(m.atMs);
    // The battle screen builds the board over a few frames (its layout loads, its routines run).
    world.Pump([&] { return Drawn() == m.drawn; }, std::chrono::seconds(5));
    EXPECT_EQ(Drawn(), m.drawn) << how << " at " << m.atMs << " ms";
  };
  for (const Moment& m : moments) expectMoment(m, "forward");
  // Back to an early moment: the match is forgotten and replayed from the start at once.
  expectMoment(moments[2], "back");
  expectMoment(moments[9], "forward again");
  Step(12);  // heartbeats would be due twice over
  EXPECT_EQ(server.GetServer().Stats().framesIn, framesIn) << "the server heard nothing during the replay";
  EXPECT_EQ(world.ConfirmBoxes(), 0u) << "the connection watch is quiet while a replay plays";

  ASSERT_TRUE(world.Tap("TopLayer/Replay/Bar/BtnExit"));
  EXPECT_FALSE(replay->Playing());
  EXPECT_EQ(Drawn(), "") << "nothing of the replayed match lingers";
  // Leaving it, the client logs in again on its own.
  ASSERT_TRUE(world.Pump([&] { return world.socket->IsConnected() && !world.account->LoginPending(); }));
}

}  // namespace
