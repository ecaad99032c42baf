/*
 * Checks the cows that run over the battle board and get in the way of its cards. UpdateStatus
 * brings the list to the asked count in a given frame and sets the end time, size and speed of the
 * listed cows; a cow then moves frame by frame, turns at the edges and ends once the clock is past
 * its end time. CowCrash is one shared instance, so the fixture clears it around each test. Most
 * tests call it directly, while one goes through the player's own state as the server sends it.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "client/battle/BattleTestWorld.h"
#include "client/battle/cows/CowCrash.h"
#include "engine/ui/Image.h"
#include "support/ui/LogLines.h"

namespace {

using namespace BattleTest;
using Brisko::CowCrash;

class CowCrashTest : public ::testing::Test {
 protected:
  CowCrashTest() {
    world.EnterRoom({Player(kMyUid, "me", 2)});
    board = world.View()->LayoutScrollView;
    // The instance outlives a single test, so anything left from earlier use is cleared before it
    // is set up again.
    cows.Dispose();
    cows.Init();
  }
  // This body runs before the members are destroyed, so the world that holds the cow widgets still
  // exists while the cows are taken down.
  ~CowCrashTest() override { cows.Dispose(); }

  // The cow widgets in a frame that are not on their way out.
  static std::vector<Engine::Widget*> CowsIn(const Engine::Widget* frame) {
    std::vector<Engine::Widget*> out;
    // A destroyed widget can stay among the children until a frame has run. Leaving out the marked
    // ones lets tests count right after a call.
    for (const auto& child : frame->Children())
      if (child->Name() == "cow" && !child->PendingDestroy()) out.push_back(child.get());
    return out;
  }
  bool Visible(const CowCrash::Cow* cow) const { return cow->image && cow->image->Enabled; }
  int64_t Later(int seconds) const { return world.Now() + seconds; }

  BattleTestWorld world;
  CowCrash& cows = CowCrash::Instance();
  Engine::Widget* board = nullptr;
};

TEST_F(CowCrashTest, MatchesTheCountAndRefreshesEndTimes) {
  cows.UpdateStatus(board, 3, Later(10), 0.2f, 1.0f);
  ASSERT_EQ(cows.cows.size(), 3u);
  EXPECT_EQ(CowsIn(board).size(), 3u);
  const std::vector<CowCrash::Cow*> first = cows.cows;

  cows.UpdateStatus(board, 3, Later(20), 0.2f, 1.0f);
  EXPECT_EQ(cows.cows, first) << "the same three, none made";
  EXPECT_EQ(CowsIn(board).size(), 3u);
  for (const CowCrash::Cow* cow : cows.cows) EXPECT_EQ(cow->timeStamp, Later(20));

  // Each cow is a square a fifth of the board's shorter side.
  world.Advance(1.0 / 60);
  const Engine::RectF frame = board->WorldRect();
  const Engine::RectF cow = first[0]->Owner()->WorldRect();
  // The ratio applies to the shorter side: on a board of 1000 by 600, 0.2 gives a cow of 120 by
  // 120.
  EXPECT_NEAR(cow.W, std::min(frame.W, frame.H) * 0.2f, 0.5f);
  EXPECT_NEAR(cow.H, cow.W, 0.01f);

  // Size and speed follow the latest call too.
  cows.UpdateStatus(board, 3, Later(20), 0.3f, 2.0f);
  for (const CowCrash::Cow* c : cows.cows) {
    EXPECT_FLOAT_EQ(c->sizeRaito, 0.3f);
    EXPECT_FLOAT_EQ(c->speedRaito, 2.0f);
  }
}

// A count no item makes (a faulty notice) runs the most cows a board can hold instead of freezing the
// game making a widget for each.
TEST_F(CowCrashTest, ACountFarPastAnyBoardRunsABoundedHerd) {
  BriskoTestSupport::LogLines log;
  // The request is cut to 64 and logged. The later call for 12 shows that the limit leaves nothing
  // behind.
  cows.UpdateStatus(board, 2'000'000'000, Later(10), 0.2f, 1.0f);
  EXPECT_EQ(cows.cows.size(), 64u);
  EXPECT_EQ(CowsIn(board).size(), 64u);
  EXPECT_TRUE(log.Contains("[Cows] 2000000000 cows asked for; running 64"));
  cows.UpdateStatus(board, 12, Later(10), 0.2f, 1.0f);
  EXPECT_EQ(cows.cows.size(), 12u) << "a sound count afterwards is kept exactly";
}

TEST_F(CowCrashTest, ACowRunsThroughItsEndSecondAndEndsInTheFirstFrameAfterIt) {
  world.AlignToSecond();
  const int64_t end = Later(2);
  cows.UpdateStatus(board, 1, end, 0.2f, 1.0f);
  // A weak reference turns false once the widget is gone, so it can still be tested after the cow
  // has ended.
  const Engine::WeakWidget cow(cows.cows.at(0)->Owner());
  while (world.Now() < end) world.Advance(1.0 / 60);
  // Half a second on, Now() still equals end. A cow ends when the clock is greater than its end
  // time, not when it is equal, so an end at now + 2 gives it almost three seconds.
  world.Advance(0.5);
  ASSERT_TRUE(cow);
  EXPECT_FALSE(cow->PendingDestroy()) << "its end second is not past yet";
  EXPECT_EQ(cows.cows.size(), 1u);
  while (world.Now() <= end) world.Advance(1.0 / 60);
  world.Frames(1);
  EXPECT_FALSE(cow);
  EXPECT_TRUE(cows.cows.empty());
}

TEST_F(CowCrashTest, FewerCowsTakeTheFirstOutOfTheListAndTheyRunToTheirOwnEnd) {
  cows.UpdateStatus(board, 3, Later(3), 0.2f, 1.0f);
  // Copied, because the next call takes cows out of the list while the test still has to follow
  // them.
  const std::vector<CowCrash::Cow*> first = cows.cows;
  const Engine::WeakWidget out0(first[0]->Owner()), out1(first[1]->Owner());

  cows.UpdateStatus(board, 1, Later(8), 0.2f, 1.0f);
  ASSERT_EQ(cows.cows.size(), 1u);
  EXPECT_EQ(cows.cows[0], first[2]) << "taken out from the front";
  EXPECT_EQ(first[0]->timeStamp, Later(3)) << "a cow taken out keeps its own end time";
  // At 2.0 and 2.5 seconds the cows taken out are still short of their end at 3. The later steps
  // reach 4.5, past that end, and then 10, past the remaining cow's end at 8.
  world.Advance(2.0);
  ASSERT_TRUE(out0 && out1) << "taken out, not destroyed";
  EXPECT_FALSE(out0->PendingDestroy());
  const Engine::Vec2 before = out0->Rect.AnchoredPosition;
  world.Advance(0.5);
  EXPECT_NE(out0->Rect.AnchoredPosition, before) << "still running";

  // Once their end time has passed they end themselves; the listed one runs on.
  world.Advance(2.0);
  EXPECT_FALSE(out0);
  EXPECT_FALSE(out1);
  ASSERT_EQ(cows.cows.size(), 1u);
  EXPECT_EQ(CowsIn(board).size(), 1u);
  world.Advance(5.5);
  EXPECT_TRUE(cows.cows.empty()) << "the last one ends at its own time and leaves the list";
  EXPECT_TRUE(CowsIn(board).empty());
}

TEST_F(CowCrashTest, AnotherFrameDestroysTheListedCowsBeforeMakingNewOnes) {
  cows.UpdateStatus(board, 2, Later(10), 0.2f, 1.0f);
  Engine::Widget* other = world.View()->Layout;
  // Cows are not moved between frames: the two on the board are destroyed and two new ones are
  // made under the new parent.
  cows.UpdateStatus(other, 2, Later(10), 0.2f, 1.0f);
  EXPECT_TRUE(CowsIn(board).empty());
  EXPECT_EQ(CowsIn(other).size(), 2u);
  EXPECT_EQ(cows.cows.size(), 2u);
  for (const CowCrash::Cow* cow : cows.cows) EXPECT_EQ(cow->Owner()->Parent(), other);
}

TEST_F(CowCrashTest, ACowMadeBeforeThePictureArrivesShowsWhenItDoes) {
  // Set up afresh so that the picture has yet to arrive when the cow is made. The cow is listed
  // but unseen until then, and Pump runs the world until it shows.
  cows.Dispose();
  cows.Init();
  cows.UpdateStatus(board, 1, Later(10), 0.2f, 1.0f);
  CowCrash::Cow* cow = cows.cows.at(0);
  EXPECT_FALSE(Visible(cow));
  ASSERT_TRUE(world.Pump([&] { return Visible(cow); }));
  EXPECT_NE(cow->image->SpriteRef, nullptr);
  // It runs: the picture changes as its legs go.
  const auto frame = cow->image->SpriteRef;
  world.Advance(0.25);
  EXPECT_NE(cow->image->SpriteRef, frame);
}

TEST_F(CowCrashTest, TouchingTheRightEdgeReversesOnlyTheHorizontalDirection) {
  cows.UpdateStatus(board, 1, Later(10), 0.2f, 1.0f);
  CowCrash::Cow* cow = cows.cows.at(0);
  world.Advance(1.0 / 60);
  Engine::Widget* w = cow->Owner();
  // The cow's right edge on the board's right edge, running right and down.
  const float room = (board->WorldRect().W - w->WorldRect().W) / 2;
  w->Rect.AnchoredPosition = {room - 1, 0};
  cow->currentDir = {0.6f, 0.8f};
  world.Advance(1.0 / 60);
  EXPECT_FLOAT_EQ(cow->currentDir.X, -0.6f);
  EXPECT_FLOAT_EQ(cow->currentDir.Y, 0.8f);
  EXPECT_EQ(w->Rect.AnchoredPosition, (Engine::Vec2{room - 1, 0})) << "this frame's move is undone";
  EXPECT_FALSE(w->Rect.FlipX) << "running left again, it faces left";
  world.Advance(1.0 / 60);
  EXPECT_LT(w->Rect.AnchoredPosition.X, room - 1);
}

// At a corner both edges are crossed at once: the first of left, bottom, right, top decides alone.
TEST_F(CowCrashTest, AtACornerTheFirstEdgeOfLeftBottomRightTopDecides) {
  struct Case {
    const char* corner;
    float x, y;  // -1 or 1: which side of the board, y downwards
    Engine::Vec2 dir, after;
  };
  // At bottom right, for example, Y turns from 0.8 to -0.8 while X keeps 0.6, although the right
  // edge is crossed as well.
  const Case cases[] = {
      {"bottom right: bottom before right", 1, 1, {0.6f, 0.8f}, {0.6f, -0.8f}},
      {"top right: right before top", 1, -1, {0.6f, -0.8f}, {-0.6f, -0.8f}},
      {"top left: left before top", -1, -1, {-0.6f, -0.8f}, {0.6f, -0.8f}},
      {"bottom left: left before bottom", -1, 1, {-0.6f, 0.8f}, {0.6f, 0.8f}},
  };
  cows.UpdateStatus(board, 1, Later(10), 0.2f, 1.0f);
  CowCrash::Cow* cow = cows.cows.at(0);
  world.Advance(1.0 / 60);
  Engine::Widget* w = cow->Owner();
  const float roomX = (board->WorldRect().W - w->WorldRect().W) / 2;
  const float roomY = (board->WorldRect().H - w->WorldRect().H) / 2;
  for (const Case& c : cases) {
    const Engine::Vec2 at{c.x * (roomX - 1), c.y * (roomY - 1)};
    // One cow serves all four cases, so its position and direction are both set anew for each.
    w->Rect.AnchoredPosition = at;
    cow->currentDir = c.dir;
    world.Advance(1.0 / 60);
    EXPECT_FLOAT_EQ(cow->currentDir.X, c.after.X) << c.corner;
    EXPECT_FLOAT_EQ(cow->currentDir.Y, c.after.Y) << c.corner;
    EXPECT_EQ(w->Rect.AnchoredPosition, at) << c.corner << ": this frame's move is undone";
  }
}

TEST_F(CowCrashTest, CowsStayOnTheBoardWhileTheyRun) {
  cows.UpdateStatus(board, 4, Later(30), 0.2f, 1.0f);
  const Engine::RectF frame = board->WorldRect();
  int outside = 0;
  // 600 frames are ten seconds, well short of the end at 30, so all four cows must still be
  // listed. The one unit allowed on each side is for rounding.
  for (int i = 0; i < 600; ++i) {
    world.Advance(1.0 / 60);
    for (const CowCrash::Cow* cow : cows.cows) {
      const Engine::RectF r = cow->Owner()->WorldRect();
      if (r.X < frame.X - 1 || r.Y < frame.Y - 1 || r.X + r.W > frame.X + frame.W + 1 ||
          r.Y + r.H > frame.Y + frame.H + 1)
        ++outside;
    }
  }
  EXPECT_EQ(outside, 0);
  EXPECT_EQ(cows.cows.size(), 4u);
}

TEST_F(CowCrashTest, OwnStateWithoutCowsDestroysThemAllAtOnce) {
  world.StartMatch(FourCorners(0, 0, 1001, 1, 0), 0);
  quarn::PBPlayerInfo me = Player(kMyUid, "me", 2);
  auto* buff = me.add_buffs();
  buff->set_id(6);
  // For this buff, effect is the number of cows and value is their end time in seconds.
  buff->set_effect(3);
  buff->set_value(static_cast<int32_t>(Later(30)));
  world.MyState(me);
  EXPECT_EQ(CowsIn(board).size(), 3u) << "the cows run over the board's scrolling area";
  const auto listed = cows.cows;
  world.MyState(me);
  EXPECT_EQ(cows.cows, listed) << "the same effect again makes no new cows";
  // A state without the buff clears the cows at once, unlike a lower count, which lets the cows
  // taken out run to their own end.
  world.MyState(Player(kMyUid, "me", 2));
  EXPECT_TRUE(cows.cows.empty());
  EXPECT_TRUE(CowsIn(board).empty()) << "well before their end time";
}

TEST_F(CowCrashTest, ACowCatchesTapsOnTheCardsBeneathIt) {
  world.StartMatch(FourCorners(0, 0, 1001, 1, 0), 0);
  // A speed ratio of 0 keeps the cow where the test puts it; a running one could leave the card
  // before the tap.
  cows.UpdateStatus(board, 1, Later(30), 0.2f, 0.0f);
  world.Advance(1.0 / 60);
  Engine::Widget* card = world.Card(1);
  Engine::Widget* cow = cows.cows.at(0)->Owner();
  // Over the card, standing still.
  const Engine::Vec2 cardCentre = card->WorldRect().Center();
  const Engine::Vec2 cowCentre = cow->WorldRect().Center();
  cow->Rect.AnchoredPosition.X += cardCentre.X - cowCentre.X;
  cow->Rect.AnchoredPosition.Y += cardCentre.Y - cowCentre.Y;
  world.Frames(1);
  world.Tap(card);
  world.Frames(3);
  EXPECT_TRUE(world.Requests<quarn::PBPickCardREQ>().empty());

  // With the cow gone the same tap reaches the card, which shows that the cow was what stopped it.
  cows.ForceClear();
  world.Frames(1);
  world.Tap(card);
  EXPECT_TRUE(world.WaitForRequests<quarn::PBPickCardREQ>(1));
}

}  // namespace
