/*
 * Drives a real window to check that clicks reach the right canvas point, that screenshots have
 * the window's size, and that turned and tinted pictures come out right. The fixture builds a
 * scene with one button in the bottom-right corner and counts its clicks. The canvas is drawn at
 * half size, so canvas lengths are halved to get window positions. Screenshots are read back from
 * disk and decoded before their pixels are compared.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "engine/assets/Image.h"
#include "engine/input/InputSystem.h"
#include "engine/render/RenderTestKit.h"
#include "engine/render/WindowBackend.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "support/TempDir.h"

namespace {

// A real window: the test command runs these under a virtual display (xvfb-run). They skip only where
// no display could be started, and say so.
class WindowBackendTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A skip here returns from SetUp and the test body does not run, so the bodies can use window
    // without a null check.
    if (!std::getenv("DISPLAY"))
      GTEST_SKIP() << "no display to open a window on: DISPLAY is not set (scripts/test.sh runs the suite "
                      "under xvfb-run, which starts a virtual one)";
    std::string error;
    window = Engine::WindowBackend::Create("test", 540, 960, &error);
    if (!window) GTEST_SKIP() << "no window on DISPLAY=" << std::getenv("DISPLAY") << ": " << error;
    Engine::Widget* root = scene.CreateRoot("UIRoot");
    root->Rect = Engine::RectTransform::Stretch();
    Engine::Widget* w = root->CreateChild("Corner");
    w->Rect.AnchorMin = w->Rect.AnchorMax = w->Rect.Pivot = {1, 1};
    w->Rect.SizeDelta = {200, 200};  // the canvas's bottom-right corner
    w->AddComponent<Engine::UI::Image>();
    // The callback keeps a pointer to the fixture, which owns both the scene and the counter it
    // adds to.
    w->AddComponent<Engine::UI::Button>()->OnClick.Add(
        Engine::Delegate<void()>::FromCallable([this] { ++clicks; }));
  }
  void ClickWindowPoint(int x, int y) {
    // The click is only posted here; polling straight after lets a test check the count on its
    // next line.
    window->PostClick(x, y);
    window->PollInput();
  }

  Engine::Scene scene{nullptr};
  // Holds the scene's address, so it is declared after the scene and destroyed before it.
  Engine::InputSystem input{&scene};
  std::unique_ptr<Engine::WindowBackend> window;
  int clicks = 0;
};

TEST_F(WindowBackendTest, ClicksLandOnTheCanvasAfterAResize) {
  window->Render();
  window->Present();
  ClickWindowPoint(530, 950);  // 540 x 960: the corner is the last 100 window units
  EXPECT_EQ(clicks, 1);

  // Bars left and right: the canvas spans x 230..770.
  if (!window->Resize(1000, 960)) GTEST_SKIP() << "the window manager refused the resize";
  // Polls before the next click, so that events from the resize are taken in first.
  window->PollInput();
  // The height still limits the scale to 960 / 1920 = 0.5, so the canvas stays 540 wide with bars
  // of 230. The button now spans x 670..770: 990 misses it and 760 hits.
  ClickWindowPoint(990, 950);  // in the bar: nothing
  EXPECT_EQ(clicks, 1);
  ClickWindowPoint(760, 950);
  EXPECT_EQ(clicks, 2);
}

TEST_F(WindowBackendTest, WritesAScreenshotOfTheWindow) {
  BriskoTestSupport::TempDir dir;
  const std::filesystem::path file = dir.Path() / "window.png";
  window->Render();
  std::string error;
  ASSERT_TRUE(window->SaveScreenshot(file.string(), &error)) << error;
  EXPECT_EQ(window->PixelWidth(), 540);

  std::ifstream in(file, std::ios::binary);
  // The extra parentheres around the first argument keep this from being parsed as a function
  // declaration.
  const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::shared_ptr<Engine::Image> shot = Engine::Image::Decode(bytes, &error);
  ASSERT_NE(shot, nullptr) << error;
  EXPECT_EQ(shot->Width, 540);
  EXPECT_EQ(shot->Height, 960);
}

// The window's renderer turns and tints as it draws (the headless one bakes instead): both must look
// the same.
TEST_F(WindowBackendTest, PicturesTurnAndTintInTheWindowToo) {
  Engine::Widget* w = scene.Roots()[0]->CreateChild("Quarters");
  w->Rect.SizeDelta = {400, 400};  // canvas centre; the window shows the canvas at half size
  w->Rect.Rotation = 90;
  w->Tint = {255, 255, 255, 255};
  w->AddComponent<Engine::UI::Image>()->SpriteRef = RenderTestKit::WholeSprite(RenderTestKit::Quarters());
  Engine::Widget* faded = scene.Roots()[0]->CreateChild("Faded");
  faded->Rect.AnchoredPosition = {0, 500};
  faded->Rect.SizeDelta = {200, 200};
  faded->Tint = {0, 255, 0, 255};
  faded->AddComponent<Engine::UI::Image>();
  const std::string file = RenderTestKit::ScreenshotPath("window_turned.png");
  std::string error;
  ASSERT_TRUE(window->SaveScreenshot(file, &error)) << error;
  std::ifstream in(file, std::ios::binary);
  const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  auto shot = Engine::Image::Decode(bytes, &error);
  ASSERT_TRUE(shot) << error;
  auto at = [&](int x, int y) {
    // Four bytes per pixel, row after row: at width 540, (220, 430) starts at byte (430 x 540 +
    // 220) x 4 = 929680.
    const uint8_t* p = &shot->Pixels[(static_cast<size_t>(y) * shot->Width + x) * 4];
    return Engine::Color{p[0], p[1], p[2], p[3]};
  };
  using namespace RenderTestKit;
  // The picture is 200 window pixels wide around (270, 480), so the middles of its quarters lie 50
  // away each way.
  const Engine::Color seen[4] = {at(220, 430), at(320, 430), at(220, 530), at(320, 530)};
  const Engine::Color turned[4] = {kBlue, kRed, kYellow, kGreen};
  for (int q = 0; q < 4; ++q) EXPECT_TRUE(Near(seen[q], turned[q])) << q << ": " << Describe(seen[q]);
  // Canvas offset 500 is 250 in the window: 480 + 250 = 730, the centre of the tinted square.
  EXPECT_TRUE(Near(at(270, 730), kGreen)) << Describe(at(270, 730));
}

}  // namespace
