/*
 * Drives the ad SDK's reward video from load to close on a manual clock, so seconds of loading and
 * playing pass without real waiting. The fixture configures and starts the shared SDK, and one
 * listener, used for both loading and interaction, writes each callback down as text. Tests
 * advance the clock frame by frame, tap the overlay through the input system and compare the
 * recorded texts, so both the order and the absence of callbacks are checked. The SDK is a shared
 * object, so tests needing other options reset it before configuring it again.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Application.h"
#include "engine/input/InputSystem.h"
#include "engine/scene/Scene.h"
#include "engine/sdk/AdSdk.h"
#include "engine/sdk/RewardVideoAd.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "support/LogCapture.h"

namespace {

using namespace Engine;

// Writes down every callback it hears, in order.
struct RecordingListener : IRewardVideoAdListener, IRewardAdInteractionListener {
  std::vector<std::string> events;
  std::shared_ptr<RewardVideoAd> ad;
  // Runs inside OnAdClose, after "close" is recorded, so a test can act while the video is still
  // calling its listener.
  std::function<void()> onClose;

  void OnError(int code, const std::string& message) override {
    events.push_back("error " + std::to_string(code) + " " + message);
  }
  void OnRewardVideoAdLoad(std::shared_ptr<RewardVideoAd> loaded) override {
    events.push_back("loaded");
    ad = loaded;
  }
  void OnRewardVideoCached() override { events.push_back("cached"); }
  // Compares pointers: the cached video must be the very object handed over by the load callback,
  // so a cached call before any load would count as another video.
  void OnRewardVideoCached(std::shared_ptr<RewardVideoAd> cached) override {
    events.push_back(cached == ad ? "cached with the video" : "cached with another video");
  }
  void OnExpressRewardVideoAdLoad(std::shared_ptr<RewardVideoAd>) override { events.push_back("express"); }
  void OnAdShow() override { events.push_back("show"); }
  void OnAdVideoBarClick() override { events.push_back("bar"); }
  void OnAdClose() override {
    events.push_back("close");
    if (onClose) onClose();
  }
  void OnVideoComplete() override { events.push_back("complete"); }
  void OnVideoSkip() override { events.push_back("skip"); }
  void OnVideoError() override { events.push_back("video error"); }
  // A bool goes through std::to_string as a number, so a verified reward of one reads "verify 1
  // 1".
  void OnRewardVerify(bool verify, int amount, const std::string&, int, float) override {
    events.push_back("verify " + std::to_string(verify) + " " + std::to_string(amount));
  }
  void OnRewardArrived(bool valid, int, const std::map<std::string, std::string>&) override {
    events.push_back(valid ? "reward" : "invalid reward");
  }
  bool Heard(const std::string& event) const {
    return std::find(events.begin(), events.end(), event) != events.end();
  }
};

AdSlot Slot(std::string codeId = "948000001") {
  AdSlot slot;
  slot.CodeId = std::move(codeId);
  return slot;
}

class AdSdkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    AdSdkOptions options;
    options.LoadSeconds = 2;
    options.VideoSeconds = 3;
    AdSdk::Shared().Configure(options);
    AdSdk::Shared().Init({});
    listener = std::make_shared<RecordingListener>();
    app.RunFrame();  // the game clock starts with the first frame
  }
  void TearDown() override {
    // The recording listener and its video hold each other.
    if (listener->ad) listener->ad->Dispose();
    listener->ad.reset();
  }

  // Moves the game clock in frame-sized steps, running a frame after each.
  void Advance(double seconds) {
    // Adding 0.5 rounds to the nearest frame: 2.2 s gives 132 frames, or 2.200044 s of clock. The
    // clock moves before the frame runs, so that frame already sees the new time.
    for (int frames = static_cast<int>(seconds * 60 + 0.5); frames > 0; --frames) {
      clock->AdvanceMicros(16'667);
      app.RunFrame();
    }
  }
  // Loads a video and waits until it is cached.
  std::shared_ptr<RewardVideoAd> LoadedVideo() {
    // Loading takes 2 s, so 2.2 s leaves a dozen frames for the cached callbacks. The load events
    // are then cleared, so a test's list begins with what the show itself causes.
    AdSdk::Shared().CreateAdNative()->LoadRewardVideoAd(Slot(), listener);
    Advance(2.2);
    EXPECT_TRUE(listener->Heard("cached with the video"));
    listener->events.clear();
    listener->ad->SetRewardAdInteractionListener(listener);
    return listener->ad;
  }
  Widget* Overlay() const { return scene.FindRoot("AdOverlay"); }
  std::string Countdown() const {
    Widget* label = Overlay() ? Overlay()->Find("Countdown/Text") : nullptr;
    return label ? label->GetComponent<UI::Text>()->Value : "";
  }
  // The tap lands on the widget's centre and goes through the input system. The overlay must be up
  // and the path must exist.
  void TapOverlay(const std::string& path) { input.Tap(Overlay()->Find(path)->WorldRect().Center()); }

  // The order of these members matters: the application takes the clock, the scene the application
  // and the input system the scene, so each must be built before the next and outlive it.
  std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
  Application app{clock};
  Scene scene{&app};
  InputSystem input{&scene};
  std::shared_ptr<RecordingListener> listener;
};

TEST_F(AdSdkTest, AVideoLoadsAfterTheLoadTimeOfTheGameClockAndIsCachedAFrameLater) {
  AdSdk::Shared().CreateAdNative()->LoadRewardVideoAd(Slot(), listener);
  Advance(1.8);
  EXPECT_TRUE(listener->events.empty());
  // The predicate moves the clock itself, one frame per check, so the wait ends close to the
  // moment the load is reported.
  ASSERT_TRUE(app.RunUntil(
      [&] {
        clock->AdvanceMicros(16'667);
        return !listener->events.empty();
      },
      30));
  EXPECT_GE(app.Time(), 2.0);
  ASSERT_EQ(listener->events, (std::vector<std::string>{"loaded"}));
  // The clock stands still here, so the cached callbacks depend on another frame and not on more
  // time.
  app.RunFrame();
  EXPECT_EQ(listener->events, (std::vector<std::string>{"loaded", "cached", "cached with the video"}));
  EXPECT_EQ(listener->ad->GetMediaExtraInfo().ExpireTimestamp, clock->UnixSeconds() + 3600);
}

struct FailedLoadCase {
  const char* label;
  std::string codeId;
  std::string failWith;
  bool initialise;
  std::string event;
};

class AdSdkFailedLoadTest : public AdSdkTest, public ::testing::WithParamInterface<FailedLoadCase> {};

TEST_P(AdSdkFailedLoadTest, ReportsItsErrorToTheListener) {
  const FailedLoadCase& c = GetParam();
  // SetUp has already started the SDK, so without this the case that skips Init would not begin
  // uninitialised.
  AdSdk::Shared().Reset();
  AdSdkOptions options;
  options.LoadSeconds = 2;
  options.FailLoadsWith = c.failWith;
  AdSdk::Shared().Configure(options);
  if (c.initialise) AdSdk::Shared().Init({});
  AdSdk::Shared().CreateAdNative()->LoadRewardVideoAd(Slot(c.codeId), listener);
  Advance(3);
  EXPECT_EQ(listener->events, (std::vector<std::string>{c.event}));
}

// "94800000x" has the right length, so it fails on its letter alone. The uninitialised case uses a
// valid code id, leaving the missing start as its only cause. The labels become part of the test
// names, so they must be unique and alphanumeric.
INSTANTIATE_TEST_SUITE_P(
    Causes, AdSdkFailedLoadTest,
    ::testing::Values(FailedLoadCase{"NoFill", "948000001", "no ad to show", true,
                                     "error 20001 no ad to show"},
                      FailedLoadCase{"ShortCodeId", "12345", "", true,
                                     "error 40006 the slot's code id \"12345\" is not nine digits"},
                      FailedLoadCase{"LettersInCodeId", "94800000x", "", true,
                                     "error 40006 the slot's code id \"94800000x\" is not nine digits"},
                      FailedLoadCase{"NotInitialised", "948000001", "", false,
                                     "error 40000 the ad SDK is not initialised"}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(AdSdkTest, PcModeStartsButNeverAnswersALoad) {
  AdSdk::Shared().Reset();
  AdSdkOptions options;
  options.PcMode = true;
  AdSdk::Shared().Configure(options);
  bool started = false;
  // The callback writes to a local by reference in a later frame, so the local must live until the
  // frames below have run.
  AdSdk::Shared().Init([&](bool success, const std::string&) { started = success; });
  EXPECT_FALSE(started) << "the start completes in a later frame";
  AdSdk::Shared().CreateAdNative()->LoadRewardVideoAd(Slot(), listener);
  Advance(60);
  EXPECT_TRUE(started);
  EXPECT_TRUE(listener->events.empty());
}

TEST_F(AdSdkTest, AShownVideoCountsDownOnTheGameClockThenRewardsAndWaitsToBeClosed) {
  auto ad = LoadedVideo();
  ad->ShowRewardVideoAd();
  ASSERT_NE(Overlay(), nullptr);
  EXPECT_EQ(Countdown(), "3 秒后获得奖励");
  app.RunFrame();
  EXPECT_EQ(listener->events, (std::vector<std::string>{"show"}));
  // After 60 frames 1.00002 s have passed and 1.99998 s remain, shown rounded up as 2. The next
  // 1.9 s end at about 2.9 s, just short of the reward, and the last 0.2 s cross the 3 s mark.
  Advance(1.0);
  EXPECT_EQ(Countdown(), "2 秒后获得奖励");
  Advance(1.9);
  EXPECT_FALSE(listener->Heard("reward"));
  Advance(0.2);
  EXPECT_EQ(listener->events, (std::vector<std::string>{"show", "complete", "verify 1 1", "reward"}));
  EXPECT_EQ(Countdown(), "已获得奖励");
  EXPECT_FALSE(Overlay()->Find("BtnSkip")->ActiveSelf());
  ASSERT_TRUE(Overlay()->Find("BtnClose")->ActiveSelf());

  Advance(30);
  EXPECT_NE(Overlay(), nullptr) << "the player closes it";
  TapOverlay("BtnClose");
  EXPECT_EQ(listener->events.back(), "close");
  app.RunFrame();
  EXPECT_EQ(Overlay(), nullptr);
}

TEST_F(AdSdkTest, SkippingClosesTheVideoWithoutAReward) {
  auto ad = LoadedVideo();
  ad->ShowRewardVideoAd();
  Advance(1);
  TapOverlay("BtnSkip");
  // Runs well past the video's 3 s, so a reward still pending after the skip would show up in the
  // list.
  Advance(5);
  EXPECT_EQ(listener->events, (std::vector<std::string>{"show", "skip", "close"}));
  EXPECT_EQ(Overlay(), nullptr);
}

TEST_F(AdSdkTest, TheOverlayTakesEveryTouchFromTheScreenBelow) {
  Widget* below = scene.CreateRoot("Screen");
  below->Rect = RectTransform::Stretch();
  below->AddComponent<UI::Image>();
  // Shows that the screen below does take this touch without an overlay; otherwise the check after
  // the show would prove little.
  EXPECT_EQ(input.Raycast({540, 200}).HitWidget, below);
  auto ad = LoadedVideo();
  ad->ShowRewardVideoAd();
  Widget* hit = input.Raycast({540, 200}).HitWidget;
  ASSERT_NE(hit, nullptr);
  EXPECT_TRUE(hit == Overlay() || hit->IsDescendantOf(Overlay()));
}

TEST_F(AdSdkTest, AVideoShowsOnceAndNotAfterItWasDisposed) {
  BriskoTestSupport::LogCapture log;
  auto ad = LoadedVideo();
  ad->ShowRewardVideoAd();
  ad->ShowRewardVideoAd();
  EXPECT_EQ(log.Count(LogLevel::kWarning, "shown once"), 1u);
  ad->Dispose();
  app.RunFrame();
  EXPECT_EQ(Overlay(), nullptr) << "disposing ends the show";
  Advance(5);
  EXPECT_FALSE(listener->Heard("reward"));
  // Showing a disposed video logs the same warning as showing one twice, which brings the count to
  // two.
  ad->ShowRewardVideoAd();
  EXPECT_EQ(log.Count(LogLevel::kWarning, "shown once"), 2u);
  EXPECT_EQ(Overlay(), nullptr);
}

TEST_F(AdSdkTest, AListenerMayDisposeAndDropTheVideoFromItsCloseCallback) {
  auto ad = LoadedVideo();
  listener->onClose = [this] {
    listener->ad->Dispose();
    listener->ad.reset();
  };
  ad->ShowRewardVideoAd();
  // Leaves the listener's pointer as the test's last hold on the video, and the close callback
  // drops that one too while the video's close is being reported.
  ad.reset();
  Advance(4);
  TapOverlay("BtnClose");
  app.RunFrame();
  EXPECT_EQ(listener->events.back(), "close");
  EXPECT_EQ(Overlay(), nullptr);
}

}  // namespace
