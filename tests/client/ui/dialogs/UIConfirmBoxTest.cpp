/*
 * Opens confirm boxes, mostly through ShowConfirmBox, presses their buttons or Escape, and checks
 * which actions ran and how many models stay open. The count is read straight after a close, and a
 * frame is run before the next round opens another box. Actions are lambdas that bump counters
 * local to the test, so a box must not outlive the counters it may still call.
 */
#include <gtest/gtest.h>

#include "client/common/Functions.h"
#include "client/ui/dialogs/UIConfirmBoxModel.h"
#include "client/ui/dialogs/UIConfirmBoxView.h"
#include "support/ui/ShippedScreens.h"

namespace {

using namespace BriskoTestSupport;
using Brisko::UIConfirmBoxModel;

class UIConfirmBoxTest : public ::testing::Test {
 protected:
  void SetUp() override { UseShippedAssets(world); }

  // ShowConfirmBox hands back no box here, so the new one is taken from the top of the models.
  // ASSERT needs a void function, so a failure is only recorded with EXPECT and the caller has to
  // check for null before using the result.
  UIConfirmBoxModel* Open(const std::string& text, std::function<void()> ok, std::function<void()> cancel) {
    Brisko::Functions::ShowConfirmBox(text, std::move(ok), std::move(cancel));
    auto* box = world.ui->GetTop<UIConfirmBoxModel>();
    EXPECT_NE(box, nullptr);
    EXPECT_TRUE(box && WaitForView(world, box));
    return box;
  }
  Brisko::UIConfirmBoxView* View(UIConfirmBoxModel* box) { return box->GetView<Brisko::UIConfirmBoxView>(); }
  void Tap(Engine::UI::Button* button) { world.input->Tap(button->Owner()->WorldRect().Center()); }
  // Counts every open model, not only confirm boxes; the two agree because these tests open
  // nothing else.
  size_t Boxes() const { return world.ui->Models().size(); }

  UiTestWorld world;
};

// Each button closes the box; OK and cancel first run their own action, close runs neither.
TEST_F(UIConfirmBoxTest, EveryButtonClosesTheBoxAfterItsOwnAction) {
  struct Case {
    const char* button;
    int oks, cancels;
  };
  // The counters start at zero in each round, so the BtnCancel row with 0 and 1 expects one cancel
  // and no OK from that tap alone.
  for (const Case& c : {Case{"BtnOK", 1, 0}, Case{"BtnCancel", 0, 1}, Case{"BtnClose", 0, 0}}) {
    int oks = 0, cancels = 0;
    auto* box = Open(
        "确定要退出房间吗？", [&] { ++oks; }, [&] { ++cancels; });
    ASSERT_NE(box, nullptr);
    auto* view = View(box);
    EXPECT_EQ(view->MessageText->Value, "确定要退出房间吗？");
    // The std::string makes this compare the characters; two plain char pointers would compare
    // addresses.
    Engine::UI::Button* button = c.button == std::string("BtnOK")       ? view->BtnOK
                                 : c.button == std::string("BtnCancel") ? view->BtnCancel
                                                                        : view->BtnClose;
    Tap(button);
    EXPECT_EQ(oks, c.oks) << c.button;
    EXPECT_EQ(cancels, c.cancels) << c.button;
    EXPECT_EQ(Boxes(), 0u) << c.button;
    world.Frames(1);
  }
}

// Escape is the close button: the box goes and neither answer runs; with two boxes open, the top one.
TEST_F(UIConfirmBoxTest, EscapeClosesTheTopBoxLikeItsCloseButton) {
  // Both boxes share these counters, so a sum of 0 at the end covers all four actions.
  int oks = 0, cancels = 0;
  ASSERT_NE(Open(
                "第一个", [&] { ++oks; }, [&] { ++cancels; }),
            nullptr);
  ASSERT_NE(Open(
                "第二个", [&] { ++oks; }, [&] { ++cancels; }),
            nullptr);
  world.input->KeyDown(Engine::InputSystem::Key::kEscape);
  ASSERT_EQ(Boxes(), 1u);
  EXPECT_EQ(View(world.ui->GetTop<UIConfirmBoxModel>())->MessageText->Value, "第一个");
  world.Frames(1);
  world.input->KeyDown(Engine::InputSystem::Key::kEscape);
  EXPECT_EQ(Boxes(), 0u);
  EXPECT_EQ(oks + cancels, 0);
  world.Frames(1);
  world.input->KeyDown(Engine::InputSystem::Key::kEscape);  // nothing left: nothing happens
  EXPECT_EQ(Boxes(), 0u);
}

// A box with no actions is a notice: any button only closes it.
TEST_F(UIConfirmBoxTest, ANoticeWithoutActionsOnlyCloses) {
  // Calling an empty std::function throws, so the box has to cope with a null action on both
  // buttons.
  for (const char* name : {"BtnOK", "BtnCancel"}) {
    auto* box = Open("服务器维护中，稍后重试。", nullptr, nullptr);
    ASSERT_NE(box, nullptr);
    Tap(name == std::string("BtnOK") ? View(box)->BtnOK : View(box)->BtnCancel);
    EXPECT_EQ(Boxes(), 0u) << name;
    world.Frames(1);
  }
}

// A server repeating a refusal would otherwise stack a box per answer, each with its own layout.
TEST_F(UIConfirmBoxTest, ARepeatedNoticeOpensOneBoxWhileAQuestionAlwaysOpensItsOwn) {
  // No frame runs between the calls, so a repeat has to be recognised from the boxes already open.
  for (int i = 0; i < 50; ++i) Brisko::Functions::ShowConfirmBox("发送过于频繁", nullptr, nullptr);
  EXPECT_EQ(Boxes(), 1u);
  Brisko::Functions::ShowConfirmBox("房间已满", nullptr, nullptr);
  EXPECT_EQ(Boxes(), 2u) << "another text is another notice";
  int oks = 0;
  // Same text as the open notice, but with an OK action: two notices plus two questions make four.
  for (int i = 0; i < 2; ++i) Brisko::Functions::ShowConfirmBox("发送过于频繁", [&] { ++oks; }, nullptr);
  EXPECT_EQ(Boxes(), 4u) << "a box with an action is a question: each one is asked";

  // The first notice was opened before all the others, so it is at the front.
  auto* notice = dynamic_cast<UIConfirmBoxModel*>(world.ui->Models().front().get());
  ASSERT_NE(notice, nullptr);
  notice->Close();
  world.Frames(1);
  Brisko::Functions::ShowConfirmBox("发送过于频繁", nullptr, nullptr);
  // Closing left three, and the new notice makes four again: the two open questions with the same
  // text do not hold it back.
  EXPECT_EQ(Boxes(), 4u) << "once the notice is closed, the next one opens again";
}

// The parameters go straight to Show, because the caption is a field of ConfirmParams.
TEST_F(UIConfirmBoxTest, ACancelCaptionReplacesTheLayoutsOneAndAnEmptyOneKeepsIt) {
  for (const auto& [caption, shown] : {std::pair{"跳过", "跳过"}, std::pair{"", "取消"}}) {
    Brisko::ConfirmParams params;
    params.messageText = "是否进入新手教程？";
    params.cancelText = caption;
    world.ui->Show<UIConfirmBoxModel, Brisko::ConfirmParams>(params);
    auto* box = world.ui->GetTop<UIConfirmBoxModel>();
    ASSERT_TRUE(WaitForView(world, box));
    EXPECT_EQ(View(box)->CancelText->Value, shown);
    box->Close();
    world.Frames(1);
  }
}

// OK on a question whose action opens a notice: the question goes, the notice stays.
TEST_F(UIConfirmBoxTest, AnActionThatOpensANoticeLeavesTheNoticeOnScreen) {
  auto* question = Open(
      "是否开始单人挑战？", [] { Brisko::Functions::ShowConfirmBox("体力不足"); }, nullptr);
  ASSERT_NE(question, nullptr);
  Tap(View(question)->BtnOK);
  // The notice opens on top while the question is being answered, so closing whatever is on top
  // would take away the wrong box.
  ASSERT_EQ(Boxes(), 1u);
  auto* notice = world.ui->GetTop<UIConfirmBoxModel>();
  // The question is closed by now, so its pointer is only compared, never followed.
  ASSERT_NE(notice, question);
  // Open waited for the question's view only; the notice needs its own wait before its text can be
  // read.
  ASSERT_TRUE(WaitForView(world, notice));
  EXPECT_EQ(View(notice)->MessageText->Value, "体力不足");
  ASSERT_TRUE(SaveScreenshot("confirm_box.png"));
}

}  // namespace
