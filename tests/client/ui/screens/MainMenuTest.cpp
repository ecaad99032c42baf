// The main menu on a logged-in client against a scripted server: its buttons through real taps,
// the confirmations and vigor rules, the province rows, and the rewarded-ad loop on the manual
// clock with the ad SDK stand-in.

#include <gtest/gtest.h>

#include "client/ads/AdSetting.h"
#include "client/audio/AudioManager.h"
#include "client/battle/UIBattleResultModel.h"
#include "client/battle/UIBattleResultView.h"
#include "client/rooms/UICreateRoomModel.h"
#include "client/rooms/UIJoinRoomModel.h"
#include "client/ui/dialogs/UIConfirmBoxView.h"
#include "client/ui/screens/main/UIMainModel.h"
#include "client/ui/screens/main/UIMainView.h"
#include "client/ui/screens/rank/UIRankModel.h"
#include "client/ui/screens/setting/UISettingModel.h"
#include "engine/platform/Toast.h"
#include "engine/ui/Image.h"
#include "support/menu/MenuWorld.h"
#include "support/ui/ShippedScreens.h"

namespace {

using Brisko::UIConfirmBoxModel;
using Brisko::UIConfirmBoxView;
using Brisko::UIMainModel;
using Brisko::UIMainView;
using BriskoTestSupport::MenuWorld;

class MainMenuTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!_ownAdSetting) UseAdSetting(false);
    user().NowPower = 3;
    user().MaxPower = 5;
    user().FinishGuide = true;
  }
  Brisko::GameUserInfo& user() { return world.account->User; }
  UIMainView* Open(bool login = true) {
    menu = world.OpenMenu(login);
    return menu ? menu->GetView<UIMainView>() : nullptr;
  }
  void Tap(Engine::UI::Button* button) {
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(world.Tap(button->Owner()));
  }
  // The confirm box on top, once shown.
  UIConfirmBoxView* Box() {
    auto* box = world.WaitForConfirmBox();
    return box ? box->GetView<UIConfirmBoxView>() : nullptr;
  }
  std::string BoxText() {
    auto* box = world.WaitForConfirmBox();
    return box ? box->MessageText() : "<no box>";
  }
  void CloseBoxes() {
    while (world.ui->GetTop<UIConfirmBoxModel>()) world.ui->Close<UIConfirmBoxModel>();
    world.Frames(1);
  }
  size_t SentCount(const std::string& name) { return world.SentSoFar(name).size(); }
  // Uses an ad setting of the test's own (before the menu starts its component).
  void UseAdSetting(bool pcMode, std::string slot = "948000001") {
    auto setting = std::make_shared<Brisko::AdSetting>();
    setting->PcMode = pcMode;
    setting->ExpressRewardAdId = std::move(slot);
    world.context->AddSetting(setting);
  }

  MenuWorld world;
  bool _ownAdSetting = false;
  UIMainModel* menu = nullptr;
};

TEST_F(MainMenuTest, TheContentStaysHiddenUntilTheLoginAndThenShowsVigorMusicAndGuide) {
  UIMainView* view = Open(false);
  ASSERT_NE(view, nullptr);
  EXPECT_FALSE(view->ParentUI->ActiveSelf());
  EXPECT_EQ(view->mainModel, menu);
  EXPECT_FALSE(view->BtnGuide->Owner()->ActiveSelf());

  menu->Init();
  EXPECT_TRUE(menu->MainUIShown());
  EXPECT_EQ(view->PowerTotal->Value, "3/5");
  // Without a picture the profile button shows the player's own default head, as his seat does.
  ASSERT_FALSE(menu->configSystem->headImageSprites.empty());
  EXPECT_EQ(view->UserInfo->Owner()->Find("Head")->GetComponent<Engine::UI::Image>()->SpriteRef,
            menu->configSystem->DefaultHead(world.account->User.Uid));
  EXPECT_TRUE(view->BtnGuide->Owner()->ActiveSelf());
  const std::string mainKey = Brisko::AudioManager::ClipKey("MainAudio");
  ASSERT_TRUE(world.Pump([&] { return !world.Played().empty(); }));
  EXPECT_EQ(world.Played(), std::vector<std::string>{mainKey});

  menu->HideMainUI();
  EXPECT_FALSE(menu->MainUIShown());
  menu->ShowMainUI();
  EXPECT_TRUE(menu->MainUIShown());
}

// A login answered while the menu's layout is still loading shows the menu once it has arrived.
TEST_F(MainMenuTest, ALoginBeforeTheLayoutArrivesTakesEffectWhenItDoes) {
  auto* early = world.ui->Show<UIMainModel>();
  ASSERT_EQ(early->View(), nullptr);
  early->Init();
  early->InitADScript();
  ASSERT_TRUE(world.WaitForView(early));
  auto* view = early->GetView<UIMainView>();
  EXPECT_TRUE(early->MainUIShown());
  EXPECT_EQ(view->PowerTotal->Value, "3/5");
  EXPECT_NE(view->Ad(), nullptr);
  EXPECT_EQ(view->loadADCD, world.clock->UnixSeconds());
}

TEST_F(MainMenuTest, TheTutorialButtonWaitsForTheTutorialAndIsNeverHiddenAgain) {
  user().FinishGuide = false;
  UIMainView* view = Open();
  ASSERT_NE(view, nullptr);
  EXPECT_FALSE(view->BtnGuide->Owner()->ActiveSelf());
  user().FinishGuide = true;
  menu->ShowGuideMode();
  EXPECT_TRUE(view->BtnGuide->Owner()->ActiveSelf());
  user().FinishGuide = false;
  menu->ShowGuideMode();
  EXPECT_TRUE(view->BtnGuide->Owner()->ActiveSelf());
}

// A second Init (a re-login) plays the music again and refreshes what it shows, but the ad
// component starts only once, so no new ad is asked for.
TEST_F(MainMenuTest, ASecondInitReplaysTheMusicAndRefreshesButAsksForNoNewAd) {
  UIMainView* view = Open();
  ASSERT_NE(view, nullptr);
  const int64_t requested = view->tick_time;
  ASSERT_TRUE(world.Pump([&] { return world.Played().size() == 1; }));
  world.Advance(5);
  user().NowPower = 1;
  menu->Init();
  ASSERT_TRUE(world.Pump([&] { return world.Played().size() == 2; }));
  EXPECT_EQ(view->PowerTotal->Value, "1/5");
  EXPECT_EQ(view->tick_time, requested);
  EXPECT_EQ(view->MainUI->GetComponent<Brisko::CsjADMain>(), view->Ad()) << "one component, found again";
}

TEST_F(MainMenuTest, AnUnfinishedTutorialAsksFirstAndOkEntersTheTutorialRoom) {
  user().FinishGuide = false;
  user().RoomId = 1;
  UIMainView* view = Open();
  ASSERT_NE(view, nullptr);
  Tap(view->BtnStartGame);
  UIConfirmBoxView* box = Box();
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(BoxText(), " 是否进入教学关");
  EXPECT_EQ(box->CancelText->Value, "跳过");
  Tap(box->BtnOK);
  auto sent = world.WaitForSent("PBGuideRoomREQ");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].RoomId, 1u);
  EXPECT_FALSE(world.account->forceGuideMode);
  EXPECT_FALSE(user().FinishGuide);
  EXPECT_EQ(SentCount("PBAddQueueREQ"), 0u);
}

// Skipping counts as finishing the tutorial: its button appears and the queue is joined, even
// without vigor (the server decides).
TEST_F(MainMenuTest, SkippingTheTutorialFinishesItAndJoinsTheQueueWithoutAVigorTest) {
  user().FinishGuide = false;
  user().NowPower = 0;
  UIMainView* view = Open();
  ASSERT_NE(view, nullptr);
  Tap(view->BtnStartGame);
  UIConfirmBoxView* box = Box();
  ASSERT_NE(box, nullptr);
  Tap(box->BtnCancel);
  EXPECT_TRUE(user().FinishGuide);
  EXPECT_TRUE(view->BtnGuide->Owner()->ActiveSelf());
  EXPECT_EQ(world.WaitForSent("PBAddQueueREQ").size(), 1u);
  EXPECT_EQ(world.ui->GetTop<UIConfirmBoxModel>(), nullptr) << "no vigor notice";
  EXPECT_EQ(SentCount("PBGuideRoomREQ"), 0u);
}

TEST_F(MainMenuTest, TheTutorialButtonForcesTheTutorialRoom) {
  UIMainView* view = Open();
  ASSERT_NE(view, nullptr);
  Tap(view->BtnGuide);
  UIConfirmBoxView* box = Box();
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(BoxText(), " 是否进入教学关");
  EXPECT_EQ(box->CancelText->Value, "取消");
  Tap(box->BtnCancel);
  EXPECT_FALSE(world.account->forceGuideMode);
  Tap(view->BtnGuide);
  box = Box();
  ASSERT_NE(box, nullptr);
  Tap(box->BtnOK);
  EXPECT_TRUE(world.account->forceGuideMode);
  EXPECT_EQ(world.WaitForSent("PBGuideRoomREQ").size(), 1u);
}

// With no vigor left the queue is refused at once; solo and hell ask first and refuse on OK.
TEST_F(MainMenuTest, NoVigorBlocksTheQueueSoloAndHellWithTheNotice) {
  user().NowPower = 0;
  user().WinScore = 100;
  UIMainView* view = Open();
  ASSERT_NE(view, nullptr);
  Tap(view->BtnStartGame);
  EXPECT_EQ(BoxText(), " 今日体力已用完\n 分享可获得体力哦");
  CloseBoxes();

  struct Case {
    Engine::UI::Button* button;
    const char* question;
  };
  for (const Case c : {Case{view->BtnSoloMode, " 消耗 1 体力开始闯关"},
                       Case{view->BtnHellMode, " 消耗 1 体力挑战地狱模式"}}) {
    Tap(c.button);
    EXPECT_EQ(BoxText(), c.question);
    Tap(Box()->BtnOK);
    EXPECT_EQ(BoxText(), " 今日体力已用完\n 分享可获得体力哦") << c.question;
    EXPECT_EQ(world.ui->ScreenNames().size(), 2u) << "the question went, the notice stayed";
    CloseBoxes();
  }
  EXPECT_EQ(SentCount("PBAddQueueREQ"), 0u);
  EXPECT_EQ(SentCount("PBSoloRoomREQ"), 0u);
  EXPECT_EQ(SentCount("PBTryHellModeREQ"), 0u);
}

TEST_F(MainMenuTest, WithVigorTheQueueSoloAndHellAreAskedFor) {
  user().WinScore = 100;
  user().RoomId = 1;
  UIMainView* view = Open();
  ASSERT_NE(view, nullptr);
  Tap(view->BtnStartGame);
  EXPECT_EQ(world.WaitForSent("PBAddQueueREQ").size(), 1u);
  EXPECT_EQ(world.ui->GetTop<UIConfirmBoxModel>(), nullptr);
  Tap(view->BtnSoloMode);
  Tap(Box()->BtnOK);
  EXPECT_EQ(world.WaitForSent("PBSoloRoomREQ").size(), 1u);
  Tap(view->BtnHellMode);
  Tap(Box()->BtnOK);
  EXPECT_EQ(world.WaitForSent("PBTryHellModeREQ").size(), 1u);
}

// 100 is the gold medal: it opens hell mode and leaves master mode "not open yet"; 99 gets the
// gold-medal notices.
TEST_F(MainMenuTest, HellAndMasterModeFollowTodaysBestAt99And100) {
  struct Case {
    int32_t best;
    const char* hell;
    const char* master;
  };
  UIMainView* view = Open();
  ASSERT_NE(view, nullptr);
  for (const Case c : {Case{99, " 获得金牌才可参加", " 每日19:00-22:00开启 \n获得当日金牌可参加 (未达成)"},
                       Case{100, " 消耗 1 体力挑战地狱模式", " 暂未开放 敬请期待"}}) {
    user().WinScore = c.best;
    Tap(view->BtnHellMode);
    EXPECT_EQ(BoxText(), c.hell) << c.best;
    CloseBoxes();
    Tap(view->BtnMasterMode);
    EXPECT_EQ(BoxText(), c.master) << c.best;
    CloseBoxes();
  }
  EXPECT_EQ(SentCount("PBTryHellModeREQ"), 0u);
}

TEST_F(MainMenuTest, TheOtherButtonsOpenTheirScreensOrAskTheServer) {
  user().RoomId = 1;
  UIMainView* view = Open();
  ASSERT_NE(view, nullptr);
  struct Case {
    Engine::UI::Button* button;
    std::string screen;
  };
  for (const Case& c :
       {Case{view->BtnCreateRoom, "UICreateRoomModel"}, Case{view->BtnJoin, "UIJoinRoomModel"},
        Case{view->Rank, "UIRankModel"}, Case{view->Setting, "UISettingModel"}}) {
    Tap(c.button);
    EXPECT_EQ(world.Screens(), (std::vector<std::string>{"UIMainModel", c.screen}));
    world.ui->BackToBaseLayer();
    world.Frames(1);
  }
  Tap(view->UserInfo);
  auto info = world.WaitForSent("PBGetUserInfoREQ");
  ASSERT_EQ(info.size(), 1u);
  EXPECT_EQ(info[0].RoomId, 1u);
  Tap(view->Share);
  EXPECT_EQ(world.WaitForSent("PBGetVigorREQ").size(), 1u);
}

// The server answers a vigor request with a profile sync; the menu's vigor follows it.
TEST_F(MainMenuTest, AProfileSyncRefreshesTheVigorShown) {
  UIMainView* view = Open();
  ASSERT_NE(view, nullptr);
  ASSERT_EQ(view->PowerTotal->Value, "3/5");
  quarn::PBSyncUserInfoNotify sync;
  sync.mutable_info()->set_uid(user().Uid);
  sync.mutable_info()->set_now_vigor(1);
  sync.mutable_info()->set_max_vigor(6);
  world.Receive(sync);
  EXPECT_EQ(view->PowerTotal->Value, "1/6");
  sync.mutable_info()->set_uid(user().Uid + 1);
  sync.mutable_info()->set_now_vigor(4);
  world.Receive(sync);
  EXPECT_EQ(view->PowerTotal->Value, "1/6") << "another player's profile is not ours";
}

// Sharing tells the player what it gave him once the server's answer is in.
TEST_F(MainMenuTest, SharingSaysWhatVigorItGave) {
  UIMainView* view = Open();
  ASSERT_NE(view, nullptr);
  struct Case {
    int32_t before, after;
    std::string toast;
  };
  const Case cases[] = {
      {3, 4, "获得 1 点体力，当前体力 4/5"},
      {5, 5, "体力已满，本次未获得体力"},
      {2, 2, "今日可获得的体力已领完"},
  };
  size_t sent = 0;
  for (const Case& c : cases) {
    user().NowPower = c.before;
    const size_t toasts = Engine::Toast::History().size();
    Tap(view->Share);
    ASSERT_EQ(world.WaitForSent("PBGetVigorREQ", ++sent).size(), sent);
    EXPECT_EQ(Engine::Toast::History().size(), toasts) << "nothing is said before the answer";
    quarn::PBSyncUserInfoNotify sync;
    sync.mutable_info()->set_uid(user().Uid);
    sync.mutable_info()->set_now_vigor(c.after);
    sync.mutable_info()->set_max_vigor(5);
    world.Receive(sync);
    // Toasts show one after another: the last one may still be on screen.
    ASSERT_TRUE(world.Pump([&] {
      world.Advance(0.5);
      return Engine::Toast::History().size() > toasts;
    })) << c.toast;
    EXPECT_EQ(Engine::Toast::History().back(), c.toast);
    world.Receive(sync);
    world.Advance(5);
    EXPECT_EQ(Engine::Toast::History().size(), toasts + 1) << "a sync nobody asked for says nothing";
  }
}

TEST_F(MainMenuTest, TheProvinceRowsShowIconsAndPlacesAndFollowTheList) {
  UIMainView* view = Open();
  ASSERT_NE(view, nullptr);
  using Ranks = std::vector<Brisko::ProvinceRankInfo>;
  auto textOf = [](Engine::Widget* row) {
    return row->Find("Text")->GetComponent<Engine::UI::Text>()->Value;
  };
  auto iconOf = [](Engine::Widget* row) {
    return row->Find("Image")->GetComponent<Engine::UI::Image>()->SpriteRef;
  };
  const auto& pictures = world.config->petsImageSprites;

  menu->ReloadRankInfo(Ranks{{"四川省", 120}, {"海外", 30}});
  ASSERT_EQ(menu->rankRows.size(), 2u);
  Engine::Widget* first = menu->rankRows[0].Get();
  EXPECT_EQ(textOf(first), "四川省 第 1 名,分数：120");
  EXPECT_EQ(iconOf(first), pictures.at(1006));
  EXPECT_EQ(textOf(menu->rankRows[1].Get()), "海外 第 2 名,分数：30");
  EXPECT_EQ(iconOf(menu->rankRows[1].Get()), pictures.at(1001)) << "a province without its own picture";

  // Later calls fill the same rows in order; a longer list gets rows of its own, a shorter one
  // hides what it does not fill.
  menu->ReloadRankInfo(Ranks{{"北京市", 200}, {"上海市", 150}, {"天津市", 90}});
  ASSERT_EQ(menu->rankRows.size(), 3u);
  EXPECT_EQ(menu->rankRows[0].Get(), first);
  EXPECT_EQ(textOf(first), "北京市 第 1 名,分数：200");
  EXPECT_EQ(textOf(menu->rankRows[2].Get()), "天津市 第 3 名,分数：90");
  menu->ReloadRankInfo(Ranks{{"广东省", 10}});
  EXPECT_EQ(menu->rankRows.size(), 3u);
  EXPECT_TRUE(first->ActiveSelf());
  EXPECT_EQ(iconOf(first), pictures.at(1004));
  EXPECT_FALSE(menu->rankRows[1].Get()->ActiveSelf());
  EXPECT_FALSE(menu->rankRows[2].Get()->ActiveSelf());
  EXPECT_FALSE(view->RankPanel->ActiveSelf()) << "the template stays hidden";
}

TEST_F(MainMenuTest, TheLoginShowsTheUsersRanking) {
  world.account->User.PRankInfos = std::make_shared<const std::vector<Brisko::ProvinceRankInfo>>(
      std::vector<Brisko::ProvinceRankInfo>{{"上海市", 50}, {"北京市", 30}});
  ASSERT_NE(Open(), nullptr);
  ASSERT_EQ(menu->rankRows.size(), 2u);
  EXPECT_EQ(menu->rankRows[0].Get()->Find("Text")->GetComponent<Engine::UI::Text>()->Value,
            "上海市 第 1 名,分数：50");
}

// --- the rewarded-ad loop ---

class MainMenuAdTest : public MainMenuTest {
 protected:
  MainMenuAdTest() { _ownAdSetting = true; }
  Brisko::CsjADMain* Ad(UIMainView* view) { return view->Ad(); }
  size_t VigorRequests() { return SentCount("PBGetVigorREQ"); }
};

// Requested, ready, shown, granted: one vigor request per show; more than 30 seconds after the
// last request a new ad is asked for, and the next show grants once more.
TEST_F(MainMenuAdTest, TheVideoCycleGrantsOneRewardPerShow) {
  UseAdSetting(false);
  UIMainView* view = Open();
  ASSERT_NE(view, nullptr);
  Brisko::CsjADMain* ad = Ad(view);
  ASSERT_NE(ad, nullptr);
  EXPECT_EQ(ad->information.Get(), view->Information);
  EXPECT_TRUE(view->load);
  EXPECT_EQ(ad->isLoad, 0);
  EXPECT_FALSE(UIMainView::Shown(view->BtnAD));
  EXPECT_FALSE(menu->IsAdLoadSuccess()) << "still loading";
  const int64_t requested = view->tick_time;

  ASSERT_TRUE(world.Pump([&] {
    world.Advance(0.5);
    return UIMainView::Shown(view->BtnAD);
  }));
  EXPECT_TRUE(UIMainView::Enabled(view->BtnAD));
  EXPECT_EQ(ad->isLoad, -1);
  EXPECT_TRUE(menu->IsAdLoadSuccess());

  for (int show = 1; show <= 2; ++show) {
    const int64_t shownAt = world.clock->UnixSeconds();
    Tap(view->BtnAD);
    EXPECT_FALSE(UIMainView::Shown(view->BtnAD)) << show;
    EXPECT_FALSE(menu->IsAdLoadSuccess()) << "pressed";
    EXPECT_EQ(ad->result, 0);
    ASSERT_TRUE(world.Pump([&] {
      world.Advance(1);
      return ad->result == -1 && view->adReward == 0 && !view->load;
    })) << show;
    EXPECT_EQ(world.WaitForSent("PBGetVigorREQ", show).size(), size_t(show));
    // Armed when the reward was sent, at the end of the five-second video.
    EXPECT_GE(view->loadADCD, shownAt + 5);
    EXPECT_LE(view->loadADCD, world.clock->UnixSeconds());
    world.Advance(3);
    EXPECT_EQ(VigorRequests(), size_t(show)) << "one reward, one request";
    if (ad->rewardAd) ad->rewardAd->Close();
    // The reload comes once more than 30 seconds have passed since the last request.
    const int64_t due = view->tick_time + 31;
    ASSERT_TRUE(world.Pump([&] {
      world.Advance(1);
      return view->tick_time != requested && view->load;
    }));
    EXPECT_GE(world.clock->UnixSeconds(), due);
    EXPECT_EQ(view->loadADCD, 0);
    ASSERT_TRUE(world.Pump([&] {
      world.Advance(0.5);
      return UIMainView::Shown(view->BtnAD);
    }));
  }
}

// A video skipped before its reward leaves no ad behind; the reload brings a new one once the last
// request is more than 30 seconds old, on the first cycle (armed by the login) and on every later
// one.
TEST_F(MainMenuAdTest, AVideoClosedWithoutItsRewardBringsANewAd) {
  UseAdSetting(false);
  UIMainView* view = Open();
  ASSERT_NE(view, nullptr);
  Brisko::CsjADMain* ad = Ad(view);
  ASSERT_NE(ad, nullptr);
  for (int show = 1; show <= 3; ++show) {
    ASSERT_TRUE(world.Pump([&] {
      world.Advance(0.5);
      return UIMainView::Shown(view->BtnAD);
    })) << "show "
        << show;
    const int64_t requested = view->tick_time;
    Tap(view->BtnAD);
    ASSERT_NE(world.Find("AdOverlay/BtnSkip"), nullptr);
    ASSERT_TRUE(world.Tap("AdOverlay/BtnSkip"));
    world.Frames(1);
    EXPECT_EQ(world.Find("AdOverlay"), nullptr);
    ASSERT_TRUE(world.Pump([&] {
      world.Advance(1);
      return view->tick_time != requested;
    })) << "show "
        << show;
    EXPECT_GT(view->tick_time, requested + 30);
    EXPECT_TRUE(view->load);
  }
  EXPECT_EQ(VigorRequests(), 0u) << "nothing was earned";
}

// A reload that falls due while a video is on screen waits for it to close: the player keeps the
// video and its reward.
TEST_F(MainMenuAdTest, AVideoOnScreenIsNotSweptAwayByADueReload) {
  UseAdSetting(false);
  UIMainView* view = Open();
  ASSERT_NE(view, nullptr);
  Brisko::CsjADMain* ad = Ad(view);
  ASSERT_TRUE(world.Pump([&] {
    world.Advance(0.5);
    return UIMainView::Shown(view->BtnAD);
  }));
  world.Advance(40);  // the login's reload is due, held back only by the waiting button
  const int64_t requested = view->tick_time;
  Tap(view->BtnAD);
  ASSERT_TRUE(world.Pump([&] {
    world.Advance(1);
    for (const auto& request : world.Sent())
      if (request.Name == "PBGetVigorREQ") return true;
    return false;
  }));
  world.Advance(3);
  EXPECT_EQ(view->tick_time, requested) << "no new ad while the video is on screen";
  ASSERT_NE(world.Find("AdOverlay/BtnClose"), nullptr);
  ASSERT_TRUE(world.Tap("AdOverlay/BtnClose"));
  world.Frames(2);
  EXPECT_GT(view->tick_time, requested) << "asked for once the video closed";
  ASSERT_TRUE(world.Pump([&] {
    world.Advance(0.5);
    return UIMainView::Shown(view->BtnAD);
  }));
  EXPECT_EQ(VigorRequests(), 1u);
  EXPECT_NE(ad->rewardAd, nullptr);
}

// A failed load is tried again each time more than ten seconds have passed since the last try.
TEST_F(MainMenuAdTest, AFailedLoadIsRetriedAfterMoreThanTenSeconds) {
  UseAdSetting(false, "not-a-slot");
  UIMainView* view = Open();
  ASSERT_NE(view, nullptr);
  Brisko::CsjADMain* ad = Ad(view);
  ASSERT_TRUE(world.Pump([&] { return ad->isLoad == 1; }));
  const int64_t tried = view->tick_time;
  world.Advance(10);
  EXPECT_EQ(view->tick_time, tried) << "ten seconds are not more than ten";
  EXPECT_EQ(ad->isLoad, 1);
  world.Advance(1);
  EXPECT_EQ(view->tick_time, tried + 11);
  EXPECT_FALSE(UIMainView::Shown(view->BtnAD));
}

TEST_F(MainMenuAdTest, ThePcCycleGrantsAtOnceAndGivesTheButtonBackAfterMoreThanThirtySeconds) {
  UseAdSetting(true);
  UIMainView* view = Open();
  ASSERT_NE(view, nullptr);
  ASSERT_EQ(Ad(view)->isPC, 1);
  EXPECT_TRUE(UIMainView::Shown(view->BtnPcAD));
  EXPECT_TRUE(UIMainView::Enabled(view->BtnPcAD));
  EXPECT_FALSE(view->load);
  EXPECT_FALSE(menu->IsAdLoadSuccess()) << "PC mode shows no video button";

  Tap(view->BtnPcAD);
  EXPECT_FALSE(UIMainView::Enabled(view->BtnPcAD));
  EXPECT_EQ(world.WaitForSent("PBGetVigorREQ").size(), 1u);
  Tap(view->BtnPcAD);
  EXPECT_EQ(VigorRequests(), 1u) << "a disabled button takes no press";
  world.Advance(30);
  EXPECT_FALSE(UIMainView::Enabled(view->BtnPcAD));
  world.Advance(1);
  EXPECT_TRUE(UIMainView::Enabled(view->BtnPcAD));
  Tap(view->BtnPcAD);
  EXPECT_EQ(world.WaitForSent("PBGetVigorREQ", 2).size(), 2u);
}

// A video is no use to a player whose vigor is full: it waits, unoffered, until vigor is spent,
// and goes back into waiting when a grant fills the vigor up again.
TEST_F(MainMenuAdTest, TheVideoIsOfferedOnlyWhileVigorIsNotFull) {
  UseAdSetting(false);
  user().NowPower = 5;
  UIMainView* view = Open();
  ASSERT_NE(view, nullptr);
  Brisko::CsjADMain* ad = Ad(view);
  ASSERT_TRUE(world.Pump([&] {
    world.Advance(0.5);
    return ad->isLoad == 2 || UIMainView::Shown(view->BtnAD);
  }));
  const int64_t requested = view->tick_time;
  world.Advance(40);  // past the login's reload: the ready video is kept, not asked for again
  EXPECT_EQ(view->tick_time, requested);
  EXPECT_FALSE(UIMainView::Shown(view->BtnAD));
  EXPECT_FALSE(menu->IsAdLoadSuccess());
  EXPECT_EQ(ad->isLoad, 2);

  quarn::PBSyncUserInfoNotify sync;
  sync.mutable_info()->set_uid(user().Uid);
  sync.mutable_info()->set_now_vigor(4);
  sync.mutable_info()->set_max_vigor(5);
  world.Receive(sync);
  world.Frames(1);
  EXPECT_TRUE(UIMainView::Shown(view->BtnAD));
  EXPECT_TRUE(menu->IsAdLoadSuccess());

  sync.mutable_info()->set_now_vigor(5);
  world.Receive(sync);
  world.Frames(1);
  EXPECT_FALSE(UIMainView::Shown(view->BtnAD));
  EXPECT_EQ(ad->isLoad, 2) << "the video still waits";
}

// With a video ready on the menu, the result screen offers it for vigor: its share button ends the
// match's clean-up, shows the video, and its reward asks for vigor, which the player is told of.
TEST_F(MainMenuAdTest, TheResultScreensShareButtonShowsTheReadyVideoAndItsRewardGrantsVigor) {
  UseAdSetting(false);
  UIMainView* view = Open();
  ASSERT_NE(view, nullptr);
  ASSERT_TRUE(world.Pump([&] {
    world.Advance(0.5);
    return UIMainView::Shown(view->BtnAD);
  }));
  constexpr uint32_t kRoom = 2'000'123;
  quarn::PBRoomStateNotify room;
  room.set_room_id(kRoom);
  room.set_room_type(1);
  auto* me = room.add_players();
  me->set_uid(user().Uid);
  me->set_name("me");
  me->set_state(3);
  world.Receive(room);
  quarn::PBRoomStartNotify start;
  start.set_room_id(kRoom);
  world.Receive(start);
  ASSERT_TRUE(world.Pump([&] { return world.battle->loadCardSuccess; }));
  quarn::PBRoomEndNotify end;
  end.set_room_id(kRoom);
  end.set_room_type(1);
  auto* line = end.add_info();
  line->set_uid(user().Uid);
  line->set_score(30);
  world.Receive(end);
  Brisko::UIBattleResultModel* result = nullptr;
  ASSERT_TRUE(world.Pump([&] {
    world.Advance(0.5);
    result = world.ui->GetTop<Brisko::UIBattleResultModel>();
    return result && world.WaitForView(result);
  }));
  auto* share = result->GetView<Brisko::UIBattleResultView>()->BtnShare;
  ASSERT_TRUE(share->Owner()->ActiveInHierarchy()) << "a video is ready: the share button is offered";
  world.Frames(1);
  Tap(share);
  EXPECT_EQ(world.ui->GetTop<Brisko::UIBattleResultModel>(), nullptr);
  EXPECT_EQ(user().RoomId, 1u) << "the match is cleaned up first";
  EXPECT_TRUE(menu->MainUIShown());
  ASSERT_NE(world.Find("AdOverlay"), nullptr) << "the video plays";
  EXPECT_EQ(VigorRequests(), 0u);
  ASSERT_TRUE(world.Pump([&] {
    world.Advance(1);
    return VigorRequests() == 1;
  }));
  quarn::PBSyncUserInfoNotify sync;
  sync.mutable_info()->set_uid(user().Uid);
  sync.mutable_info()->set_now_vigor(4);
  sync.mutable_info()->set_max_vigor(5);
  world.Receive(sync);
  ASSERT_TRUE(world.Pump([&] {
    world.Advance(0.5);
    const auto told = Engine::Toast::History();
    return !told.empty() && told.back() == "获得 1 点体力，当前体力 4/5";
  }));
  EXPECT_EQ(view->PowerTotal->Value, "4/5");
}

// Before the first login there is no component: the reload timer still runs every 31 seconds,
// and the load it asks for does nothing.
TEST_F(MainMenuAdTest, BeforeTheFirstLoginTheReloadTimerRunsAndLoadsNothing) {
  UIMainView* view = Open(false);
  ASSERT_NE(view, nullptr);
  world.Frames(1);
  const int64_t first = view->tick_time;
  EXPECT_EQ(first, world.clock->UnixSeconds()) << "the first frame already found it due";
  world.Advance(30);
  EXPECT_EQ(view->tick_time, first);
  world.Advance(1);
  EXPECT_EQ(view->tick_time, first + 31);
  EXPECT_EQ(view->Ad(), nullptr);
  EXPECT_FALSE(view->load);
  menu->CSJADReward();
  EXPECT_FALSE(UIMainView::Shown(view->BtnAD));
}

// A reward that waits when the login comes is sent by InitADScript.
TEST_F(MainMenuAdTest, AWaitingRewardIsSentAtTheLogin) {
  UseAdSetting(false);
  UIMainView* view = Open(false);
  ASSERT_NE(view, nullptr);
  view->adReward = 1;
  menu->Init();
  menu->InitADScript();
  EXPECT_EQ(view->adReward, 0);
  EXPECT_EQ(world.WaitForSent("PBGetVigorREQ").size(), 1u);
  EXPECT_EQ(view->loadADCD, world.clock->UnixSeconds());
}

// The bottom row is centred whether or not the video button is there: before a video is ready
// the ranking and share buttons sit as a pair about the middle, and the video button joins them.
TEST_F(MainMenuTest, TheBottomRowStaysCentredWhileTheVideoButtonComesAndGoes) {
  UIMainView* view = Open();
  ASSERT_NE(view, nullptr);
  const float middle = world.ui->Root()->BaseLayer->WorldRect().Center().X;
  auto centre = [](Engine::UI::Button* b) { return b->Owner()->WorldRect().Center().X; };
  world.Frames(2);
  ASSERT_FALSE(UIMainView::Shown(view->BtnAD));
  EXPECT_NEAR((centre(view->Rank) + centre(view->Share)) / 2, middle, 0.5);
  EXPECT_LT(centre(view->Rank), centre(view->Share));

  ASSERT_TRUE(world.Pump([&] {
    world.Advance(0.5);
    return UIMainView::Shown(view->BtnAD);
  }));
  world.Frames(2);
  EXPECT_NEAR(centre(view->Share), middle, 0.5);
  EXPECT_NEAR((centre(view->Rank) + centre(view->BtnAD)) / 2, middle, 0.5);
  EXPECT_LT(centre(view->Share), centre(view->BtnAD));
}

TEST_F(MainMenuTest, Screenshot) {
  user().WinScore = 100;
  world.account->User.PRankInfos =
      std::make_shared<const std::vector<Brisko::ProvinceRankInfo>>(std::vector<Brisko::ProvinceRankInfo>{
          {"四川省", 320}, {"上海市", 250}, {"北京市", 180}, {"广东省", 90}});
  UIMainView* view = Open();
  ASSERT_NE(view, nullptr);
  ASSERT_TRUE(world.Pump([&] {
    world.Advance(0.5);
    return UIMainView::Shown(view->BtnAD);
  }));
  world.Frames(2);
  ASSERT_TRUE(BriskoTestSupport::SaveScreenshot("main_menu.png"));
}

}  // namespace
