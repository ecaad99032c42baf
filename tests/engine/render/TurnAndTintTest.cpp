/*
 * Checks rotation, mirroring, tinting, shadows and the cache of baked pictures by drawing small
 * widget trees headlessly and comparing pixels. Most tests use a picture with four differently
 * coloured quarters, so the colours read at the quarters' middles show which way it was turned or
 * mirrored. Canvas units equal output pixels, so layout numbers serve as sample positions. Widgets
 * must be set up before DrawNow or SaveScreenshot, since the pixels read afterwards belong to that
 * frame. The cache tests also depend on how many frames are drawn between changes.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>

#include "engine/render/CanvasRenderer.h"
#include "engine/render/HeadlessBackend.h"
#include "engine/render/RenderTestKit.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Image.h"
#include "engine/ui/Shadow.h"
#include "engine/ui/Text.h"

namespace {

namespace UI = Engine::UI;
using namespace RenderTestKit;
using Engine::Color;
using Engine::Widget;

// A 400 x 400 canvas drawn one pixel per unit.
class TurnAndTintTest : public ::testing::Test {
 protected:
  Widget* Picture(Widget* parent, Engine::Vec2 centre, float size,
                  std::shared_ptr<const Engine::Image> image) {
    Widget* w = parent->CreateChild("Picture");
    // The pivot is left at its default, the middle, so AnchoredPosition is the picture's centre
    // and a turn does not move it.
    w->Rect.AnchorMin = w->Rect.AnchorMax = {0, 0};
    w->Rect.AnchoredPosition = centre;
    w->Rect.SizeDelta = {size, size};
    w->AddComponent<UI::Image>()->SpriteRef = WholeSprite(std::move(image));
    return w;
  }
  // The colours at the middle of the four quarters of a size x size square centred at c.
  std::array<Color, 4> QuarterColours(Engine::Vec2 c, float size) {
    // A quarter of the size from the centre is the middle of a colour quarter: for size 80 the
    // samples lie 20 away, far from the seams and rims where a scaled or turned picture blends
    // colours.
    const float q = size / 4;
    return {At(backend, c.X - q, c.Y - q), At(backend, c.X + q, c.Y - q), At(backend, c.X - q, c.Y + q),
            At(backend, c.X + q, c.Y + q)};
  }

  ScopedConfig config;
  Engine::Scene scene{nullptr};
  Widget* root = [this] {
    Widget* r = scene.CreateRoot("Root");
    r->Rect = Engine::RectTransform::Stretch();
    return r;
  }();
  // The output has the same size as the canvas; any other size would scale the frame and shift the
  // sample points.
  Engine::HeadlessBackend backend{400, 400};
};

TEST_F(TurnAndTintTest, PicturesTurnAndMirrorAboutTheirPivot) {
  struct Case {
    const char* name;
    float rotation;
    bool flipX, flipY;
    std::array<Color, 4> seen;  // top-left, top-right, bottom-left, bottom-right
  };
  // The mirrored and turned case fixes the order of the two steps. Mirroring gives green, red,
  // yellow, blue, and the clockwise turn then gives yellow, green, blue, red. Turning first and
  // mirroring second would give red, blue, green, yellow.
  const Case cases[] = {
      {"as it is", 0, false, false, {kRed, kGreen, kBlue, kYellow}},
      {"quarter turn clockwise", 90, false, false, {kBlue, kRed, kYellow, kGreen}},
      {"half turn", 180, false, false, {kYellow, kBlue, kGreen, kRed}},
      {"quarter turn back", -90, false, false, {kGreen, kYellow, kRed, kBlue}},
      {"mirrored left-right", 0, true, false, {kGreen, kRed, kYellow, kBlue}},
      {"mirrored top-bottom", 0, false, true, {kBlue, kYellow, kRed, kGreen}},
      {"mirrored, then a quarter turn", 90, true, false, {kYellow, kGreen, kBlue, kRed}},
      {"a full turn is none", 360, false, false, {kRed, kGreen, kBlue, kYellow}},
  };
  auto quarters = Quarters();
  std::vector<Widget*> pictures;
  // Four pictures to a row: i / 4 is a whole-number division, so case 5 lands in column 1, row 1,
  // at (150, 170). Centres 100 and 110 apart keep the 80-pixel squares from touching.
  for (size_t i = 0; i < std::size(cases); ++i) {
    Widget* w =
        Picture(root, {50.0f + 100.0f * static_cast<float>(i % 4), 60.0f + 110.0f * (i / 4)}, 80, quarters);
    w->Rect.Rotation = cases[i].rotation;
    w->Rect.FlipX = cases[i].flipX;
    w->Rect.FlipY = cases[i].flipY;
    pictures.push_back(w);
  }
  ASSERT_TRUE(backend.SaveScreenshot(ScreenshotPath("turned_pictures.png"), nullptr));
  for (size_t i = 0; i < std::size(cases); ++i) {
    // The centre is also the pivot, so it is the same point before and after the turn.
    const auto seen = QuarterColours(pictures[i]->WorldRect().Center(), 80);
    for (int q = 0; q < 4; ++q)
      EXPECT_TRUE(Near(seen[q], cases[i].seen[q]))
          << cases[i].name << ", quarter " << q << ": " << Describe(seen[q]);
  }
}

TEST_F(TurnAndTintTest, APlainColourTurnsToo) {
  Widget* w = root->CreateChild("Diamond");
  w->Rect.AnchorMin = w->Rect.AnchorMax = {0, 0};
  w->Rect.AnchoredPosition = {200, 200};
  w->Rect.SizeDelta = {100, 100};
  // Half the diagonal of a 100 square is about 70.7, so the top tip reaches y 129 and (200, 135)
  // is inside. The point (155, 155) is 45 + 45 = 90 from the centre along the axes, more than
  // 70.7, so it is outside.
  w->Rect.Rotation = 45;
  w->AddComponent<UI::Image>()->Tint = kGreen;  // no picture: a filled rect
  Widget* odd = root->CreateChild("NotANumber");
  odd->Rect.AnchorMin = odd->Rect.AnchorMax = {0, 0};
  odd->Rect.AnchoredPosition = {50, 350};
  odd->Rect.SizeDelta = {40, 40};
  // The square spans 30..70 by 330..370, so (40, 340) is the middle of its top-left quarter, which
  // is red only if the picture is drawn upright.
  odd->Rect.Rotation = std::nanf("");
  odd->AddComponent<UI::Image>()->SpriteRef = WholeSprite(Quarters());
  backend.DrawNow();
  EXPECT_TRUE(Near(At(backend, 200, 135), kGreen)) << "the top tip of the diamond";
  EXPECT_TRUE(Near(At(backend, 155, 155), {0, 0, 0, 255})) << "the laid-out corner is empty";
  EXPECT_TRUE(Near(At(backend, 40, 340), kRed)) << "a turn that is no number draws upright";
}

TEST_F(TurnAndTintTest, ATurnCarriesTheChildrenAboutTheParentsPivot) {
  Widget* arm = root->CreateChild("Arm");
  arm->Rect.AnchorMin = arm->Rect.AnchorMax = {0, 0};
  arm->Rect.AnchoredPosition = {200, 200};
  // With no size, the arm is the single point (200, 200): the hand's anchors fall on it whatever
  // their values, and the hand is laid out at (300, 200).
  arm->Rect.SizeDelta = {0, 0};
  arm->Rect.Rotation = 90;
  Widget* hand = Picture(arm, {100, 0}, 60, Quarters());  // right of the pivot, as laid out
  hand->Rect.AnchorMin = hand->Rect.AnchorMax = {0.5f, 0.5f};
  backend.DrawNow();
  // A quarter turn clockwise takes "right of the pivot" to "below it", and turns the picture too.
  EXPECT_TRUE(Near(At(backend, 300, 200), {0, 0, 0, 255})) << "nothing is left where it was laid out";
  const auto seen = QuarterColours({200, 300}, 60);
  const std::array<Color, 4> turned{kBlue, kRed, kYellow, kGreen};
  for (int q = 0; q < 4; ++q) EXPECT_TRUE(Near(seen[q], turned[q])) << q << ": " << Describe(seen[q]);
}

TEST_F(TurnAndTintTest, TintsMultiplyDownTheTreeOverPicturesAndText) {
  Widget* board = root->CreateChild("Board");
  board->Rect = Engine::RectTransform::Stretch();
  // The board has no image, so its tint can show only through its child: 255 x 128 / 255 = 128 in
  // red, and 128 x 255 / 255 = 128 in green and blue. The tolerance of 3 below leaves room for
  // rounding.
  board->Tint = {255, 128, 128, 255};
  Widget* card = Picture(board, {100, 100}, 100, Solid(10, 10, kWhite));
  card->Tint = {128, 255, 255, 255};
  Widget* plain = Picture(root, {300, 100}, 100, Solid(10, 10, kWhite));
  Widget* label = root->CreateChild("Label");
  label->Rect.AnchorMin = label->Rect.AnchorMax = {0, 0};
  label->Rect.AnchoredPosition = {200, 300};
  label->Rect.SizeDelta = {400, 150};
  auto* text = label->AddComponent<UI::Text>();
  // Solid squares give large areas of full colour, so the count of blue pixels does not hang on
  // thin strokes.
  text->Value = "■■■";
  text->FontSize = 100;
  text->Tint = kWhite;
  label->Tint = {0, 0, 255, 255};
  ASSERT_TRUE(backend.SaveScreenshot(ScreenshotPath("tinted.png"), nullptr));

  EXPECT_TRUE(Near(At(backend, 100, 100), {128, 128, 128, 255}, 3)) << Describe(At(backend, 100, 100));
  EXPECT_TRUE(Near(At(backend, 300, 100), kWhite, 0)) << "an untinted sibling keeps its colours";
  (void)plain;
  int blue = 0, other = 0;
  // The rows stay inside the label's 225..375 and below the pictures, which end at y 150, so the
  // white sibling cannot add to the counts.
  for (int y = 230; y < 370; ++y)
    for (int x = 0; x < 400; ++x) {
      const Color c = At(backend, static_cast<float>(x), static_cast<float>(y));
      // Soft glyph edges over black are dim blue and fall in neither count; a pixel with
      // noticeable red or green means the tint was not applied there.
      if (c.B > 200 && c.R < 40 && c.G < 40) ++blue;
      if (c.R > 60 || c.G > 60) ++other;
    }
  EXPECT_GT(blue, 2000) << "the white glyphs take the widget's tint";
  EXPECT_EQ(other, 0);
}

// The ink of text drawn in a band of the screen: its bounding box.
struct Ink {
  // Starts as an empty box, so the first inked pixel sets all four sides. The bounds are
  // inclusive, hence the + 1 in the sizes. If no ink is found x1 stays -1, so the test asserts on
  // x1 before it uses a width or height.
  int x0 = INT_MAX, y0 = INT_MAX, x1 = -1, y1 = -1;
  int W() const { return x1 - x0 + 1; }
  int H() const { return y1 - y0 + 1; }
};

TEST_F(TurnAndTintTest, TextTurnsWithItsWidget) {
  auto label = [&](Engine::Vec2 at, float rotation) {
    Widget* w = root->CreateChild("Label");
    w->Rect.AnchorMin = w->Rect.AnchorMax = {0, 0};
    w->Rect.AnchoredPosition = at;
    w->Rect.SizeDelta = {180, 60};
    w->Rect.Rotation = rotation;
    auto* t = w->AddComponent<UI::Text>();
    t->Value = "一二三";
    t->FontSize = 40;
    t->Tint = kWhite;
  };
  label({100, 200}, 0);
  label({300, 200}, 90);
  ASSERT_TRUE(backend.SaveScreenshot(ScreenshotPath("turned_text.png"), nullptr));
  Ink flat, turned;
  for (int y = 0; y < 400; ++y)
    for (int x = 0; x < 400; ++x) {
      // The text is white on black, so red alone tells ink from background, and the threshold
      // drops the faint edge pixels.
      if (At(backend, static_cast<float>(x), static_cast<float>(y)).R < 128) continue;
      // The flat label lies within x 10..190 and the turned one within 270..330, so x 200
      // separates them.
      Ink& ink = x < 200 ? flat : turned;
      ink.x0 = std::min(ink.x0, x), ink.x1 = std::max(ink.x1, x);
      ink.y0 = std::min(ink.y0, y), ink.y1 = std::max(ink.y1, y);
    }
  ASSERT_GT(flat.x1, 0);
  ASSERT_GT(turned.x1, 0);
  EXPECT_GT(flat.W(), 2 * flat.H()) << "a line of text is wide";
  EXPECT_GT(turned.H(), 2 * turned.W()) << "turned a quarter, it stands up";
  // Turning resamples the glyph edges, so the two lengths may differ by a few pixels.
  EXPECT_NEAR(turned.H(), flat.W(), 3);
}

TEST_F(TurnAndTintTest, ASwappedPictureShowsAtOnceWhateverWasBakedForTheOldOne) {
  Widget* w = Picture(root, {200, 200}, 100, Solid(8, 8, kRed));
  // An alpha of 200 over black leaves a channel at 200 at most, so the checks compare against 150
  // instead of the full colour.
  w->Tint = {255, 255, 255, 200};  // faded: the software renderer keeps a baked copy
  w->Rect.Rotation = 30;
  auto* image = w->GetComponent<UI::Image>();
  backend.DrawNow();
  EXPECT_GT(At(backend, 200, 200).R, 150);
  for (int i = 0; i < 5; ++i) {
    // Colours alternate starting with blue, so each frame differs from the one before. A new
    // picture may be allocated at the address of the one just freed, so a baked copy found by
    // address alone could show the old colour.
    image->SpriteRef = WholeSprite(Solid(8, 8, i % 2 ? kRed : kBlue));  // the old picture is freed
    backend.DrawNow();
    const Color c = At(backend, 200, 200);
    EXPECT_TRUE(i % 2 ? c.R > 150 && c.B < 50 : c.B > 150 && c.R < 50) << i << ": " << Describe(c);
  }
}

TEST_F(TurnAndTintTest, AStillPictureIsBakedOnceAndAMovingOneIsNotKept) {
  Widget* w = Picture(root, {200, 200}, 100, Quarters());
  w->Tint = {200, 200, 255, 255};
  w->Rect.Rotation = 10;
  // A reference, so the later checks read the count as it stands after the latest frame.
  const Engine::CanvasRenderer& renderer = *backend.Renderer();
  for (int i = 0; i < 10; ++i) backend.DrawNow();
  EXPECT_EQ(renderer.CachedBakes(), 1u) << "a still scene costs a plain copy after its first frame";
  for (int i = 1; i <= 100; ++i) {
    // The last step is 10 + 0.8 x 100 = 90 degrees, which lets the quarter colours be checked
    // without blending. No two frames of the loop share an angle, so a copy kept for one of them
    // would not serve the next.
    w->Rect.Rotation = 10.0f + 0.8f * static_cast<float>(i);  // ends a quarter turn round
    backend.DrawNow();
  }
  EXPECT_LE(renderer.CachedBakes(), 2u) << "a turning picture is drawn, not kept frame after frame";
  const auto seen = QuarterColours({200, 200}, 100);
  // The tint cuts red and green to at most 200 but leaves blue whole, hence the lower limit of 150
  // for red.
  EXPECT_TRUE(seen[0].B > 200 && seen[0].R < 40) << "blue top-left: " << Describe(seen[0]);
  EXPECT_TRUE(seen[1].R > 150 && seen[1].G < 40) << "red top-right: " << Describe(seen[1]);
  for (int i = 0; i < 3; ++i) backend.DrawNow();
  EXPECT_EQ(renderer.CachedBakes(), 2u) << "once it holds still it is baked again";
}

TEST_F(TurnAndTintTest, AShadowRepeatsThePicturesAndLabelsOfItsWidgetMovedAndDarkened) {
  // A white ground, because a dark shadow would not show on the black of an empty frame.
  root->AddComponent<UI::Image>()->Tint = kWhite;
  Widget* card = root->CreateChild("card");
  card->Rect.AnchorMin = card->Rect.AnchorMax = {0, 0};
  card->Rect.AnchoredPosition = {150, 150};  // 100..200
  // The shadow comes first: a widget's components are drawn in order.
  auto* shadow = card->AddComponent<UI::Shadow>();
  // The card covers 100..200 both ways, so its shadow covers x 120..220 and y 130..230. The point
  // (210, 220) is in the shadow alone, where half-strength black over white leaves 255 - 128 =
  // 127, and x 225 is just past it.
  shadow->Offset = {20, 30};
  shadow->Colour = {0, 0, 0, 128};
  card->AddComponent<UI::Image>()->SpriteRef = WholeSprite(Solid(10, 10, kRed));
  ASSERT_TRUE(backend.SaveScreenshot(ScreenshotPath("shadow.png"), nullptr));
  EXPECT_TRUE(Near(At(backend, 150, 150), kRed, 0)) << "the picture stays on top";
  EXPECT_TRUE(Near(At(backend, 210, 220), {127, 127, 127, 255}, 2)) << Describe(At(backend, 210, 220));
  EXPECT_TRUE(Near(At(backend, 110, 120), kRed, 0));
  EXPECT_TRUE(Near(At(backend, 110, 105), kRed, 0));
  EXPECT_TRUE(Near(At(backend, 225, 150), kWhite, 0)) << "nothing past the moved shape";
}

}  // namespace
