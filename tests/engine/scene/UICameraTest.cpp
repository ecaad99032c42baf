#include <gtest/gtest.h>

#include "engine/scene/UICamera.h"
#include "engine/scene/Widget.h"

namespace {

using Engine::Vec2;

TEST(UICameraTest, ConvertsBetweenScreenCanvasAndLocalPoints) {
  Engine::UICamera camera;
  camera.SetScreenSize({540, 960});
  EXPECT_FLOAT_EQ(camera.ScaleFactor(), 0.5f);
  EXPECT_EQ(camera.CanvasToScreenPoint({1080, 1920}), (Vec2{540, 960}));

  Engine::Camera main;
  main.PixelWidth = 1000;  // wider than the canvas: bars of 230 pixels each side at scale 0.5
  main.PixelHeight = 960;
  camera.StackOn(main);
  EXPECT_EQ(camera.Type, Engine::UICamera::RenderType::kOverlay);
  EXPECT_EQ(camera.ScreenToCanvasPoint({230, 0}), (Vec2{0, 0}));

  Engine::Widget root("Root");
  root.Rect = Engine::RectTransform::Stretch();
  Engine::Widget* frame = root.CreateChild("Frame");
  frame->Rect.SizeDelta = {400, 200};  // centred: canvas 340..740, 860..1060
  frame->Rect.Scale = {2, 2};          // drawn 140..940, 760..1160
  const auto corners = frame->WorldCorners();
  EXPECT_EQ(corners[0], (Vec2{140, 1160}));
  EXPECT_EQ(corners[2], (Vec2{940, 760}));
  Vec2 local;
  // Canvas (940, 1160) is the bottom-right corner: half the size from the centre pivot.
  EXPECT_FALSE(camera.ScreenPointToLocalPoint(*frame, camera.CanvasToScreenPoint({940, 1160}), &local));
  EXPECT_NEAR(local.X, 200, 1e-3);
  EXPECT_NEAR(local.Y, 100, 1e-3);
  EXPECT_TRUE(camera.ScreenPointToLocalPoint(*frame, camera.CanvasToScreenPoint({540, 960}), &local));
  EXPECT_NEAR(local.X, 0, 1e-3);
}

}  // namespace
