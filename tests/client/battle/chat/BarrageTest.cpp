/*
 * Checks the chat lines that fly over the battle board, the pool that keeps their widgets and the
 * field that sends them. Relay and ReceiveAll feed PBUserMsgNotify messages into a
 * BattleTestWorld, and the tests then read the widgets under the barrage's frame: text, colour,
 * position and lane. Advancing the world's time hides a line and puts its widget in WidgetPool,
 * where a later line takes it again, so the order of relaying, waiting and reading matters. The
 * last two tests cover the other direction, a message typed and sent and the server's answer to
 * it.
 */
#include <gtest/gtest.h>

#include <set>
#include <tuple>

#include "client/battle/BattleTestWorld.h"
#include "client/battle/chat/BarrageClone.h"
#include "client/battle/chat/WidgetPool.h"
#include "client/ui/dialogs/UIConfirmBoxModel.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Button.h"
#include "engine/ui/HorizontalTween.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"
#include "support/net/CapturedLog.h"

namespace {

using namespace BattleTest;
using Brisko::BarrageClone;
using Brisko::WidgetPool;

class BarrageTest : public ::testing::Test {
 protected:
  // Entering the room comes first because Barrage(), and through it Frame, Lines and Lane, goes by
  // way of world.View().
  BarrageTest() { world.EnterRoom({Player(kMyUid, "me", 2), Player(7, "小红", 2)}); }

  void Relay(const std::string& line) {
    quarn::PBUserMsgNotify notify;
    notify.set_name("小红");
    notify.set_msg(line);
    world.Receive(notify);
  }
  BarrageClone* Barrage() const { return world.View()->Layout->GetComponent<BarrageClone>(); }
  Engine::Widget* Frame() const { return Barrage()->frame; }
  // The lines in flight, in the order they were laid out.
  std::vector<Engine::Widget*> Lines() const {
    // The name alone is not enough: a line hidden after its five seconds may still be a child of
    // the frame, and so may the template textGo, so only active widgets count as flying.
    std::vector<Engine::Widget*> out;
    for (const auto& child : Frame()->Children())
      if (child->Name() == "BarrageText" && child->ActiveSelf()) out.push_back(child.get());
    return out;
  }
  static std::string TextOf(const Engine::Widget* line) {
    return line->GetComponent<Engine::UI::Text>()->Value;
  }
  // The lane a line flies in, from its height.
  int Lane(const Engine::Widget* line) const {
    const BarrageClone* b = Barrage();
    // Undoes the placing of a line: lanes start half of screenHeight below the frame's middle and
    // are fixheight apart. With screenHeight 800 and fixheight 40, Y = -400 gives lane 0 and Y =
    // 360 gives 760 / 40 = 19. Rounding rather than truncating keeps a height of 2.9999 lanes in
    // lane 3.
    return static_cast<int>(
        std::lround((line->Rect.AnchoredPosition.Y + b->screenHeight * 0.5f) / b->fixheight));
  }

  BattleTestWorld world;
};

TEST_F(BarrageTest, ARelayedLineFliesFromTheRightAndIsKeptAfterFiveSeconds) {
  Relay("你好啊");
  const auto lines = Lines();
  ASSERT_EQ(lines.size(), 1u);
  Engine::Widget* line = lines[0];
  const BarrageClone* b = Barrage();
  // The frame's width spaces the lanes, its height sets the start.
  EXPECT_FLOAT_EQ(b->screenHeight, Frame()->LocalRect().W);
  EXPECT_FLOAT_EQ(b->scrrenWeight, Frame()->LocalRect().H);
  EXPECT_FLOAT_EQ(line->Rect.AnchoredPosition.X, b->scrrenWeight / 2);
  EXPECT_GT(line->WorldRect().X,
            world.View()->LayoutScrollView->WorldRect().X + world.View()->LayoutScrollView->WorldRect().W - 1)
      << "it starts beyond the right edge of the board";
  EXPECT_EQ(TextOf(line), "你好啊");

  world.Advance(2.5);
  EXPECT_LT(line->Rect.AnchoredPosition.X, b->scrrenWeight / 2 - 100) << "on its way left";
  world.Advance(2.6);
  EXPECT_FALSE(line->ActiveSelf()) << "hidden after five seconds";
  ASSERT_NE(WidgetPool::Instance(), nullptr);
  ASSERT_EQ(WidgetPool::Instance()->barrageList.size(), 1u);
  EXPECT_EQ(WidgetPool::Instance()->barrageList.back().Get(), line);

  // An empty line shows nothing.
  Relay("");
  EXPECT_TRUE(Lines().empty());
}

TEST_F(BarrageTest, TwentyLinesTakeTwentyLanesAndTheNextStartsANewCycle) {
  std::vector<quarn::PBUserMsgNotify> burst;
  for (int i = 0; i < 20; ++i) {
    quarn::PBUserMsgNotify n;
    n.set_msg("第" + std::to_string(i) + "条");
    burst.push_back(n);
  }
  world.ReceiveAll(burst);
  const auto lines = Lines();
  ASSERT_EQ(lines.size(), 20u);
  // A set drops repeats, so twenty different values with 0 lowest and 19 highest mean that each
  // lane from 0 to 19 was taken once.
  std::set<int> lanes;
  for (const Engine::Widget* line : lines) lanes.insert(Lane(line));
  EXPECT_EQ(lanes.size(), 20u);
  EXPECT_EQ(*lanes.begin(), 0);
  EXPECT_EQ(*lanes.rbegin(), 19);
  EXPECT_TRUE(Barrage()->numList.empty());

  Relay("再来");
  // The twentieth line left the list empty, and it is refilled only when another line needs a
  // lane: 20 lanes less the one drawn leaves 19.
  EXPECT_EQ(Barrage()->numList.size(), 19u) << "a new cycle of twenty, one lane taken";
}

TEST_F(BarrageTest, AFloodKeepsAScreenfulOfTheNewestLinesAndCountsTheDroppedOnesInTheLog) {
  BriskoTestSupport::CapturedLog log;
  // Fifteen screenfuls arrive at once: 300 lines less the 20 that may fly leave 280 to be dropped,
  // numbers 0 to 279.
  std::vector<quarn::PBUserMsgNotify> flood(300);
  for (size_t i = 0; i < flood.size(); ++i) flood[i].set_msg("第" + std::to_string(i) + "条");
  world.ReceiveAll(flood);
  world.Frames(1);

  std::set<std::string> shown;
  for (const Engine::Widget* line : Lines()) shown.insert(TextOf(line));
  std::set<std::string> newest;
  for (size_t i = 280; i < 300; ++i) newest.insert("第" + std::to_string(i) + "条");
  EXPECT_EQ(shown, newest) << "the twenty newest lines fly, the older ones gave way";
  size_t widgets = 0;
  // Counts hidden widgets too, and leaves out the template, so a widget made for a dropped line
  // and then hidden would show up here.
  for (const auto& child : Frame()->Children())
    if (child->Name() == "BarrageText" && child.get() != Barrage()->textGo) ++widgets;
  EXPECT_EQ(widgets, BarrageClone::kMostLines) << "one widget per line on screen, however many came";
  EXPECT_EQ(Barrage()->LinesDropped(), 280u);
  EXPECT_TRUE(log.Contains(Engine::LogLevel::kWarning, "chat lines dropped to keep at most 20 on screen"));

  world.Advance(BarrageClone::kShowSeconds + 0.1);
  EXPECT_TRUE(Lines().empty());
  EXPECT_EQ(WidgetPool::Instance()->barrageList.size(), BarrageClone::kMostLines);
}

TEST_F(BarrageTest, ALineThatTakesTheOldestOnesWidgetStillFliesItsFiveSeconds) {
  std::vector<quarn::PBUserMsgNotify> screenful(BarrageClone::kMostLines);
  for (size_t i = 0; i < screenful.size(); ++i) screenful[i].set_msg("旧" + std::to_string(i));
  world.ReceiveAll(screenful);
  // The old lines start at 0 s and end at 5 s, the new one starts at 3 s and ends at 8 s. The
  // checks below fall at 5.5 s and 8.1 s, so an expiry left over from the widget's former line
  // would hide the new one too early, at 5 s.
  world.Advance(3);
  Relay("新的一条");
  std::vector<std::string> shown;
  for (const Engine::Widget* line : Lines()) shown.push_back(TextOf(line));
  ASSERT_EQ(shown.size(), BarrageClone::kMostLines);
  EXPECT_EQ(std::count(shown.begin(), shown.end(), "旧0"), 0) << "the oldest gave way";
  EXPECT_EQ(std::count(shown.begin(), shown.end(), "新的一条"), 1);

  // The old lines' five seconds are up; the new one, on the oldest's widget, keeps its own.
  world.Advance(2.5);
  ASSERT_EQ(Lines().size(), 1u);
  EXPECT_EQ(TextOf(Lines()[0]), "新的一条");
  world.Advance(2.6);
  EXPECT_TRUE(Lines().empty());
}

TEST_F(BarrageTest, APooledLineStartsAgainFromTheRightWithItsNewTextColourAndLane) {
  Relay("第一条");
  Engine::Widget* line = Lines().at(0);
  world.Advance(5.1);
  ASSERT_FALSE(line->ActiveSelf());
  const int oldLane = Lane(line);

  // Force the lane to differ from the first line's (the colour: the next test).
  Barrage()->numList = {oldLane == 3 ? 4 : 3};
  // The list set above holds a single lane, so the draw has one outcome: lane 4 if the first line
  // flew in lane 3, else lane 3.
  Relay("第二条，换个颜色");
  ASSERT_EQ(Lines().size(), 1u);
  EXPECT_EQ(Lines()[0], line) << "the kept widget, not a new one";
  EXPECT_TRUE(WidgetPool::Instance()->barrageList.empty());
  // A finished flight leaves the widget far on the left, so the start has to be set again on
  // reuse.
  EXPECT_FLOAT_EQ(line->Rect.AnchoredPosition.X, Barrage()->initX);
  EXPECT_EQ(Lane(line), oldLane == 3 ? 4 : 3);
  EXPECT_EQ(TextOf(line), "第二条，换个颜色");
  EXPECT_TRUE(line->GetComponent<Engine::UI::HorizontalTween>()->Running());
}

TEST_F(BarrageTest, APooledLineTakesAColourByChanceEveryTime) {
  Relay("第一条");
  Engine::Widget* line = Lines().at(0);
  std::set<std::tuple<int, int, int, int>> seen;
  for (int i = 0; i < 30; ++i) {
    // Kept as its five seconds would keep it, and handed out again for the next line.
    WidgetPool::Instance()->StoreObject(line, WidgetPool::kBarrage);
    Relay("再一条");
    ASSERT_EQ(Lines().size(), 1u);
    // It has to be the same widget each time, or the colours gathered could be those of fresh
    // widgets and say nothing about reuse.
    ASSERT_EQ(Lines()[0], line);
    const Engine::Color c = line->GetComponent<Engine::UI::Text>()->Tint;
    seen.insert({c.R, c.G, c.B, c.A});
  }
  // Thirty draws of one colour would come about once in a hundred billion runs.
  EXPECT_GT(seen.size(), 1u) << "a kept line keeps the colour it had";
  for (const auto& c : seen)
    EXPECT_TRUE(c == std::make_tuple(255, 255, 255, 255) || c == std::make_tuple(0, 255, 0, 255) ||
                c == std::make_tuple(255, 0, 0, 255));
}

TEST_F(BarrageTest, ATenCharacterLineInAFrameSixHundredHighFliesFrom300To480Left) {
  // A frame of its own on the battle screen, 800 wide and 600 high.
  Engine::Widget* frame = world.View()->Owner()->CreateChild("TestFrame");
  frame->Rect.SizeDelta = {800, 600};
  Engine::Widget* text = frame->CreateChild("Line");
  text->AddComponent<Engine::UI::Text>();
  text->SetActive(false);
  auto* barrage = frame->AddComponent<BarrageClone>();
  barrage->frame = frame;
  barrage->textGo = text;
  world.Frames(1);
  barrage->SendMsg("一二三四五六七八九十");
  Engine::Widget* line = frame->Child(1);
  ASSERT_NE(line, nullptr);
  EXPECT_FLOAT_EQ(line->Rect.AnchoredPosition.X, 300);
  EXPECT_FLOAT_EQ(barrage->fixheight, 40) << "lanes are the width over twenty apart";
  world.Advance(2.5);
  // The line covers 300 + 480 = 780 units in five seconds, 156 a second. Half-way it is at -90,
  // and after 4.5 s at 300 - 702 = -402. The tolerance of one unit is about 6 ms of flight.
  EXPECT_NEAR(line->Rect.AnchoredPosition.X, (300 - 480) / 2.0f, 1.0f);
  world.Advance(2.0);
  EXPECT_NEAR(line->Rect.AnchoredPosition.X, 300 - 780 * 4.5f / 5, 1.0f) << "at a steady pace towards -480";
}

TEST_F(BarrageTest, ThePoolKeepsOnlyBarrageLinesAndThereIsOnlyOnePool) {
  WidgetPool* pool = WidgetPool::Shared();
  ASSERT_NE(pool, nullptr);
  world.Frames(1);  // started: what it keeps from now on stays kept
  Engine::Widget* w = world.View()->Owner()->CreateChild("line");
  pool->StoreObject(w, "card");
  EXPECT_TRUE(w->ActiveSelf());
  EXPECT_EQ(pool->GetObject("card"), nullptr);
  pool->StoreObject(w, "barrage");
  EXPECT_FALSE(w->ActiveSelf());
  EXPECT_EQ(pool->GetObject("Barrage"), nullptr) << "names are exact";
  EXPECT_EQ(pool->GetObject("barrage"), w);
  EXPECT_EQ(pool->GetObject("barrage"), nullptr) << "empty again";

  // A widget kept and then destroyed with its screen is not handed out, on its way out or gone; the
  // one kept before it is.
  Engine::Widget* kept = world.View()->Owner()->CreateChild("kept");
  pool->StoreObject(kept, "barrage");
  pool->StoreObject(w, "barrage");
  // No frame runs between this and the next GetObject, so w is marked for destruction but not yet
  // gone; the case of gone below runs a frame first.
  Engine::Scene::Destroy(w);
  EXPECT_EQ(pool->GetObject("barrage"), kept);
  pool->StoreObject(kept, "barrage");
  Engine::Widget* gone = world.View()->Owner()->CreateChild("gone");
  pool->StoreObject(gone, "barrage");
  Engine::Scene::Destroy(gone);
  world.Frames(1);
  EXPECT_EQ(pool->GetObject("barrage"), kept);
  EXPECT_EQ(pool->GetObject("barrage"), nullptr);

  Engine::Widget* second = world.scene->CreateRoot("AnotherPool");
  second->AddComponent<WidgetPool>();
  world.Frames(1);
  EXPECT_EQ(WidgetPool::Instance(), pool);
  EXPECT_EQ(world.scene->FindRoot("AnotherPool"), nullptr) << "a second pool destroys itself";
}

TEST_F(BarrageTest, ColoursAreWhiteGreenOrRed) {
  std::set<std::tuple<int, int, int, int>> seen;
  for (int i = 0; i < 1000; ++i) {
    const Engine::Color c = Barrage()->GetColor();
    seen.insert({c.R, c.G, c.B, c.A});
  }
  // Equality asks for both directions: no fourth colour, and each of the three drawn at least once
  // in 1000 tries.
  EXPECT_EQ(seen, (std::set<std::tuple<int, int, int, int>>{
                      {255, 255, 255, 255}, {0, 255, 0, 255}, {255, 0, 0, 255}}));
}

TEST_F(BarrageTest, ChineseTypedThroughTheImeIsSentAndTheFieldEmptied) {
  Brisko::UIBattleView* view = world.View();
  std::vector<Engine::RectF> imeAt;
  // Only calls that switch text input on are recorded, so the single entry expected below is the
  // field gaining focus.
  world.input->SetTextInputHost([&](bool active, const Engine::RectF& rect) {
    if (active) imeAt.push_back(rect);
  });
  Engine::Widget* field = view->InputMsg->Owner();
  world.Tap(field);
  ASSERT_EQ(world.input->Focused(), view->InputMsg);
  ASSERT_EQ(imeAt.size(), 1u);
  EXPECT_EQ(imeAt[0], field->WorldRect()) << "the candidate window goes to the chat field";

  world.input->TextEditing("ni hao");
  EXPECT_EQ(TextOf(field->Find("Text")), "ni hao") << "the composition shows in the field";
  EXPECT_FALSE(field->Find("Placeholder")->ActiveSelf());
  // A composition is only displayed: Value stays empty until TextInput commits text, so a
  // half-typed word is not yet part of the message.
  EXPECT_EQ(view->InputMsg->Value(), "");
  world.input->TextInput("你好");
  world.input->TextInput("，一起玩");
  EXPECT_EQ(view->InputMsg->Value(), "你好，一起玩");
  EXPECT_EQ(TextOf(field->Find("Text")), "你好，一起玩");

  world.Tap(view->BtnSendMsg->Owner());
  ASSERT_TRUE(world.WaitForRequests<quarn::PBSendMsgREQ>(1));
  EXPECT_EQ(world.Requests<quarn::PBSendMsgREQ>()[0].msg(), "你好，一起玩");
  EXPECT_EQ(view->InputMsg->Value(), "");
  EXPECT_TRUE(Lines().empty()) << "one's own line shows only when the server relays it";

  // An empty field sends nothing.
  world.Tap(view->BtnSendMsg->Owner());
  // Gives an unwanted request time to be seen; the count stays at the one already sent.
  world.Frames(3);
  EXPECT_EQ(world.Requests<quarn::PBSendMsgREQ>().size(), 1u);
}

TEST_F(BarrageTest, ARefusedLineShowsTheErrorBox) {
  quarn::PBSendMsgACK ack;
  // ret 0 is an accepted line and opens nothing, so the absence of a box is checked after a fixed
  // two frames; the box for a non-zero ret is waited for with Pump.
  ack.set_ret(0);
  world.Receive(ack);
  world.Frames(2);
  EXPECT_EQ(world.ui->GetTop<Brisko::UIConfirmBoxModel>(), nullptr);
  ack.set_ret(1013);
  world.Receive(ack);
  EXPECT_TRUE(world.Pump([&] { return world.ui->GetTop<Brisko::UIConfirmBoxModel>() != nullptr; }));
}

}  // namespace
