/*
 * Checks that an installed configuration takes effect: the canvas size in layout, fitting and hit
 * testing, the font that text is drawn with, and the marker file that identifies the data folder.
 * The tests install a ScopedConfig and then draw, tap or search while it is alive, since the
 * current configuration is what those calls follow. The font tests share a scene and a backend
 * that outlive the configurations, which lets one configuration replace another under the same
 * renderer.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "engine/input/InputSystem.h"
#include "engine/platform/Paths.h"
#include "engine/render/CanvasRenderer.h"
#include "engine/render/HeadlessBackend.h"
#include "engine/render/RenderTestKit.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

namespace {

namespace UI = Engine::UI;
using namespace RenderTestKit;
using BriskoTestSupport::LogCapture;

// A game with a 300 x 200 landscape canvas, shown in a 600 x 600 output: twice the size, with bars
// of 100 pixels above and below.
TEST(EngineConfigTest, AnotherCanvasSizeIsLaidOutFittedAndHit) {
  ScopedConfig config(300, 200);
  Engine::Scene scene{nullptr};
  Engine::InputSystem input{&scene};
  Engine::Widget* root = scene.CreateRoot("Root");
  root->Rect = Engine::RectTransform::Stretch();
  root->AddComponent<UI::Image>()->Tint = kBlue;
  Engine::Widget* corner = root->CreateChild("Corner");
  // Anchors and pivot at (1, 1) pin the widget's bottom-right corner to that of the canvas, which
  // puts its top-left at (300 - 50, 200 - 50) = (250, 150).
  corner->Rect.AnchorMin = corner->Rect.AnchorMax = corner->Rect.Pivot = {1, 1};
  corner->Rect.SizeDelta = {50, 50};
  corner->AddComponent<UI::Image>()->Tint = kRed;
  int clicks = 0;
  corner->AddComponent<UI::Button>()->OnClick.Add(Engine::Delegate<void()>::FromCallable([&] { ++clicks; }));

  EXPECT_EQ(Engine::Widget::CanvasRect(), (Engine::RectF{0, 0, 300, 200}));
  EXPECT_EQ(corner->WorldRect(), (Engine::RectF{250, 150, 50, 50}));
  Engine::HeadlessBackend backend(600, 600);
  ASSERT_TRUE(backend.SaveScreenshot(ScreenshotPath("canvas_300x200.png"), nullptr));
  EXPECT_TRUE(Near(At(backend, 300, 50), {0, 0, 0, 255}, 0)) << "bar above";
  EXPECT_TRUE(Near(At(backend, 300, 120), kBlue, 0));
  EXPECT_TRUE(Near(At(backend, 510, 410), kRed, 0)) << "canvas (255, 155)";
  // This pixel is canvas (245, 145), 5 units outside the corner widget on both axes. Together with
  // the pixel before, it pins down the edge.
  EXPECT_TRUE(Near(At(backend, 490, 390), kBlue, 0));
  // Tap takes canvas units, not output pixels: this is the middle of the corner widget, which is
  // drawn at pixel (550, 450).
  input.Tap({275, 175});
  EXPECT_EQ(clicks, 1);

  // Without a size of its own, the backend takes that of the configured canvas.
  Engine::HeadlessBackend natural;
  EXPECT_EQ(natural.PixelWidth(), 300);
  EXPECT_EQ(natural.PixelHeight(), 200);
}

class FontConfigTest : public ::testing::Test {
 protected:
  // This runs before the test body installs its configuration, so it only sets anchors and sizes,
  // which are resolved against the 400 x 400 canvas when a frame is drawn.
  void SetUp() override {
    root->Rect = Engine::RectTransform::Stretch();
    Engine::Widget* label = root->CreateChild("Label");
    label->Rect.SizeDelta = {380, 200};
    auto* text = label->AddComponent<UI::Text>();
    text->Value = "■■■■";
    text->FontSize = 80;
    text->Tint = kWhite;
    Engine::Widget* badge = root->CreateChild("Badge");
    badge->Rect.AnchorMin = badge->Rect.AnchorMax = badge->Rect.Pivot = {0, 0};
    badge->Rect.SizeDelta = {20, 20};
    badge->AddComponent<UI::Image>()->Tint = kGreen;
  }
  // Counts bright samples in the label's rows, taking every second column. The text is the only
  // thing with a high red value, as the badge is pure green, so 0 means that no text was drawn.
  int WhitePixels() {
    int white = 0;
    for (int y = 100; y < 300; ++y)
      for (int x = 0; x < 400; x += 2)
        if (At(backend, static_cast<float>(x), static_cast<float>(y)).R > 200) ++white;
    return white;
  }
  Engine::EngineConfig Fonts(std::string path) {
    Engine::EngineConfig c;
    c.CanvasWidth = c.CanvasHeight = 400;
    c.TextFont = {std::move(path), 0, 0};
    return c;
  }

  // Declared first, so that it captures from before the scene and the backend are made until after
  // they are destroyed.
  LogCapture log;
  Engine::Scene scene{nullptr};
  Engine::Widget* root = scene.CreateRoot("Root");
  Engine::HeadlessBackend backend{400, 400};
};

TEST_F(FontConfigTest, AMissingFontIsLoggedOnceAndTextIsSkipped) {
  ScopedConfig config(Fonts("/nonexistent/NoSuchFont.ttf"));
  // Several frames are drawn so that a message repeated per frame would be counted more than once.
  for (int i = 0; i < 3; ++i) backend.DrawNow();
  EXPECT_EQ(WhitePixels(), 0);
  EXPECT_TRUE(Near(At(backend, 5, 5), kGreen, 0)) << "the rest is drawn";
  EXPECT_EQ(log.Count(Engine::LogLevel::kError, "cannot open font /nonexistent/NoSuchFont.ttf"), 1u);

  // A configuration installed later is followed at the next drawing.
  ScopedConfig fixed(Fonts(TestTextFont().Path));
  backend.DrawNow();
  EXPECT_GT(WhitePixels(), 1000);
}

TEST_F(FontConfigTest, WithoutAConfiguredFontTextIsSkippedWithAWarning) {
  ScopedConfig config(400, 400, /*fonts=*/false);
  backend.DrawNow();
  backend.DrawNow();
  EXPECT_EQ(WhitePixels(), 0);
  // A font that was never configured is a warning, while one that can't be opened is an error.
  EXPECT_EQ(log.Count(Engine::LogLevel::kWarning, "no text font configured"), 1u);
}

TEST(EngineConfigTest, TheDataFolderIsTheOneHoldingTheConfiguredMarker) {
  BriskoTestSupport::TempDir dir;
  const std::filesystem::path start = dir.Path() / "game" / "bin";
  std::filesystem::create_directories(start / "data");  // a data folder without the tables
  std::filesystem::create_directories(dir.Path() / "game" / "data");
  std::ofstream(dir.Path() / "game" / "data" / "Tables.bin") << "x";

  Engine::EngineConfig config;
  config.DataFolderMarker = "Tables.bin";
  {
    ScopedConfig scoped(config);
    // The search starts in bin and climbs. The data folder in bin exists but lacks the marker, so
    // it is passed over for the one a level up.
    EXPECT_EQ(Engine::Paths::FindDataFolder(start), dir.Path() / "game" / "data");
  }
  config.DataFolderMarker = "Missing.bin";
  {
    ScopedConfig scoped(config);
    // An empty path means that nothing was found; a data folder without the marker is not used as
    // a fallback.
    EXPECT_EQ(Engine::Paths::FindDataFolder(start), std::filesystem::path());
  }
  config.DataFolderMarker.clear();
  {
    ScopedConfig scoped(config);
    // With no marker set, having the right name is enough, so the nearest data folder wins.
    EXPECT_EQ(Engine::Paths::FindDataFolder(start), start / "data");
  }
}

}  // namespace
