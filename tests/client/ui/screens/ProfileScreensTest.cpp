// The profile, province ranking and settings screens, opened on a logged-in client.

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "client/audio/AudioManager.h"
#include "client/ui/screens/rank/UIRankModel.h"
#include "client/ui/screens/rank/UIRankView.h"
#include "client/ui/screens/setting/UISettingModel.h"
#include "client/ui/screens/setting/UISettingView.h"
#include "client/ui/screens/userinfo/UIUserInfoModel.h"
#include "client/ui/screens/userinfo/UIUserInfoView.h"
#include "engine/net/TinyHttpServer.h"
#include "engine/platform/Preferences.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "support/menu/MenuWorld.h"
#include "support/ui/LogLines.h"
#include "support/ui/ShippedScreens.h"

namespace {

using Brisko::ProvinceRankInfo;
using Brisko::UIRankModel;
using Brisko::UIRankView;
using Brisko::UISettingModel;
using Brisko::UISettingView;
using Brisko::UIUserInfoModel;
using Brisko::UIUserInfoView;
using BriskoTestSupport::MenuWorld;

// Drives the profile, ranking and settings screens through a MenuWorld and checks what their views
// show, what is stored in the preferences and what music is played. A test first puts its data on
// the account's user or in the shared preferences, then opens a screen and reads the widgets of
// its view. That order matters, because the checks expect a screen to show the data as it stood
// when it was shown. Tests that look at a second state close the screen and open it again.
// Pictures, downloads and music arrive later, so the tests pump the world until they are there.
class ProfileScreensTest : public ::testing::Test {
 protected:
  // Shows the screen and waits for its layout, since the view exists only once that has loaded.
  // Gives null when the wait fails, so callers assert on the result before they touch a widget.
  template <typename TModel, typename TView>
  TView* Open() {
    auto* model = world.ui->Show<TModel>();
    return world.WaitForView(model) ? model->template GetView<TView>() : nullptr;
  }
  static std::string TextOf(Engine::Widget* row, const char* path) {
    Engine::Widget* w = row ? row->Find(path) : nullptr;
    auto* text = w ? w->GetComponent<Engine::UI::Text>() : nullptr;
    return text ? text->Value : "<none>";
  }
  // The rows made in the ranking's list, in order.
  static std::vector<Engine::Widget*> Rows(UIRankView* view) {
    // The pointers are borrowed from the layout's children. They must not be used after the screen
    // closes; fetch them again from the new view.
    std::vector<Engine::Widget*> rows;
    for (const auto& child : view->Layout->Children()) rows.push_back(child.get());
    return rows;
  }
  // Swaps in a whole new read-only list rather than editing the one in place. Call it before
  // opening the ranking, which builds its rows when it is shown.
  void SetRanks(std::vector<ProvinceRankInfo> ranks) {
    world.account->User.PRankInfos = std::make_shared<const std::vector<ProvinceRankInfo>>(std::move(ranks));
  }

  MenuWorld world;
};

TEST_F(ProfileScreensTest, TheMedalFollowsTodaysBest) {
  struct Case {
    int32_t score;
    const char* picture;
    const char* text;
  };
  // The scores sit on both sides of each limit: 100 is gold and 99 silver, 80 silver and 79
  // bronze, 50 bronze and 49 no medal. A limit moved by one point fails here.
  for (const Case c :
       {Case{150, "GUI_4", "摘金"}, Case{100, "GUI_4", "摘金"}, Case{99, "GUI_5", "摘银，可以继续冲击金牌哦"},
        Case{80, "GUI_5", "摘银，可以继续冲击金牌哦"}, Case{79, "GUI_6", "摘铜，可以继续冲击银牌哦"},
        Case{50, "GUI_6", "摘铜，可以继续冲击银牌哦"}, Case{49, "GUI_46", "50分铜牌，80分银牌，100分摘金"},
        Case{0, "GUI_46", "50分铜牌，80分银牌，100分摘金"}}) {
    EXPECT_EQ(UIUserInfoModel::GetRatingImage(c.score),
              std::string("Assets/GameRes/UI/Sprite/GUI[") + c.picture + "]")
        << c.score;
    EXPECT_EQ(UIUserInfoModel::GetRatingText(c.score), c.text) << c.score;
  }
}

TEST_F(ProfileScreensTest, TheProfileShowsTheUsersNumbersAndBirthDate) {
  Brisko::GameUserInfo& user = world.account->User;
  user.WinScore = 85;
  user.CreateTime = 1682899200;  // 2023-05-01 00:00:00 UTC
  user.AllWinTimes = 12;
  user.AllClearTimes = 345;
  user.AllScore = 6789;
  auto* view = Open<UIUserInfoModel, UIUserInfoView>();
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->UserID->Value, "10001");
  EXPECT_EQ(view->UserName->Value, "测试玩家");
  EXPECT_EQ(view->TodayMaxScore->Value, "85");
  // The creation time is exactly midnight UTC, so a conversion in a time zone west of UTC would
  // show 30 April instead.
  EXPECT_EQ(view->Birthday->Value, "于2023年05月01日诞生");
  EXPECT_EQ(view->AllWinTimes->Value, "12");
  EXPECT_EQ(view->AllClearTimes->Value, "345");
  EXPECT_EQ(view->AllScore->Value, "6789");
  EXPECT_EQ(view->RatingText->Value, "摘银，可以继续冲击金牌哦");
  // Without a head picture address the default head is the one of the player's uid.
  EXPECT_EQ(view->HeadIcon->SpriteRef, world.config->DefaultHead(10001));
  // 1001 is the picture the menu's province rows use for a province without its own; a head must
  // not end up with it.
  EXPECT_NE(view->HeadIcon->SpriteRef, world.config->petsImageSprites.at(1001));
  // The silver medal arrives from the medal sheet.
  ASSERT_TRUE(world.Pump([&] { return view->Rating->Enabled && view->Rating->SpriteRef; }));
  // The score of 85 falls in the silver band, 80 to 99, hence the same sprite name as in the medal
  // table above.
  EXPECT_EQ(view->Rating->SpriteRef->Name, "GUI_5");
}

// A head picture address is downloaded onto the head; one that fails leaves the laid-out head.
TEST_F(ProfileScreensTest, TheHeadComesFromItsAddressAndAFailureKeepsTheLaidOutOne) {
  std::string png;
  {
    // Read as binary, because text mode may translate line ends on some platforms and damage the
    // picture.
    std::ifstream file(std::string(BRISKO_SOURCE_DIR) + "/assets/GameRes/UI/Menu/IconVigor.png",
                       std::ios::binary);
    png.assign(std::istreambuf_iterator<char>(file), {});
  }
  ASSERT_FALSE(png.empty());
  // The handler holds the picture by reference, so the string has to be declared before the server
  // and outlive it.
  TinyHttpServer web([&](const std::string&, const std::string& path, const std::string&) {
    return path == "/head.png" ? TinyHttpServer::Response{200, png, "Content-Type: image/png\r\n"}
                               : TinyHttpServer::Response{404, "", ""};
  });
  world.account->User.HeadUrl = web.Url("/head.png");
  auto* view = Open<UIUserInfoModel, UIUserInfoView>();
  ASSERT_NE(view, nullptr);
  // Taken right after opening, before the download is in, so that the wait below can see the
  // sprite change.
  const auto laidOut = view->HeadIcon->SpriteRef;
  ASSERT_TRUE(world.Pump([&] { return view->HeadIcon->SpriteRef != laidOut; }));
  EXPECT_EQ(view->HeadIcon->SpriteRef->W, 96);
  view->Close();
  world.Frames(1);

  // Set up before the screen opens, so the failure message cannot slip by before anyone listens.
  BriskoTestSupport::LogLines log;
  world.account->User.HeadUrl = web.Url("/missing.png");
  view = Open<UIUserInfoModel, UIUserInfoView>();
  ASSERT_NE(view, nullptr);
  const auto before = view->HeadIcon->SpriteRef;
  // A failed download changes nothing on screen, so its log line is the sign that the attempt is
  // over. Comparing the sprites without this wait could pass while the request was still running.
  ASSERT_TRUE(world.Pump([&] { return log.Contains("head picture download failed"); }));
  EXPECT_EQ(view->HeadIcon->SpriteRef, before);
}

TEST_F(ProfileScreensTest, AnAccountBornAtTheEpochShowsItsFirstDay) {
  // Zero counts as a real date here, not as a missing one.
  world.account->User.CreateTime = 0;
  auto* view = Open<UIUserInfoModel, UIUserInfoView>();
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->Birthday->Value, "于1970年01月01日诞生");
}

TEST_F(ProfileScreensTest, TheRankingListsEveryProvinceWithColoursNumbersAndTheOwnMarker) {
  world.account->User.Province = "四川省";
  // Two provinces share 90 points: they still get places 2 and 3, in list order, rather than a
  // shared place.
  SetRanks({{"上海市", 120}, {"四川省", 90}, {"北京市", 90}, {"广东省", 40}, {"海外", 3}});
  auto* view = Open<UIRankModel, UIRankView>();
  ASSERT_NE(view, nullptr);
  auto rows = Rows(view);
  ASSERT_EQ(rows.size(), 5u);
  // The first three places have a colour of their own; the fourth and later ones share the last.
  const Engine::Color colours[] = {{253, 214, 0, 255},
                                   {158, 245, 133, 255},
                                   {140, 216, 216, 255},
                                   {250, 250, 250, 255},
                                   {250, 250, 250, 255}};
  const char* names[] = {"上海市", "四川省", "北京市", "广东省", "海外"};
  const char* scores[] = {"120", "90", "90", "40", "3"};
  for (size_t i = 0; i < rows.size(); ++i) {
    EXPECT_TRUE(rows[i]->ActiveSelf()) << i;
    EXPECT_EQ(rows[i]->Find("RankImage")->GetComponent<Engine::UI::Image>()->Tint, colours[i]) << i;
    EXPECT_EQ(TextOf(rows[i], "RankImage/Text"), std::to_string(i + 1));
    EXPECT_EQ(TextOf(rows[i], "Name"), names[i]);
    EXPECT_EQ(TextOf(rows[i], "Score"), scores[i]);
    EXPECT_EQ(rows[i]->Find("My")->ActiveSelf(), i == 1) << names[i];
  }
  EXPECT_FALSE(view->RankInfo->ActiveSelf()) << "the template stays hidden";
  // Laid out one below the other.
  world.Frames(1);
  // Y grows downwards, and one unit of overlap is allowed for rounding: after a row at 100 with
  // height 40, the next must start beyond 139.
  for (size_t i = 1; i < rows.size(); ++i)
    EXPECT_GT(rows[i]->WorldRect().Y, rows[i - 1]->WorldRect().Y + rows[i - 1]->WorldRect().H - 1) << i;
}

TEST_F(ProfileScreensTest, AnEmptyOrMissingRankingShowsNoRowsAndAnUnknownProvinceNoMarker) {
  auto* view = Open<UIRankModel, UIRankView>();
  ASSERT_NE(view, nullptr);
  EXPECT_TRUE(Rows(view).empty()) << "no list yet";
  EXPECT_TRUE(view->Owner()->Find("ScrollView/Empty")->ActiveSelf());
  view->Close();
  world.Frames(1);

  // A province that is not in the list, so no row may carry the player's marker.
  world.account->User.Province = "火星";
  SetRanks({{"上海市", 120}, {"四川省", 90}});
  view = Open<UIRankModel, UIRankView>();
  ASSERT_NE(view, nullptr);
  for (Engine::Widget* row : Rows(view)) EXPECT_FALSE(row->Find("My")->ActiveSelf());
  EXPECT_FALSE(view->Owner()->Find("ScrollView/Empty")->ActiveSelf());
}

// Each show builds the rows afresh from the list as it is now.
TEST_F(ProfileScreensTest, ReopeningTheRankingDoesNotPileUpRows) {
  SetRanks({{"上海市", 120}, {"四川省", 90}});
  // If the first round's rows were left behind, the second would count 4 instead of 2.
  for (int round = 0; round < 2; ++round) {
    auto* view = Open<UIRankModel, UIRankView>();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(Rows(view).size(), 2u) << round;
    ASSERT_TRUE(world.Tap(view->BtnClose->Owner()));
    EXPECT_TRUE(world.Screens().empty());
    world.Frames(1);
  }
}

TEST_F(ProfileScreensTest, SettingsShowTheStoredSwitchesAndOpeningChangesNothing) {
  Engine::Preferences& prefs = Engine::Preferences::Shared();
  // Stored as 1 for on and 2 for off.
  prefs.SetInt("Music", 2);
  prefs.SetInt("AudioEffect", 1);
  auto* view = Open<UISettingModel, UISettingView>();
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->MusicToggle->Value(), 0.0f);
  EXPECT_EQ(view->AudioEffectToggle->Value(), 1.0f);
  EXPECT_EQ(prefs.GetInt("Music"), 2);
  EXPECT_EQ(prefs.GetInt("AudioEffect"), 1);
  // Gives a sound wrongly started by opening the screen a few frames to show up.
  world.Frames(3);
  EXPECT_TRUE(world.Played().empty());
}

// A switch is on only at exactly 1.0: anything less turns it off and snaps it to 0.0.
TEST_F(ProfileScreensTest, ASwitchBelowFullTurnsItsSoundOffAndSnapsToZero) {
  struct Case {
    const char* key;
    float dragged;
    int stored;
    float shown;
  };
  for (const Case c : {Case{"AudioEffect", 0.7f, 2, 0.0f}, Case{"AudioEffect", 1.0f, 1, 1.0f},
                       Case{"Music", 0.7f, 2, 0.0f}, Case{"Music", 0.99f, 2, 0.0f}}) {
    // Starts from the opposite of the expected choice, so the check below proves that the value
    // was written. For the first case 1 is stored beforehand and 2 must replace it.
    Engine::Preferences::Shared().SetInt(c.key, c.stored == 1 ? 2 : 1);
    auto* view = Open<UISettingModel, UISettingView>();
    ASSERT_NE(view, nullptr);
    Engine::UI::Slider* slider = std::string(c.key) == "Music" ? view->MusicToggle : view->AudioEffectToggle;
    // Setting the value runs the change handler, which stores the choice and may move the slider
    // again. At 0.99 the switch still goes off, so nothing is rounded up.
    slider->SetValue(c.dragged);
    EXPECT_EQ(Engine::Preferences::Shared().GetInt(c.key), c.stored) << c.key << " " << c.dragged;
    EXPECT_EQ(slider->Value(), c.shown) << c.key << " " << c.dragged;
    view->Close();
    world.Frames(1);
  }
}

// A tap anywhere on a switch flips it, through the pointer path a player uses; the stored choice and
// the switch are then exactly on (1, 1.0) or off (2, 0.0). A drag still decides by where it ends.
TEST_F(ProfileScreensTest, ATapOnASwitchTogglesIt) {
  Engine::Preferences& prefs = Engine::Preferences::Shared();
  prefs.SetInt("Music", 1);
  prefs.SetInt("AudioEffect", 2);
  auto* view = Open<UISettingModel, UISettingView>();
  ASSERT_NE(view, nullptr);
  struct Case {
    const char* what;
    Engine::UI::Slider* slider;
    const char* key;
    float across;  // where on the switch, from its left end (0) to its right end (1)
    int stored;
    float shown;
  };
  const Case cases[] = {
      {"music off, tapped at its right end", view->MusicToggle, "Music", 0.99f, 2, 0.0f},
      {"music on again, tapped at its left end", view->MusicToggle, "Music", 0.02f, 1, 1.0f},
      {"effects on, tapped at its right end", view->AudioEffectToggle, "AudioEffect", 0.99f, 1, 1.0f},
      {"effects off, tapped in the middle", view->AudioEffectToggle, "AudioEffect", 0.5f, 2, 0.0f},
  };
  // The cases build on each other, so their order matters: each tap starts from the state the last
  // one on that switch left. The second and third show that position does not decide: a tap at
  // 0.02 turns music on, and one at 0.99 turns the effects on, where the slider value alone would
  // mean off.
  for (const Case& c : cases) {
    const Engine::RectF r = c.slider->Owner()->WorldRect();
    world.input->Tap({r.X + r.W * c.across, r.Y + r.H / 2});
    EXPECT_EQ(prefs.GetInt(c.key), c.stored) << c.what;
    EXPECT_EQ(c.slider->Value(), c.shown) << c.what;
  }
  // Music is on again after the taps above, so the stored 2 comes from this drag, released at 0.4
  // of the width.
  const Engine::RectF r = view->MusicToggle->Owner()->WorldRect();
  world.input->PointerDown({r.X + r.W * 0.9f, r.Y + r.H / 2});
  world.input->PointerMove({r.X + r.W * 0.5f, r.Y + r.H / 2});
  world.input->PointerUp({r.X + r.W * 0.4f, r.Y + r.H / 2});
  EXPECT_EQ(prefs.GetInt("Music"), 2) << "dragged to the middle";
  EXPECT_EQ(view->MusicToggle->Value(), 0.0f);
}

TEST_F(ProfileScreensTest, SwitchingMusicOnPlaysTheMenuMusicAndOffStopsIt) {
  // Stored as off, so that moving the slider to 1.0 is a real change.
  Engine::Preferences::Shared().SetInt("Music", 2);
  auto* view = Open<UISettingModel, UISettingView>();
  ASSERT_NE(view, nullptr);
  view->MusicToggle->SetValue(1.0f);
  EXPECT_EQ(Engine::Preferences::Shared().GetInt("Music"), 1);
  const std::string mainKey = Brisko::AudioManager::ClipKey("MainAudio");
  ASSERT_TRUE(world.Pump([&] { return !world.Played().empty(); }));
  EXPECT_EQ(world.Played(), std::vector<std::string>{mainKey});
  auto* manager = Brisko::AudioManager::Find();
  ASSERT_NE(manager, nullptr);
  EXPECT_TRUE(manager->Sources()[0]->IsPlaying());

  view->MusicToggle->SetValue(0.4f);
  EXPECT_EQ(Engine::Preferences::Shared().GetInt("Music"), 2);
  EXPECT_FALSE(manager->Sources()[0]->IsPlaying());
  // Still the one play from before: switching off starts nothing.
  EXPECT_EQ(world.Played().size(), 1u);
}

TEST_F(ProfileScreensTest, OtherSwitchTypesAreIgnored) {
  auto* model = world.ui->Show<UISettingModel>();
  ASSERT_TRUE(world.WaitForView(model));
  // Moves the slider without running the handler, so nothing is stored yet and the calls below are
  // the only ones that could write a key.
  model->GetView<UISettingView>()->MusicToggle->SetValueWithoutNotify(0.5f);
  for (int type : {0, 3, -1}) model->OnSliderChange(type);
  // Relies on neither key being stored when the test begins.
  EXPECT_FALSE(Engine::Preferences::Shared().HasKey("Music"));
  EXPECT_FALSE(Engine::Preferences::Shared().HasKey("AudioEffect"));
}

TEST_F(ProfileScreensTest, Screenshots) {
  world.account->User.Province = "四川省";
  SetRanks({{"上海市", 120}, {"四川省", 90}, {"北京市", 90}, {"广东省", 40}, {"天津市", 12}, {"海外", 3}});
  // The extra parentheses keep the comma between the template arguments from splitting the macro's
  // arguments.
  ASSERT_NE((Open<UIRankModel, UIRankView>()), nullptr);
  world.Frames(2);
  ASSERT_TRUE(BriskoTestSupport::SaveScreenshot("ranking.png"));
  world.ui->Close<UIRankModel>();
  world.Frames(1);

  Engine::Preferences::Shared().SetInt("AudioEffect", 2);
  ASSERT_NE((Open<UISettingModel, UISettingView>()), nullptr);
  world.Frames(2);
  ASSERT_TRUE(BriskoTestSupport::SaveScreenshot("settings.png"));
  world.ui->Close<UISettingModel>();
  world.Frames(1);

  Brisko::GameUserInfo& user = world.account->User;
  user.CreateTime = 1682899200;
  user.AllWinTimes = 12;
  user.AllClearTimes = 345;
  user.AllScore = 6789;
  // One score from each band, so every medal picture and the one for no medal gets its own
  // screenshot.
  for (const auto& [score, name] :
       {std::pair{100, "gold"}, std::pair{85, "silver"}, std::pair{60, "bronze"}, std::pair{20, "none"}}) {
    user.WinScore = score;
    auto* view = Open<UIUserInfoModel, UIUserInfoView>();
    ASSERT_NE(view, nullptr);
    // The medal picture loads after the view, so a screenshot taken at once could lack it.
    ASSERT_TRUE(world.Pump([&] { return view->Rating->Enabled && view->Rating->SpriteRef; }));
    world.Frames(2);
    ASSERT_TRUE(BriskoTestSupport::SaveScreenshot(std::string("profile_") + name + ".png"));
    world.ui->Close<UIUserInfoModel>();
    world.Frames(1);
  }
}

}  // namespace
