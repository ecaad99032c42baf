/*
 * Checks the arithmetic between window points and canvas points without drawing; both tests count
 * on the current configuration having a 1080 x 1920 canvas, as they install none.
 */
#include <gtest/gtest.h>

#include "engine/render/CanvasScaler.h"

namespace {

using Engine::CanvasScaler;
using Engine::Vec2;

// Window points map to canvas points through the window's pixel density and the letter-box.
TEST(CanvasScalerTest, WindowPointsMapToTheCanvasAfterResizeAndOnHiDpi) {
  struct Case {
    const char* what;
    int windowW, windowH, pixelW, pixelH;
    Vec2 windowPoint;
    Vec2 canvasPoint;
  };
  // At 1000 x 960 the height limits the scale to 0.5, so the canvas is 540 wide and each bar is
  // (1000 - 540) / 2 = 230. After the HiDPI resize the scale is 1 and each bar is 60 pixels:
  // window x 570 is pixel 1140, and 1140 - 60 = 1080.
  const Case cases[] = {
      {"exact half size", 540, 960, 540, 960, {270, 480}, {540, 960}},
      {"wider window: bars left and right", 1000, 960, 1000, 960, {230, 0}, {0, 0}},
      {"taller window: bars above and below", 540, 1160, 540, 1160, {540, 1060}, {1080, 1920}},
      {"HiDPI: twice the pixels of the window", 540, 960, 1080, 1920, {270, 480}, {540, 960}},
      {"HiDPI after a resize", 600, 960, 1200, 1920, {570, 960}, {1080, 1920}},
  };
  for (const Case& c : cases) {
    const Vec2 p = CanvasScaler::WindowToCanvas(c.windowPoint, c.windowW, c.windowH, c.pixelW, c.pixelH);
    EXPECT_NEAR(p.X, c.canvasPoint.X, 0.01) << c.what;
    EXPECT_NEAR(p.Y, c.canvasPoint.Y, 0.01) << c.what;
  }
}

TEST(CanvasScalerTest, TheImeRectIsTheFieldInWindowUnits) {
  // The canvas fills the 1080 x 1920 pixels exactly, and two pixels make one window unit, so each
  // number is halved.
  const Engine::RectF r = CanvasScaler::CanvasToWindow({100, 200, 400, 80}, 540, 960, 1080, 1920);
  EXPECT_EQ(r, (Engine::RectF{50, 100, 200, 40}));
}

}  // namespace
