/*
 * Exercises the screen system inside a test world with scripted layouts, input and frames. Showing
 * a screen creates its model at once, while its view is attached in a later frame once the layout
 * has loaded; closing changes the model's state at once, and the widgets are gone after the next
 * frame. The tests therefore alternate calls with Frames() and look at model state, widget order,
 * the mask and layout releases on either side of that gap. Layout loads can be held back to force
 * late arrivals and closes in mid-load.
 */
#include <gtest/gtest.h>

#include "client/ui/framework/UISystem.h"
#include "client/ui/framework/UIView.h"
#include "support/ui/LogLines.h"
#include "support/ui/TestScreens.h"
#include "support/ui/UiTestWorld.h"

namespace {

using namespace Velmora::Core::UI;
using namespace BriskoTestSupport;

// Each test gets a fresh world, but the close order and the wiring count are static members of the
// test screens, so SetUp resets them to keep one test from leaking into the next.
class UISystemTest : public ::testing::Test {
 protected:
  void SetUp() override {
    UITestDialogModel::CloseOrder.clear();
    UITestView::WireOkTimes = 1;
  }
  Engine::Widget* Mask() const { return world.ui->Root()->Mask; }

  UiTestWorld world;
};

// Between Show and the next frames the model already counts as topmost, although it is still
// loading and has no view.
TEST_F(UISystemTest, ShowIsTopmostAtOnceAndGetsItsViewInALaterFrame) {
  auto* model = world.ui->Show<UITestDialogModel>();
  EXPECT_EQ(world.ui->GetTop<UITestDialogModel>(), model);
  EXPECT_EQ(model->State, UIState::kResLoading);
  EXPECT_EQ(model->GetView<UITestView>(), nullptr);

  world.Frames(2);
  ASSERT_EQ(model->State, UIState::kNormal);
  ASSERT_NE(model->GetView<UITestView>(), nullptr);
  EXPECT_EQ(model->Shows, 1);
  EXPECT_EQ(model->View()->Model(), model);
  // Placed in the common layer, right above the mask that now covers what was shown before.
  Engine::Widget* view = world.Find("CommonLayer/Dialog");
  ASSERT_NE(view, nullptr);
  EXPECT_TRUE(Mask()->ActiveSelf());
  EXPECT_EQ(Mask()->Tag, "TouchNoPass");
  EXPECT_EQ(Mask()->SiblingIndex() + 1, view->SiblingIndex());
}

// Two screens of one type are separate models, and closing by type picks the one shown last.
TEST_F(UISystemTest, TwoConfirmBoxesCloseLatestFirst) {
  auto* first = world.ui->Show<UITestDialogModel>();
  auto* second = world.ui->Show<UITestDialogModel>();
  EXPECT_NE(first, second);
  world.Frames(2);

  world.ui->Close<UITestDialogModel>();
  EXPECT_EQ(second->Closes, 1);  // second is only alive because the frame has not ended; checked via order
  EXPECT_EQ(world.ui->GetTop<UITestDialogModel>(), first);
  EXPECT_EQ(first->Closes, 0);
  // The closed box's widget is still in the tree until a frame has run, so the children are
  // counted after it.
  world.Frames(1);
  EXPECT_EQ(world.ui->Root()->CommonLayer->ChildCount(), 2u);  // the mask and the first box
  EXPECT_EQ(world.ui->Root()->CommonLayer->Child(1)->Name(), "Dialog");
}

TEST_F(UISystemTest, MaskIsHiddenWhenOnlyTheBaseScreenRemains) {
  world.ui->Show<UITestBaseModel>();
  world.Frames(2);
  EXPECT_FALSE(Mask()->ActiveSelf());
  world.ui->Show<UITestDialogModel>();
  world.Frames(2);
  EXPECT_TRUE(Mask()->ActiveSelf());

  world.ui->Close<UITestDialogModel>();
  // No frame runs between the close and this check: the mask is updated within Close itself.
  EXPECT_FALSE(Mask()->ActiveSelf());
}

// After the upper dialog goes, the mask must drop back beneath the remaining one, or it would
// cover that dialog and swallow its taps.
TEST_F(UISystemTest, ClosingTheTopLeavesTheNextScreenAboveTheMask) {
  world.ui->Show<UITestDialogModel>();
  world.Frames(2);
  world.ui->Show<UITestOtherDialogModel>();
  world.Frames(2);
  world.ui->Close<UITestOtherDialogModel>();
  world.Frames(1);
  Engine::Widget* dialog = world.Find("CommonLayer/Dialog");
  ASSERT_NE(dialog, nullptr);
  EXPECT_TRUE(Mask()->ActiveSelf());
  EXPECT_GT(dialog->SiblingIndex(), Mask()->SiblingIndex());
}

// A layout can take longer than the one of a screen opened after it. The late view goes beneath the
// later screens: the last one opened stays topmost, above the mask, and takes the taps.
TEST_F(UISystemTest, AViewThatArrivesLateGoesBeneathTheScreensOpenedAfterIt) {
  struct Case {
    std::string lateKey, latePath, topPath, topClose;
  };
  // The first case has both screens in the common layer, where sibling order decides; in the
  // second the late screen belongs to the base layer.
  const Case cases[] = {
      {"Test/Dialog", "CommonLayer/Dialog", "CommonLayer/Other", "CommonLayer/Other/CloseBtn"},
      {"Test/Base", "BaseLayer/Base", "CommonLayer/Dialog", "CommonLayer/Dialog/BtnClose"},
  };
  for (const Case& c : cases) {
    // Holds back this one layout, so the screen opened second gets its view first.
    world.layouts.HeldKeys = {UISystem::RootPath + "/" + c.lateKey};
    // The two models are different types, so one branch is cast to the shared base to give the
    // conditional a single type.
    UIModel* late = c.lateKey == "Test/Base" ? static_cast<UIModel*>(world.ui->Show<UITestBaseModel>())
                                             : world.ui->Show<UITestDialogModel>();
    UIModel* top = c.lateKey == "Test/Base" ? static_cast<UIModel*>(world.ui->Show<UITestDialogModel>())
                                            : world.ui->Show<UITestOtherDialogModel>();
    world.Frames(2);
    ASSERT_NE(top->View(), nullptr) << c.lateKey;
    ASSERT_EQ(late->View(), nullptr) << c.lateKey;
    world.layouts.HeldKeys.clear();
    world.Frames(2);
    ASSERT_NE(late->View(), nullptr) << c.lateKey;

    Engine::Widget* topView = world.Find(c.topPath);
    ASSERT_NE(topView, nullptr) << c.lateKey;
    EXPECT_TRUE(Mask()->ActiveSelf()) << c.lateKey;
    // The late arrival must not slip in between the mask and the top screen, nor pull the mask
    // down to itself.
    EXPECT_EQ(Mask()->SiblingIndex() + 1, topView->SiblingIndex()) << c.lateKey;
    Engine::Widget* lateButton = world.Find(c.latePath + "/BtnOK");
    ASSERT_NE(lateButton, nullptr) << c.lateKey;
    // Probes the centre of the late screen's own button: whatever is hit there must lie outside
    // the late view.
    Engine::Widget* hit = world.input->Raycast(lateButton->WorldRect().Center()).HitWidget;
    ASSERT_NE(hit, nullptr) << c.lateKey;
    EXPECT_FALSE(hit->IsDescendantOf(world.Find(c.latePath))) << c.lateKey << ": covered, not on top";
    world.Tap(c.topClose);
    EXPECT_EQ(top->State, UIState::kDestory) << c.lateKey;
    EXPECT_EQ(world.ui->Models().size(), 1u) << c.lateKey;
    // Empties the system so the next case starts with no screens.
    world.ui->Close(late);
    world.Frames(1);
  }
}

TEST_F(UISystemTest, BackToBaseLayerClosesTopmostFirstAndKeepsTheBase) {
  world.ui->Show<UITestBaseModel>();
  world.ui->Show<UITestDialogModel>();
  world.ui->Show<UITestOtherDialogModel>();
  world.Frames(2);

  world.ui->BackToBaseLayer();
  // The models append their type names to a shared list as they close, which makes the order
  // visible here.
  EXPECT_EQ(UITestDialogModel::CloseOrder,
            (std::vector<std::string>{"UITestOtherDialogModel", "UITestDialogModel"}));
  EXPECT_EQ(world.ui->ScreenNames(), std::vector<std::string>{"UITestBaseModel"});
  EXPECT_FALSE(Mask()->ActiveSelf());
}

// A derived dialog is not found through its base type. The close and notify by base type below
// must miss it too, leaving the one model in place.
TEST_F(UISystemTest, GetTopMatchesTheExactTypeOnly) {
  auto* derived = world.ui->Show<UITestDerivedDialogModel>();
  EXPECT_EQ(world.ui->GetTop<UITestDialogModel>(), nullptr);
  EXPECT_EQ(world.ui->GetTop<UITestDerivedDialogModel>(), derived);
  EXPECT_EQ(world.ui->GetTop<UIModel>(), nullptr);
  // Close and Notify without a match do nothing.
  world.ui->Close<UITestDialogModel>();
  world.ui->Notify<UITestDialogModel>(GeneralCloseEvent{});
  EXPECT_EQ(world.ui->Models().size(), 1u);
}

// Closing in mid-load takes the model off the list at once. The layout still arrives afterwards,
// and must be released without a view being made or the show handler being run.
TEST_F(UISystemTest, AScreenClosedWhileLoadingNeverGetsAView) {
  world.layouts.Held = true;
  auto* model = world.ui->Show<UITestDialogModel>();
  // Shares ownership, so the model can still be inspected after the system has dropped it.
  std::shared_ptr<UIModel> keep = model->shared_from_this();
  world.Frames(1);
  world.ui->Close<UITestDialogModel>();
  EXPECT_TRUE(world.ui->Models().empty());
  EXPECT_EQ(model->State, UIState::kDestory);

  world.layouts.Held = false;
  world.Frames(3);
  EXPECT_EQ(model->View(), nullptr);
  EXPECT_EQ(model->Shows, 0);
  EXPECT_EQ(world.Find("CommonLayer/Dialog"), nullptr);
  // The layout that arrived late is given back.
  EXPECT_EQ(world.layouts.Releases(UISystem::RootPath + "/Test/Dialog"), 1);
}

// Two loads of the same layout are in flight here, one from before the close and one from the
// reopening. If the first were accepted as well, the screen would end up with two views.
TEST_F(UISystemTest, ReopeningWhileTheClosedLoadIsStillOnItsWayMakesOneView) {
  world.layouts.Held = true;
  auto* model = world.ui->Show<UITestDialogModel>();
  std::shared_ptr<UIModel> keep = model->shared_from_this();
  world.Frames(1);
  world.ui->Close(model);
  world.ui->Notify(model, GeneralShowEvent{});  // a caller that kept the model opens it again
  ASSERT_EQ(model->State, UIState::kResLoading);

  world.layouts.Held = false;
  world.Frames(3);
  EXPECT_EQ(model->State, UIState::kNormal);
  EXPECT_EQ(model->Shows, 1);
  size_t views = 0;
  // Adds 1 for each child named "Dialog", as a bool converts to 0 or 1.
  for (const auto& child : world.ui->Root()->CommonLayer->Children()) views += child->Name() == "Dialog";
  EXPECT_EQ(views, 1u);
  // The layout of the abandoned load goes back; the one on screen is kept until the close.
  const std::string key = UISystem::RootPath + "/Test/Dialog";
  EXPECT_EQ(world.layouts.Releases(key), 1);
  model->Close();
  // One release for the abandoned load plus one for the view just closed.
  EXPECT_EQ(world.layouts.Releases(key), 2);
  world.Frames(1);
  EXPECT_EQ(world.Find("CommonLayer/Dialog"), nullptr);
}

// Walks one model through its states in order, so each step depends on the one before it. Shows
// counts runs of the show handler over the model's whole life: 1 after loading, 2 after a repeated
// show, 3 after reopening.
TEST_F(UISystemTest, ModelStateTable) {
  LogLines log;
  auto* model = world.ui->Show<UITestDialogModel>();
  std::shared_ptr<UIModel> keep = model->shared_from_this();
  const std::string key = UISystem::RootPath + "/Test/Dialog";

  // kResLoading + show: unchanged, warned, the record dropped.
  world.ui->Notify(model, GeneralShowEvent{});
  EXPECT_EQ(model->State, UIState::kResLoading);
  EXPECT_TRUE(log.Contains("[UI] attempt show UITestDialogModel, but its in Res Loading."));

  world.Frames(2);
  EXPECT_EQ(model->State, UIState::kNormal);
  // Still 1: the show refused during loading was not queued and replayed once the view arrived.
  EXPECT_EQ(model->Shows, 1);

  // kNormal + show: unchanged, the show handler runs again.
  world.ui->Notify(model, GeneralShowEvent{});
  EXPECT_EQ(model->State, UIState::kNormal);
  EXPECT_EQ(model->Shows, 2);

  // kNormal + close: kDestory, layout released once, view gone by the end of the frame.
  Engine::WeakWidget view(model->View()->Owner());
  model->Close();
  EXPECT_EQ(model->State, UIState::kDestory);
  EXPECT_EQ(world.layouts.Releases(key), 1);
  world.Frames(1);
  EXPECT_FALSE(view);

  // kDestory + show by a caller that still holds the model: loads again.
  world.ui->Notify(model, GeneralShowEvent{});
  EXPECT_EQ(model->State, UIState::kResLoading);
  world.Frames(2);
  EXPECT_EQ(model->State, UIState::kNormal);
  EXPECT_EQ(model->Shows, 3);
}

// The record passed to Show is kept through the load and handed over when the view exists, so the
// handler can write to the title straight away. On a screen already showing, Notify runs the
// handler at once, with no frame in between.
TEST_F(UISystemTest, AShowRecordReachesTheScreensOwnShowHandler) {
  auto* model = world.ui->Show<UITestParamsModel, TestParams>(TestParams{{}, "第一"});
  world.Frames(2);
  // The first show already reaches the view's widgets.
  ASSERT_EQ(model->Titles, std::vector<std::string>{"第一"});
  ASSERT_NE(model->GetView<UITestView>()->Title, nullptr);
  EXPECT_EQ(model->GetView<UITestView>()->Title->Value, "第一");
  world.ui->Notify<UITestParamsModel, TestParams>(TestParams{{}, "第二"});
  EXPECT_EQ(model->Titles, (std::vector<std::string>{"第一", "第二"}));
  EXPECT_EQ(model->GetView<UITestView>()->Title->Value, "第二");
}

// The layout builds but has no view on its root. The error is logged, the model stays in
// kResLoading and the built tree is removed.
TEST_F(UISystemTest, ALayoutWithoutAViewIsAProgrammingError) {
  LogLines log;
  auto* model = world.ui->Show<UITestNoViewModel>();
  world.Frames(3);
  EXPECT_TRUE(log.Contains("Test/NoView Prefab has no required component UIView!"));
  EXPECT_EQ(model->State, UIState::kResLoading);
  EXPECT_EQ(model->View(), nullptr);
  EXPECT_EQ(world.Find("CommonLayer/NoView"), nullptr);  // the viewless tree does not linger
}

TEST_F(UISystemTest, ClosingAClosedScreenAgainDoesNothing) {
  auto* model = world.ui->Show<UITestDialogModel>();
  std::shared_ptr<UIModel> keep = model->shared_from_this();
  world.Frames(2);
  world.ui->Close(model);
  world.ui->Close(model);
  model->Close();
  // Three closes through two routes, yet the close handler ran once.
  EXPECT_EQ(model->Closes, 1);
}

TEST_F(UISystemTest, AFailedLayoutLeavesTheScreenLoadingAndTheGameRunning) {
  LogLines log;
  // Replaces the dialog's layout with text that cannot be parsed. The other dialog has its own
  // layout, so it can still open afterwards.
  world.layouts.AddText(UISystem::RootPath + "/Test/Dialog", "{ not json");
  auto* model = world.ui->Show<UITestDialogModel>();
  world.Frames(3);
  EXPECT_EQ(model->State, UIState::kResLoading);
  EXPECT_TRUE(log.Contains("Test/Dialog.json: invalid JSON"));
  world.ui->Show<UITestOtherDialogModel>();
  world.Frames(2);
  EXPECT_NE(world.Find("CommonLayer/Other"), nullptr);
}

TEST_F(UISystemTest, ClicksReachTheModelOncePerWiring) {
  for (int wirings : {1, 2}) {
    // Set before Show, because the view does its wiring while it is being brought up.
    UITestView::WireOkTimes = wirings;
    auto* model = world.ui->Show<UITestDialogModel>();
    world.Frames(2);
    world.Tap("CommonLayer/Dialog/BtnOK");
    // One tap gives one entry per wiring, so wiring the button twice yields {"BtnOK", "BtnOK"}:
    // handlers add up and do not replace each other.
    EXPECT_EQ(model->Clicks, std::vector<std::string>(wirings, "BtnOK")) << wirings;
    world.ui->Close(model);
    world.Frames(1);
  }
}

// The two dialogs name their close buttons differently, and a tap on either closes its screen.
TEST_F(UISystemTest, DefaultCloseOnCloseBtnAndBtnClose) {
  struct Case {
    bool other;
    std::string path;
  };
  for (const Case& c :
       {Case{false, "CommonLayer/Dialog/BtnClose"}, Case{true, "CommonLayer/Other/CloseBtn"}}) {
    UIModel* model = c.other ? static_cast<UIModel*>(world.ui->Show<UITestOtherDialogModel>())
                             : world.ui->Show<UITestDialogModel>();
    world.Frames(2);
    ASSERT_NE(world.Find(c.path), nullptr) << c.path;
    world.Tap(c.path);
    EXPECT_TRUE(world.ui->Models().empty()) << c.path;
    EXPECT_EQ(model->State, UIState::kDestory);
    world.Frames(1);
  }
}

TEST_F(UISystemTest, WiringAMissingButtonOrToggleWarns) {
  LogLines log;
  // The view stands alone with no widget or model, so the null argument is the sole thing under
  // test. Each call must log one warning and return.
  UITestView view;
  view.AddBtnEvent(nullptr);
  view.AddToggleValueEvent(nullptr);
  EXPECT_EQ(log.Count("[UI] try add btn event to null!"), 1u);
  EXPECT_EQ(log.Count("[UI] try add toggle event to null!"), 1u);
}

TEST_F(UISystemTest, ClicksUnderTheMaskDoNotReachTheScreenBelow) {
  auto* base = world.ui->Show<UITestBaseModel>();
  auto* dialog = world.ui->Show<UITestDialogModel>();
  world.Frames(2);

  Engine::Widget* baseButton = world.Find("BaseLayer/Base/BtnOK");
  ASSERT_NE(baseButton, nullptr);
  // The ray stops at the mask itself, which is why the tap below never gets to the base button.
  EXPECT_EQ(world.input->Raycast(baseButton->WorldRect().Center()).HitWidget, Mask());
  world.Tap("BaseLayer/Base/BtnOK");
  EXPECT_TRUE(base->Clicks.empty());

  world.Tap("CommonLayer/Dialog/BtnOK");
  EXPECT_EQ(dialog->Clicks, std::vector<std::string>{"BtnOK"});

  world.ui->Close(dialog);
  // Tapped right after the close with no frame between, so the mask must already have stopped
  // blocking.
  world.Tap("BaseLayer/Base/BtnOK");
  EXPECT_EQ(base->Clicks, std::vector<std::string>{"BtnOK"});
}

// The mask's visibility and its blocking of taps are separate. Setting no flags acts like kMask:
// shown and blocking. kPassThrough alone hides it and lets taps by, while both flags together show
// it and still let taps by.
TEST_F(UISystemTest, MaskFollowsTheFlagsOfTheScreen) {
  struct Case {
    UIFlags flags;
    bool shown;
    const char* tag;
    bool baseClickPasses;
  };
  const Case cases[] = {
      {UIFlags::kNone, true, "TouchNoPass", false},
      {UIFlags::kMask, true, "TouchNoPass", false},
      {UIFlags::kPassThrough, false, "TouchPassThrough", true},
      {UIFlags::kMask | UIFlags::kPassThrough, true, "TouchPassThrough", true},
  };
  auto* base = world.ui->Show<UITestBaseModel>();
  world.Frames(2);
  for (const Case& c : cases) {
    // The base screen lives through all the cases, so its clicks are cleared to count each case
    // from zero.
    base->Clicks.clear();
    auto* dialog = world.ui->Show<UITestDialogModel>();
    // Set after Show but before the frames that bring in the view, so the flags are in place when
    // the mask is checked.
    dialog->Flags = c.flags;
    world.Frames(2);
    EXPECT_EQ(Mask()->ActiveSelf(), c.shown) << static_cast<int>(c.flags);
    EXPECT_EQ(Mask()->Tag, c.tag) << static_cast<int>(c.flags);
    world.Tap("BaseLayer/Base/BtnOK");
    EXPECT_EQ(base->Clicks.size(), c.baseClickPasses ? 1u : 0u) << static_cast<int>(c.flags);
    world.ui->Close(dialog);
    world.Frames(1);
  }
}

}  // namespace
