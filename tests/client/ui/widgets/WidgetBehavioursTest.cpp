#include <gtest/gtest.h>

#include "client/ui/widgets/MyButton.h"
#include "client/ui/widgets/ShowFPS.h"
#include "engine/ui/Image.h"
#include "support/ui/UiTestWorld.h"

namespace {

using namespace BriskoTestSupport;

void Advance(UiTestWorld& world, int64_t micros, int frames) {
  for (int i = 0; i < frames; ++i) {
    world.clock->AdvanceMicros(micros);
    world.Frames(1);
  }
}

// Two taps within two seconds act once; after the hold-off the button works again.
TEST(MyButtonTest, HoldsTheButtonOffForTwoSecondsAfterAClick) {
  UiTestWorld world;
  Engine::Widget* w = world.ui->CanvasTrans()->CreateChild("BtnSolo");
  w->Rect.SizeDelta = {300, 120};
  w->AddComponent<Engine::UI::Image>();
  auto* button = w->AddComponent<Engine::UI::Button>();
  auto* hold = w->AddComponent<Brisko::MyButton>();
  int clicks = 0;
  button->OnClick.Add(Engine::Delegate<void()>::FromCallable([&] { ++clicks; }));
  world.Frames(1);
  const Engine::Vec2 at = w->WorldRect().Center();
  world.input->Tap(at);
  world.input->Tap(at);
  EXPECT_EQ(clicks, 1);
  EXPECT_TRUE(hold->isClick);
  EXPECT_LT(w->Alpha, 1.0f) << "shown held off";
  Advance(world, 100'000, 19);  // 1.9 s
  world.input->Tap(at);
  EXPECT_EQ(clicks, 1);
  Advance(world, 100'000, 2);  // past 2 s
  EXPECT_FALSE(hold->isClick);
  EXPECT_EQ(w->Alpha, 1.0f);
  world.input->Tap(at);
  EXPECT_EQ(clicks, 2);
}

// Thirty frames spread over half a second of real time show 60.
TEST(ShowFPSTest, CountsFramesOverTheUpdateInterval) {
  UiTestWorld world;
  auto* fps = world.ui->CanvasTrans()->CreateChild("Fps")->AddComponent<Brisko::ShowFPS>();
  world.Frames(1);  // starts, and counts its first frame
  EXPECT_EQ(fps->updateInterval, 0.5f);
  EXPECT_EQ(fps->labelFont.fontSize, 20);
  Advance(world, 500'000 / 29 + 1, 28);
  EXPECT_EQ(fps->fps, 0.0f) << "not yet half a second";
  Advance(world, 500'000 / 29 + 1, 1);
  EXPECT_NEAR(fps->fps, 60.0f, 0.01f);
  EXPECT_EQ(fps->frames, 0);
}

}  // namespace
