#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "engine/core/Application.h"
#include "engine/core/Clock.h"
#include "engine/net/TinyHttpServer.h"
#include "engine/platform/Toast.h"
#include "engine/platform/WebView.h"
#include "engine/scene/Scene.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"
#include "support/net/CapturedLog.h"

namespace {

class PlatformOverlayTest : public ::testing::Test {
 protected:
  std::shared_ptr<Engine::ManualClock> clock = std::make_shared<Engine::ManualClock>();
  Engine::Application app{clock};
  Engine::Scene scene{&app};
  void Advance(double seconds) {
    for (int i = 0; i < static_cast<int>(seconds * 60 + 0.5); ++i) {
      clock->AdvanceMicros(1'000'000 / 60);
      app.RunFrame();
    }
  }
};

// A toast appears in the frame after it is asked for, stays two seconds of game time, and a second
// one waits its turn.
TEST_F(PlatformOverlayTest, ToastsShowOneAfterAnotherForTwoSeconds) {
  Engine::Toast::Show("小明，欢迎进入游戏");
  Engine::Toast::Show("second");
  EXPECT_EQ(Engine::Toast::Showing(), "");
  app.RunFrame();
  EXPECT_EQ(Engine::Toast::Showing(), "小明，欢迎进入游戏");
  Advance(1.9);
  EXPECT_EQ(Engine::Toast::Showing(), "小明，欢迎进入游戏");
  Advance(0.2);
  EXPECT_EQ(Engine::Toast::Showing(), "second");
  Advance(2.1);
  EXPECT_EQ(Engine::Toast::Showing(), "");
  EXPECT_EQ(Engine::Toast::History(), (std::vector<std::string>{"小明，欢迎进入游戏", "second"}));
  // Over every other root.
  EXPECT_EQ(scene.Roots().back()->Name(), "ToastRoot");
}

// A message repeated while it shows or waits is shown once; past three waiting, the oldest gives way
// and the log says how many did.
TEST_F(PlatformOverlayTest, AFloodOfToastsShowsEachMessageOnceAndOnlyTheNewestFewThatWait) {
  BriskoTestSupport::CapturedLog log;
  for (int i = 0; i < 50; ++i) Engine::Toast::Show("欢迎");
  app.RunFrame();
  for (int i = 0; i < 50; ++i) Engine::Toast::Show("欢迎");
  for (int i = 0; i < 10; ++i) Engine::Toast::Show("m" + std::to_string(i));
  Engine::Toast::Show("m9");
  Advance(2.1);
  EXPECT_EQ(Engine::Toast::Showing(), "m7");
  EXPECT_TRUE(log.Contains(Engine::LogLevel::kWarning, "7 messages dropped"));
  Advance(6.5);
  EXPECT_EQ(Engine::Toast::Showing(), "");
  EXPECT_EQ(Engine::Toast::History(), (std::vector<std::string>{"欢迎", "m7", "m8", "m9"}));
}

// The web view shows a fetched page's text, serves it again from its cache, and fetches afresh
// once the cache is cleared. A page that cannot be loaded says so in the view.
TEST_F(PlatformOverlayTest, WebViewShowsPagesAndRefetchesAfterACacheClear) {
  std::atomic<int> served{0};
  TinyHttpServer server([&](const std::string&, const std::string& path, const std::string&) {
    ++served;
    if (path == "/log.html")
      return TinyHttpServer::Response{200, "<html><body><h1>更新日志</h1><p>1.1.0</p></body></html>", ""};
    return TinyHttpServer::Response{404, "gone", ""};
  });
  Engine::Widget* area = scene.CreateRoot("ScrollView");
  area->Rect.SizeDelta = {800, 600};
  area->AddComponent<Engine::UI::ScrollRect>();
  Engine::Widget* content = area->CreateChild("Content");
  content->Rect.SizeDelta = {800, 600};
  content->CreateChild("Text")->AddComponent<Engine::UI::Text>();
  auto* web = area->AddComponent<Engine::WebView>();
  auto shows = [&](const std::string& text) {
    return app.RunUntil(
        [&] {
          if (web->Loading()) std::this_thread::sleep_for(std::chrono::milliseconds(2));
          return !web->Loading() && web->ShownText() == text;
        },
        2500);
  };

  web->LoadUrl(server.Url("/log.html"));
  ASSERT_TRUE(shows("更新日志\n\n1.1.0")) << web->ShownText();
  web->LoadUrl(server.Url("/log.html"));
  EXPECT_EQ(web->Fetches(), 1);
  web->ClearCache();
  web->LoadUrl(server.Url("/log.html"));
  ASSERT_TRUE(shows("更新日志\n\n1.1.0"));
  EXPECT_EQ(web->Fetches(), 2);
  EXPECT_EQ(served.load(), 2);

  web->LoadUrl(server.Url("/missing.html"));
  ASSERT_TRUE(shows(Engine::WebView::kFailedText));
}

}  // namespace
