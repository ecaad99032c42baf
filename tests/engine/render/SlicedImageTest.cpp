/*
 * Checks how a bordered sprite is cut into corners, edges and centre, by reading single pixels
 * from a headless backend. The source picture paints those three kinds of region in different
 * colours, so one sample tells which of them landed on a pixel. A test places its panels, draws a
 * frame and only then reads it. Many samples sit on the last pixel of one region or the first of
 * the next, so a rim that is off by one fails.
 */
#include <gtest/gtest.h>

#include "engine/render/HeadlessBackend.h"
#include "engine/render/RenderTestKit.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Image.h"

namespace {

namespace UI = Engine::UI;
using namespace RenderTestKit;
using Engine::Color;

// A 30 x 30 panel picture with a 10-pixel rim: red corners, green edges, a blue centre, and a
// white dot in the outer corner pixel of the top-left corner.
std::shared_ptr<Engine::Image> Panel() {
  auto image = Solid(30, 30, kBlue);
  // The order matters: the green bands run through the corners, so red has to be painted over
  // them, and the white dot goes on last or the red would hide it.
  Paint(*image, 0, 0, 30, 10, kGreen);
  Paint(*image, 0, 20, 30, 10, kGreen);
  Paint(*image, 0, 0, 10, 30, kGreen);
  Paint(*image, 20, 0, 10, 30, kGreen);
  for (int x : {0, 20})
    for (int y : {0, 20}) Paint(*image, x, y, 10, 10, kRed);
  Paint(*image, 0, 0, 1, 1, kWhite);
  return image;
}

class SlicedImageTest : public ::testing::Test {
 protected:
  UI::Image* Sliced(Engine::RectF rect) {
    Engine::Widget* w = root->CreateChild("Panel");
    // With anchors and pivot at 0, AnchoredPosition is the panel's top-left corner, so the tests
    // can use the rect's numbers directly as pixel positions.
    w->Rect.AnchorMin = w->Rect.AnchorMax = w->Rect.Pivot = {0, 0};
    w->Rect.AnchoredPosition = {rect.X, rect.Y};
    w->Rect.SizeDelta = {rect.W, rect.H};
    auto* image = w->AddComponent<UI::Image>();
    image->SpriteRef = sprite;
    image->Type = UI::ImageType::kSliced;
    return image;
  }

  ScopedConfig config;  // 400 x 400, one pixel per unit
  // Members are initialised in the order they are declared, and root's initialiser calls
  // scene.CreateRoot, so the scene has to stay above root.
  Engine::Scene scene{nullptr};
  Engine::Widget* root = [this] {
    Engine::Widget* r = scene.CreateRoot("Root");
    r->Rect = Engine::RectTransform::Stretch();
    return r;
  }();
  std::shared_ptr<const Engine::Sprite> sprite = [] {
    auto s = std::make_shared<Engine::Sprite>(Engine::Sprite::FromImage(Panel()));
    s->Border = {10, 10, 10, 10};
    return s;
  }();
  Engine::HeadlessBackend backend{400, 400};
};

TEST_F(SlicedImageTest, CornersKeepTheirSizeAtAnySizeOfThePanel) {
  const Engine::RectF rects[] = {{20, 20, 300, 120}, {20, 200, 60, 180}, {150, 250, 40, 40}};
  for (const Engine::RectF& r : rects) Sliced(r);
  ASSERT_TRUE(backend.SaveScreenshot(ScreenshotPath("sliced_panels.png"), nullptr));
  for (const Engine::RectF& r : rects) {
    const std::string what =
        std::to_string(static_cast<int>(r.W)) + " x " + std::to_string(static_cast<int>(r.H));
    // Both are one past the last pixel: the 40 x 40 panel at x 150 has right = 190, so right - 10
    // = 180 starts the corner and right - 11 = 179 ends the edge.
    const float right = r.X + r.W, bottom = r.Y + r.H;
    // Each corner is exactly 10 pixels, whatever the panel's size.
    for (auto [x, y] : {std::pair{r.X + 1, r.Y + 9},
                        {r.X + 9, r.Y + 1},
                        {right - 1, r.Y + 9},
                        {right - 10, bottom - 1},
                        {r.X + 9, bottom - 10}})
      EXPECT_TRUE(Near(At(backend, x, y), kRed, 0)) << what << " corner at " << x << ", " << y;
    EXPECT_TRUE(Near(At(backend, r.X, r.Y), kWhite, 0)) << what << ": the corner is not scaled";
    EXPECT_TRUE(Near(At(backend, r.X + 10, r.Y + 5), kGreen, 0))
        << what << ": top edge right after the corner";
    EXPECT_TRUE(Near(At(backend, right - 11, r.Y + 5), kGreen, 0)) << what << ": top edge up to the corner";
    EXPECT_TRUE(Near(At(backend, r.X + 5, bottom - 11), kGreen, 0)) << what << ": left edge";
    EXPECT_TRUE(Near(At(backend, r.X + r.W / 2, r.Y + r.H / 2), kBlue, 0)) << what << ": centre";
    EXPECT_TRUE(Near(At(backend, r.X + 10, r.Y + 10), kBlue, 0)) << what << ": centre starts after the rims";
  }
}

TEST_F(SlicedImageTest, APanelSmallerThanItsRimsShrinksTheCornersTogether) {
  Sliced({100, 100, 10, 40});  // 10 wide: each side gets 5
  // The two side rims want 20 pixels of the 10 there are, so x 100..104 is the left corner and
  // 105..109 the right one, with no top edge between them.
  backend.DrawNow();
  EXPECT_TRUE(Near(At(backend, 104, 104), kRed, 0));
  EXPECT_TRUE(Near(At(backend, 105, 104), kRed, 0));
  EXPECT_TRUE(Near(At(backend, 104, 120), kGreen, 0)) << "the left edge between the corners";
}

TEST_F(SlicedImageTest, ScaleAndTheLayoutsBorderChangeTheRim) {
  UI::Image* twice = Sliced({20, 20, 200, 100});
  twice->SliceScale = 2;  // corners of 20
  UI::Image* noCentre = Sliced({20, 200, 200, 100});
  noCentre->FillCenter = false;
  UI::Image* own = Sliced({250, 200, 100, 100});
  own->Type = UI::ImageType::kSimple;  // not sliced: drawn whole, stretched
  backend.DrawNow();
  // The doubled rim covers 20..39: 39 is its last pixel, and 41 already lies in the top edge.
  EXPECT_TRUE(Near(At(backend, 20 + 19, 20 + 19), kRed, 0));
  EXPECT_TRUE(Near(At(backend, 20 + 21, 20 + 5), kGreen, 0));
  EXPECT_TRUE(Near(At(backend, 120, 250), {0, 0, 0, 255}, 0)) << "no centre: the bars show through";
  // Stretched 30 -> 100: the corner is 33 wide.
  EXPECT_TRUE(Near(At(backend, 250 + 30, 200 + 30), kRed, 0));
  // Pixel 50 of 100 comes from source column 15, inside the middle band 10..19, while row 5 comes
  // from source row 1, inside the top rim.
  EXPECT_TRUE(Near(At(backend, 250 + 50, 200 + 5), kGreen, 0));
  EXPECT_TRUE(Near(At(backend, 250 + 50, 200 + 50), kBlue, 0));
}

}  // namespace
