#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <thread>

#include "client/LaunchOptions.h"
#include "client/ads/AdSetting.h"
#include "client/ads/AppDownloadListener.h"
#include "client/ads/CsjADMain.h"
#include "client/ads/RewardVideoAdListener.h"
#include "engine/render/HeadlessBackend.h"
#include "engine/sdk/AdSdk.h"
#include "support/LogCapture.h"
#include "support/pictures/ReferenceCheck.h"
#include "support/ui/UiTestWorld.h"

namespace {

using Brisko::AdSetting;
using Brisko::CsjADMain;
using BriskoTestSupport::LogCapture;
using Engine::LogLevel;

// The component on a menu area of a headless game with a manual clock, an information label
// beside it, and the ad SDK stand-in with a 2 s load and a 3 s video.
class CsjADMainTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto setting = std::make_shared<AdSetting>();
    setting->LoadSeconds = 2;
    setting->VideoSeconds = 3;
    // pcMode is read here, so a derived fixture has to set it in its constructor, before SetUp
    // runs.
    setting->PcMode = pcMode;
    Velmora::Core::GameContext::Instance()->AddSetting(setting);
    Engine::Widget* menu = world.ui->RootWidget()->CreateChild("MainUI");
    label = menu->CreateChild("Information")->AddComponent<Engine::UI::Text>();
    ad = menu->AddComponent<CsjADMain>();
    ad->information = label;
    world.Frames(1);
  }

  void Advance(double seconds) {
    // Adding 0.5 rounds to the nearest frame: 2.2 s gives 132 frames of 16,667 microseconds,
    // 2.200044 s in total, just past the 2 s load.
    for (int frames = static_cast<int>(seconds * 60 + 0.5); frames > 0; --frames) {
      world.clock->AdvanceMicros(16'667);
      world.Frames(1);
    }
  }
  // Starts the SDK and waits for a video to be ready.
  void LoadVideo() {
    ad->InitConfig({});
    ad->LoadExpressRewardAd();
    Advance(2.2);
    ASSERT_EQ(ad->isLoad, 2);
    ASSERT_NE(ad->rewardAd, nullptr);
  }
  // Needs a held video: after a close or a new load rewardAd is null and there is nothing to
  // dereference.
  Engine::IRewardAdInteractionListener& Interaction() { return *ad->rewardAd->InteractionListener(); }

  bool pcMode = false;
  BriskoTestSupport::UiTestWorld world;
  Engine::UI::Text* label = nullptr;
  CsjADMain* ad = nullptr;
};

TEST_F(CsjADMainTest, ASecondInitConfigNeitherStartsTheSdkAgainNorRunsItsCallback) {
  int finished = 0;
  ad->InitConfig([&] { ++finished; });
  EXPECT_EQ(finished, 1) << "at once, without waiting for the SDK";
  ad->InitConfig([&] { ++finished; });
  EXPECT_EQ(finished, 1);
  EXPECT_EQ(Engine::AdSdk::Shared().InitRequests(), 1);
  EXPECT_TRUE(ad->isInit);
  EXPECT_EQ(CsjADMain::expressRewardAdId, "948000001");
}

TEST_F(CsjADMainTest, AWatchedVideoGrantsOneRewardAndClosingDropsIt) {
  EXPECT_EQ(ad->isPC, -1);
  ad->InitConfig({});
  ad->LoadExpressRewardAd();
  // The tests see isLoad at -1 before a load is asked for, 0 while it is pending, 1 after a
  // failure and 2 once the video is cached.
  EXPECT_EQ(ad->isLoad, 0);
  LogCapture log;
  Advance(2.2);
  EXPECT_EQ(ad->isLoad, 2);
  EXPECT_EQ(label->Value, "") << "the SDK's status lines are for the log, not the player";
  EXPECT_EQ(log.Count(LogLevel::kInfo, "[CsjADMain] reward video ready"), 1u);

  ad->ShowExpressRewardAd();
  // A show sets result to 0, and a valid reward turns it into 1. Before a show it is -1, so a
  // caller can tell no show from an unrewarded one.
  EXPECT_EQ(ad->result, 0);
  ASSERT_NE(world.Find("AdOverlay"), nullptr) << "above every screen, under the UI root";
  Advance(2);
  EXPECT_EQ(ad->result, 0);
  // 2 s and 1.2 s make 3.2 s, past the end of the 3 s video; at 2 s the reward was still to come.
  Advance(1.2);
  EXPECT_EQ(ad->result, 1);
  world.Tap("AdOverlay/BtnClose");
  EXPECT_EQ(ad->rewardAd, nullptr) << "every show needs a new load";
  EXPECT_EQ(label->Value, "");
  EXPECT_EQ(log.Count(LogLevel::kInfo, "reward arrived: valid True"), 1u);
  EXPECT_EQ(log.Count(LogLevel::kInfo, "reward video closed"), 1u);
  world.Frames(1);
  EXPECT_EQ(world.Find("AdOverlay"), nullptr);
}

// Drawn without a window and written as a PNG to look at: the dark cover over the menu, the video
// panel, the countdown and the skip button.
TEST_F(CsjADMainTest, TheVideoCoversTheScreenWithItsCountdown) {
  LoadVideo();
  ad->ShowExpressRewardAd();
  Advance(1);
  Engine::HeadlessBackend backend(540, 960);
  const std::filesystem::path out =
      std::filesystem::path(BRISKO_DATA_DIR).parent_path() / "screenshots" / "ad_video.png";
  std::filesystem::create_directories(out.parent_path());
  std::string error;
  ASSERT_TRUE(backend.SaveScreenshot(out.string(), &error)) << error;
  EXPECT_TRUE(BriskoTestSupport::MatchesReference(out));
  // Half scale: canvas point (x, y) is pixel (x / 2, y / 2).
  const uint32_t cover = backend.PixelAt(20, 20) >> 8;
  const uint32_t video = backend.PixelAt(270, 410) >> 8;
  EXPECT_LT((cover >> 16) & 0xFF, 40u) << std::hex << cover;
  EXPECT_GT(video & 0xFF, (video >> 16) & 0xFF) << "the blue video panel, " << std::hex << video;
}

TEST_F(CsjADMainTest, LoadingWhileAVideoIsHeldDisposesItFirst) {
  LoadVideo();
  // This extra reference keeps the video alive after the component lets go of it, so its disposed
  // state can still be read.
  std::shared_ptr<Engine::RewardVideoAd> held = ad->rewardAd;
  ad->LoadExpressRewardAd();
  EXPECT_TRUE(held->IsDisposed());
  EXPECT_EQ(ad->rewardAd, nullptr);
  EXPECT_EQ(ad->isLoad, 0);
}

TEST_F(CsjADMainTest, AnInvalidRewardGrantsNothing) {
  LoadVideo();
  ad->ShowExpressRewardAd();
  Interaction().OnRewardArrived(false, 0, {});
  EXPECT_EQ(ad->result, 0);
}

TEST_F(CsjADMainTest, TwoRewardsInOneShowGrantOnce) {
  LoadVideo();
  ad->ShowExpressRewardAd();
  LogCapture log;
  Interaction().OnRewardArrived(true, 0, {});
  Interaction().OnRewardArrived(true, 0, {});
  EXPECT_EQ(ad->result, 1);
#ifdef VELMORA_LOG_ALL
  EXPECT_EQ(log.Count(LogLevel::kInfo, "reward granted"), 1u) << "the second is ignored";
#endif
  ad->result = -1;  // the menu has taken the reward
  Interaction().OnRewardArrived(true, 0, {});
  EXPECT_EQ(ad->result, -1) << "no show in progress";
}

TEST_F(CsjADMainTest, ShowingWithoutAVideoTellsThePlayerAndGrantsNothing) {
  LogCapture log;
  ad->InitConfig({});
  ad->ShowExpressRewardAd();
  EXPECT_EQ(ad->result, -1);
  EXPECT_EQ(label->Value, "请先加载广告");
  EXPECT_EQ(log.Count(LogLevel::kError, "请先加载广告"), 1u);
}

TEST_F(CsjADMainTest, AVideoSkippedBeforeItsRewardGrantsNothing) {
  LoadVideo();
  ad->ShowExpressRewardAd();
  Advance(1);
  world.Tap("AdOverlay/BtnSkip");
  // The 2 s left of the video pass here with time to spare, so a reward still running on its timer
  // after the skip would show in result.
  Advance(5);
  EXPECT_EQ(ad->result, 0);
  EXPECT_EQ(ad->rewardAd, nullptr);
}

// Asked for on the command line (--debug-text), the status lines show on the label as well.
TEST_F(CsjADMainTest, TheDebugTextOptionPutsTheStatusLinesOnTheLabel) {
  // The options are static and outlive the test, so they are saved and put back; otherwise later
  // tests in the same process that expect an empty label would fail.
  const Brisko::LaunchOptions saved = Brisko::LaunchOptions::Current();
  Brisko::LaunchOptions debug = saved;
  debug.DebugText = true;
  Brisko::LaunchOptions::SetCurrent(debug);
  LoadVideo();
  EXPECT_EQ(label->Value, "Reward video cached");
  ad->ShowExpressRewardAd();
  Advance(3.2);
  EXPECT_EQ(label->Value.rfind("Reward video reward arrived: valid True", 0), 0u) << label->Value;
  Brisko::LaunchOptions::SetCurrent(saved);
}

TEST_F(CsjADMainTest, AFailedLoadLogsTheNetworksMessage) {
  LogCapture log;
  ad->InitConfig({});
  Engine::AdSdkOptions options = Engine::AdSdk::Shared().Options();
  options.FailLoadsWith = "no ad to show";
  Engine::AdSdk::Shared().Configure(options);
  ad->LoadExpressRewardAd();
  Advance(2.2);
  EXPECT_EQ(ad->isLoad, 1);
  EXPECT_EQ(label->Value, "");
  EXPECT_EQ(log.Count(LogLevel::kError, "no ad to show (code 20001)"), 1u);
}

TEST_F(CsjADMainTest, CallbacksFromAnotherThreadOnlyKeepTheVideoAndItsCachedState) {
  ad->InitConfig({});
  auto listener = std::make_shared<CsjADMain::RewardVideoAdListener>(ad);
  auto video =
      std::make_shared<Engine::RewardVideoAd>(Engine::AdSlot{}, Engine::RewardVideoAd::MediaExtraInfo{}, 3);
  label->Value = "before";
  // Joining before the checks means the thread's writes are finished and visible, so the test
  // needs no lock of its own.
  std::thread([&] {
    listener->OnError(20001, "no ad to show");
    listener->OnRewardVideoCached();
  }).join();
  // Neither the error nor the overload without an argument may touch isLoad from another thread;
  // the overload given the video does set it to 2 further down.
  EXPECT_EQ(ad->isLoad, -1);
  std::thread([&] { listener->OnRewardVideoAdLoad(video); }).join();
  EXPECT_EQ(ad->rewardAd, video) << "the video is kept with its listeners";
  ASSERT_NE(video->InteractionListener(), nullptr);
  std::thread([&] { listener->OnRewardVideoCached(video); }).join();
  EXPECT_EQ(ad->isLoad, 2);
  // Sets up a show in progress by hand. Without it a reward would be ignored for that reason
  // alone, and the check would say nothing about the thread.
  ad->result = 0;
  std::thread([&] {
    video->InteractionListener()->OnRewardArrived(true, 0, {});
    video->InteractionListener()->OnAdClose();
  }).join();
  EXPECT_EQ(ad->result, 0);
  EXPECT_EQ(ad->rewardAd, video);
  EXPECT_EQ(label->Value, "before");
}

TEST_F(CsjADMainTest, AnOldVideoClosingAfterANewOneArrivedLeavesTheNewOne) {
  LoadVideo();
  std::shared_ptr<Engine::RewardVideoAd> first = ad->rewardAd;
  ad->ShowExpressRewardAd();
  auto second =
      std::make_shared<Engine::RewardVideoAd>(Engine::AdSlot{}, Engine::RewardVideoAd::MediaExtraInfo{}, 3);
  ad->rewardAd = second;
  // The close callback belongs to the first video, so it may drop rewardAd only while that is
  // still the same video.
  first->InteractionListener()->OnAdClose();
  EXPECT_EQ(ad->rewardAd, second);
  EXPECT_FALSE(second->IsDisposed());
}

// One download event with the label text it must leave. The error flag says whether that text is
// also logged as an error, which is expected for the failed download alone.
struct DownloadCase {
  const char* label;
  std::function<void(Engine::IAppDownloadListener&)> event;
  std::string status;
  bool error;
};

class CsjADMainDownloadTest : public CsjADMainTest, public ::testing::WithParamInterface<DownloadCase> {};

TEST_P(CsjADMainDownloadTest, WritesTheDownloadStatus) {
  ad->InitConfig({});
  LogCapture log;
  CsjADMain::AppDownloadListener listener(ad);
  GetParam().event(listener);
  EXPECT_EQ(label->Value, GetParam().status);
  EXPECT_EQ(log.Count(LogLevel::kError, GetParam().status), GetParam().error ? 1u : 0u);
}

// The label becomes part of the test name, so it must be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Events, CsjADMainDownloadTest,
    ::testing::Values(DownloadCase{"Active", [](auto& l) { l.OnDownloadActive(100, 10, "a.apk", "A"); },
                                   "下载中，点击下载区域暂停", false},
                      DownloadCase{"Paused", [](auto& l) { l.OnDownloadPaused(100, 10, "a.apk", "A"); },
                                   "下载暂停，点击下载区域继续", false},
                      DownloadCase{"Failed", [](auto& l) { l.OnDownloadFailed(100, 10, "a.apk", "A"); },
                                   "下载失败，点击下载区域重新下载", true},
                      DownloadCase{"Finished", [](auto& l) { l.OnDownloadFinished(100, "a.apk", "A"); },
                                   "下载完成", false},
                      DownloadCase{"Installed", [](auto& l) { l.OnInstalled("a.apk", "A"); },
                                   "安装完成，点击下载区域打开", false},
                      DownloadCase{"Idle", [](auto& l) { l.OnIdle(); }, "", false}),
    [](const auto& info) { return std::string(info.param.label); });

class CsjADMainPcModeTest : public CsjADMainTest {
 protected:
  CsjADMainPcModeTest() { pcMode = true; }
};

TEST_F(CsjADMainPcModeTest, PcModeOffersNoVideos) {
  EXPECT_EQ(ad->isPC, 1);
  ad->InitConfig({});
  ad->LoadExpressRewardAd();
  Advance(60);
  EXPECT_EQ(ad->isLoad, 0) << "a load is never answered";
  EXPECT_EQ(ad->rewardAd, nullptr);
}

struct SettingCase {
  const char* label;
  const char* json;
  const char* error;  // empty when the document is accepted
};

class AdSettingTest : public ::testing::TestWithParam<SettingCase> {};

TEST_P(AdSettingTest, ReadsOrRefusesTheDocument) {
  std::string error;
  // parse throws on malformed JSON, so the cases must be well formed; what is under test is how
  // the fields are judged.
  auto setting = AdSetting::FromJson(nlohmann::json::parse(GetParam().json), &error);
  if (*GetParam().error) {
    EXPECT_EQ(setting, nullptr);
    EXPECT_EQ(error, GetParam().error);
  } else {
    ASSERT_NE(setting, nullptr) << error;
  }
}

// The ranges differ at the low end: LoadSeconds may be 0 and is refused at -1, while VideoSeconds
// starts at 1 and is refused at 0. An empty object passes, so no field is required.
INSTANTIATE_TEST_SUITE_P(
    Documents, AdSettingTest,
    ::testing::Values(
        SettingCase{"Shipped", R"({"type":"AdSetting","Mode":"pc","ExpressRewardAdId":"948000001"})", ""},
        SettingCase{"Empty", R"({})", ""},
        SettingCase{"UnknownMode", R"({"Mode":"tv"})", "field Mode must be \"video\" or \"pc\""},
        SettingCase{"NumericId", R"({"ExpressRewardAdId":948000001})",
                    "field ExpressRewardAdId must be text"},
        SettingCase{"NegativeLoad", R"({"LoadSeconds":-1})",
                    "field LoadSeconds must be a number from 0 to 60"},
        SettingCase{"ZeroVideo", R"({"VideoSeconds":0})",
                    "field VideoSeconds must be a number from 1 to 60"}),
    [](const auto& info) { return std::string(info.param.label); });

}  // namespace
