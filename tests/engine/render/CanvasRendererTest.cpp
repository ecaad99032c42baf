#include <gtest/gtest.h>

#include "engine/render/CanvasRenderer.h"
#include "engine/render/Drawable.h"
#include "engine/render/EmojiRuns.h"
#include "engine/render/HeadlessBackend.h"
#include "engine/render/RenderTestKit.h"
#include "engine/render/TextMetrics.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Image.h"
#include "engine/ui/ImmediateGui.h"
#include "engine/ui/Text.h"
#include "support/LogCapture.h"

namespace {

namespace UI = Engine::UI;
using namespace RenderTestKit;

// Pixels are packed with red in the top byte and alpha in the lowest. For 0xFF8000FF this gives
// 255, G gives 128 and B gives 0.
int R(uint32_t p) {
  return static_cast<int>(p >> 24);
}
int G(uint32_t p) {
  return static_cast<int>((p >> 16) & 0xFF);
}
int B(uint32_t p) {
  return static_cast<int>((p >> 8) & 0xFF);
}

TEST(EmojiRunsTest, SplitsTextAndEmojiKeepingJoinersWithTheirEmoji) {
  struct Case {
    std::string text;
    std::vector<std::pair<std::string, bool>> pieces;
  };
  // The thumb with a skin tone and the heart with a variation selector are two code points each,
  // yet have to come back as one piece. The byte 0xFF can't occur in valid UTF-8 and has to pass
  // through as plain text. Its literal is split because b is a hex digit and would otherwise be
  // read as part of the escape.
  const Case cases[] = {
      {"玩家", {{"玩家", false}}},
      {"hi😀!", {{"hi", false}, {"😀", true}, {"!", false}}},
      {"👍🏽好", {{"👍🏽", true}, {"好", false}}},
      {"❤️", {{"❤️", true}}},
      {"a\xFF"
       "b",
       {{"a\xFF"
         "b",
         false}}},
  };
  for (const Case& c : cases) {
    std::vector<std::pair<std::string, bool>> got;
    for (const auto& p : Engine::SplitEmoji(c.text)) got.emplace_back(p.Utf8, p.Emoji);
    EXPECT_EQ(got, c.pieces) << c.text;
  }
}

class CanvasRendererTest : public ::testing::Test {
 protected:
  // The default anchors are kept, so pos is an offset from the centre of the canvas, with y
  // growing downwards.
  Engine::Widget* Label(const std::string& text, Engine::Vec2 pos, Engine::Color tint) {
    Engine::Widget* w = root->CreateChild("Label");
    w->Rect.AnchoredPosition = pos;
    w->Rect.SizeDelta = {1000, 160};
    auto* t = w->AddComponent<UI::Text>();
    t->Value = text;
    t->FontSize = 96;
    t->Tint = tint;
    return w;
  }
  // Members are initialised in the order they are declared: the configuration has to be installed
  // before the scene exists, and the scene before root is made from it. Destruction runs the other
  // way, so the configuration is put back last.
  ScopedConfig config{1080, 1920};
  Engine::Scene scene{nullptr};
  Engine::Widget* root = [this] {
    Engine::Widget* r = scene.CreateRoot("Root");
    r->Rect = Engine::RectTransform::Stretch();
    r->AddComponent<UI::Image>()->Tint = {255, 255, 255, 255};
    return r;
  }();
};

TEST_F(CanvasRendererTest, TextIsTintedAndEmojiKeepTheirOwnColours) {
  // The labels are centred at canvas y 660 and 1260, which at half size are pixel rows 330 and
  // 630. One lies in each half of the output, so the counts below can split at row 480.
  Label("红色文字", {0, -300}, {220, 0, 0, 255});
  Label("你好😀🎉", {0, 300}, {0, 0, 0, 255});
  Engine::HeadlessBackend backend(540, 960);
  // Saving also draws the frame that the pixels are read from afterwards, so no separate DrawNow
  // is needed.
  ASSERT_TRUE(backend.SaveScreenshot(ScreenshotPath("text_emoji.png"), nullptr));

  int red = 0, yellow = 0;
  for (int y = 0; y < 960; ++y)
    for (int x = 0; x < 540; ++x) {
      const uint32_t p = backend.PixelAt(x, y);
      if (y < 480 && R(p) > 150 && G(p) < 80 && B(p) < 80) ++red;
      // This label is tinted black and the background is white, which fails the test on blue, so
      // the yellow can only come from the emoji's own colours.
      if (y >= 480 && R(p) > 200 && G(p) > 150 && B(p) < 100) ++yellow;  // the smiley's face
    }
  // These are lower bounds, not exact counts, since the number of matching pixels depends on glyph
  // shapes and smoothed edges.
  EXPECT_GT(red, 300) << "tinted glyphs";
  EXPECT_GT(yellow, 100) << "colour emoji";
}

// Draws from OnGui, where the rectangle is in output pixels. The output here is half the canvas
// size, yet the test finds the text from x = 100 on, not from x = 50.
class FpsLabel final : public Engine::ClonableComponent<FpsLabel> {
 public:
  std::string TypeName() const override { return "FpsLabel"; }
  void OnGui() override { UI::ImmediateGui::Label({100, 5, 500, 120}, "60", 40, {255, 0, 0, 255}); }
};

TEST_F(CanvasRendererTest, ComponentsDrawImmediateLabelsInScreenPixels) {
  root->CreateChild("Fps")->AddComponent<FpsLabel>();
  Engine::HeadlessBackend backend(540, 960);
  backend.DrawNow();
  int red = 0;
  for (int y = 5; y < 60; ++y)
    for (int x = 100; x < 160; ++x)
      if (R(backend.PixelAt(x, y)) > 200 && G(backend.PixelAt(x, y)) < 80) ++red;
  EXPECT_GT(red, 50);

  // Outside the pass a label does nothing, not even on the next frame.
  EXPECT_FALSE(UI::ImmediateGui::Drawing());
  UI::ImmediateGui::Label({100, 500, 400, 200}, "888", 120, {255, 0, 0, 255});
  backend.DrawNow();
  // The area starts at row 500, well below the component's own label, which ends at row 125, so
  // red here could only come from the call made outside the pass.
  int stray = 0;
  for (int y = 500; y < 700; ++y)
    for (int x = 100; x < 500; ++x)
      if (R(backend.PixelAt(x, y)) > 200 && G(backend.PixelAt(x, y)) < 80) ++stray;
  EXPECT_EQ(stray, 0);
}

// A kind of picture the renderer has never heard of: a target of two rings, drawn only through the
// canvas. What widgets above ask for (here a tint) applies to it as to any picture.
class Target final : public Engine::ClonableComponent<Target, Engine::Drawable> {
 public:
  std::string TypeName() const override { return "Target"; }
  void Draw(Engine::Canvas& canvas, const Engine::Widget::Geometry& at) const override {
    // The tint is not looked at here: plain white and black are handed to the canvas, and the
    // widget's tint is applied to them on the way. For a widget at 100..300 the inner square
    // covers 150..250 and the letter sits in the top quarter, 100..150.
    const Engine::RectF r = at.World;
    canvas.FillRect(r, kWhite);
    canvas.FillRect({r.X + r.W / 4, r.Y + r.H / 4, r.W / 2, r.H / 2}, {0, 0, 0, 255});
    canvas.DrawText(
        {"X", 20, Engine::HorizontalAlign::kCenter, Engine::VerticalAlign::kMiddle, false, {0, 0, 0, 255}},
        {r.X, r.Y, r.W, r.H / 4}, at.Content.Scale);
  }
};

TEST(DrawableTest, ANewDrawableComponentIsDrawnWithTheTintOfItsWidget) {
  ScopedConfig config;
  Engine::Scene scene{nullptr};
  Engine::Widget* w = scene.CreateRoot("Target");
  w->Rect.SizeDelta = {200, 200};  // canvas 400 x 400, centred: 100..300
  w->AddComponent<Target>();
  w->Tint = {0, 255, 255, 255};
  Engine::HeadlessBackend backend(400, 400);
  ASSERT_TRUE(backend.SaveScreenshot(ScreenshotPath("drawable_target.png"), nullptr));
  // Point (110, 180) is in the white ring, left of the inner square and below the letter, and
  // white under this tint turns cyan. Black stays black under the tint, so the centre shows that
  // the square was drawn over the ring.
  EXPECT_TRUE(Near(At(backend, 110, 180), {0, 255, 255, 255})) << Describe(At(backend, 110, 180));
  EXPECT_TRUE(Near(At(backend, 200, 200), {0, 0, 0, 255})) << Describe(At(backend, 200, 200));
  EXPECT_TRUE(Near(At(backend, 20, 20), {0, 0, 0, 255})) << "outside it the bars stay black";
}

// Fails on drawing. The log line the test expects is put together from TypeName and the
// exception's text.
class Throwing final : public Engine::ClonableComponent<Throwing, Engine::Drawable> {
 public:
  std::string TypeName() const override { return "Throwing"; }
  void Draw(Engine::Canvas&, const Engine::Widget::Geometry&) const override {
    throw std::runtime_error("boom");
  }
};

TEST(DrawableTest, AFailingDrawableIsLoggedOnceAndTheRestIsDrawn) {
  ScopedConfig config;
  BriskoTestSupport::LogCapture log;
  Engine::Scene scene{nullptr};
  // Roots are drawn in the order they are created, so the failing one comes first and the blue
  // pixel shows that drawing carried on after the exception.
  scene.CreateRoot("Bad")->AddComponent<Throwing>();
  Engine::Widget* good = scene.CreateRoot("Good");
  good->Rect = Engine::RectTransform::Stretch();
  good->Rect.SizeDelta = {-2, -2};  // short of the whole canvas, so it hides nothing below it
  good->AddComponent<UI::Image>()->Tint = kBlue;
  Engine::HeadlessBackend backend(400, 400);
  // Two frames are drawn so that a message logged for each frame would show up as a count of 2.
  backend.DrawNow();
  backend.DrawNow();
  EXPECT_TRUE(Near(At(backend, 10, 10), kBlue));
  EXPECT_EQ(log.Count(Engine::LogLevel::kError, "drawing Throwing failed: boom"), 1u);
}

}  // namespace

namespace {

// A 30 x 30 picture of nine 10 x 10 blocks: red corners, green edges, a blue centre.
std::shared_ptr<const Engine::Sprite> NineBlocks() {
  auto image = std::make_shared<Engine::Image>();
  image->Width = image->Height = 30;
  image->Pixels.resize(30 * 30 * 4);
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 30; ++x) {
      // Both flags set means a corner, exactly one an edge, none the centre. Pixel (15, 5) has
      // only edgeY set, so it is green, and its four bytes start at (5 * 30 + 15) * 4 = 660.
      const bool edgeX = x < 10 || x >= 20, edgeY = y < 10 || y >= 20;
      uint8_t* p = &image->Pixels[static_cast<size_t>(y * 30 + x) * 4];
      p[0] = edgeX && edgeY ? 255 : 0;
      p[1] = edgeX != edgeY ? 255 : 0;
      p[2] = !edgeX && !edgeY ? 255 : 0;
      p[3] = 255;
    }
  return std::make_shared<Engine::Sprite>(Engine::Sprite::FromImage(image));
}

}  // namespace

// Drawn sliced, the corners keep their pixel size at any widget size; edges and centre stretch.
// A widget smaller than its borders shrinks the corners instead of overlapping them.
TEST_F(CanvasRendererTest, SlicedPicturesKeepTheirCornersAtAnySize) {
  struct Case {
    Engine::Vec2 size;
    float corner;  // expected corner size in pixels at scale 1
  };
  // The first two sizes have room for borders of 10. At 12 x 12 the two borders would need 20, so
  // each shrinks to half the widget, 6.
  for (const Case& c : {Case{{400, 200}, 10}, Case{{90, 300}, 10}, Case{{12, 12}, 6}}) {
    Engine::Widget* w = root->CreateChild("Panel");
    w->Rect.SizeDelta = c.size;
    auto* image = w->AddComponent<UI::Image>();
    image->SpriteRef = NineBlocks();
    image->Slice = {10, 10, 10, 10};
    // The output has the size of the canvas, so the scale is 1 and WorldRect can be used directly
    // as pixel positions.
    Engine::HeadlessBackend backend(1080, 1920);
    backend.DrawNow();
    const Engine::RectF r = w->WorldRect();
    auto at = [&](float dx, float dy) {
      return backend.PixelAt(static_cast<int>(r.X + dx), static_cast<int>(r.Y + dy));
    };
    const float k = c.corner;
    EXPECT_EQ(R(at(k / 2, k / 2)), 255) << c.size.X << " top-left corner";
    EXPECT_EQ(R(at(r.W - k / 2, r.H - k / 2)), 255) << c.size.X << " bottom-right corner";
    // At 12 x 12 the corners fill the widget, 2 * 6 = 12, which leaves no edge or centre to
    // sample.
    if (c.size.X > 2 * k) {
      EXPECT_EQ(G(at(k + 2, k / 2)), 255) << c.size.X << " top edge right after the corner";
      EXPECT_EQ(B(at(r.W / 2, r.H / 2)), 255) << c.size.X << " centre";
    }
    // The panels all share one centre, so the old one has to be gone before the next case is
    // drawn, or the 400 x 200 panel would show around the smaller ones.
    Engine::Scene::Destroy(w);
    scene.FlushDestroyed();
  }
}

namespace {

// Columns of the output that hold dark ink, first and last; {-1, -1} when none.
std::pair<int, int> InkColumns(const Engine::HeadlessBackend& backend) {
  int first = -1, last = -1;
  for (int x = 0; x < 540; ++x)
    for (int y = 0; y < 960; ++y)
      if (R(backend.PixelAt(x, y)) < 100) {
        if (first < 0) first = x;
        last = x;
        break;
      }
  return {first, last};
}

// A best-fit label shrinks into its box on screen, as TextMetrics finds it; a plain one runs out.
TEST_F(CanvasRendererTest, BestFitLabelsShrinkIntoTheirBox) {
  for (const bool bestFit : {false, true}) {
    SCOPED_TRACE(bestFit ? "best fit" : "plain");
    Engine::Widget* w = Label("99999", {0, 0}, {0, 0, 0, 255});
    w->Rect.SizeDelta = {200, 160};
    auto* text = w->GetComponent<UI::Text>();
    text->BestFit = bestFit;
    text->MinFontSize = 20;
    Engine::HeadlessBackend backend(540, 960);
    backend.DrawNow();
    // The box is 200 canvas units wide in the middle of a 1080 canvas drawn at half size.
    const auto [first, last] = InkColumns(backend);
    ASSERT_GE(first, 0);
    if (bestFit) {
      EXPECT_GE(first, 220);
      EXPECT_LE(last, 320);
      Engine::TextMetrics metrics;
      Engine::TextBlock block = text->Block();
      const int size = metrics.FittedSize(block, {200, 160});
      EXPECT_LT(size, 96);
      EXPECT_TRUE(metrics.Fits(block, size, {200, 160}));
      EXPECT_FALSE(metrics.Fits(block, size + 1, {200, 160}));
    } else {
      EXPECT_LT(first, 220);
    }
    scene.DestroyImmediate(w);
  }
}

// Every size is drawn from one face: labels of two sizes in one frame, with a best-fit label
// measured between them, each come out at their own size.
TEST_F(CanvasRendererTest, LabelsOfTwoSizesInOneFrameKeepTheirOwnSizes) {
  Label("一", {0, -500}, {0, 0, 0, 255});
  Engine::Widget* fitted = Label("99999 99999", {0, 0}, {0, 0, 0, 255});
  fitted->Rect.SizeDelta = {200, 160};
  fitted->GetComponent<UI::Text>()->BestFit = true;
  fitted->GetComponent<UI::Text>()->MinFontSize = 10;
  Label("一", {0, 500}, {0, 0, 0, 255})->GetComponent<UI::Text>()->FontSize = 48;
  Engine::HeadlessBackend backend(540, 960);
  backend.DrawNow();
  // Width of the ink of the one stroke in a band of rows.
  const auto inkWidth = [&](int top, int bottom) {
    int first = -1, last = -1;
    for (int y = top; y < bottom; ++y)
      for (int x = 0; x < 540; ++x)
        if (R(backend.PixelAt(x, y)) < 100) {
          if (first < 0 || x < first) first = x;
          last = std::max(last, x);
        }
    return first < 0 ? 0 : last - first + 1;
  };
  const int upper = inkWidth(0, 380), lower = inkWidth(580, 960);
  ASSERT_GT(upper, 0);
  ASSERT_GT(lower, 0);
  // 96 and 48 canvas units at half scale: strokes about 48 and 24 pixels long.
  EXPECT_NEAR(upper, 2.0 * lower, 0.2 * lower) << upper << " and " << lower;
  EXPECT_NEAR(upper, 44, 8);
}

// Best fit keeps a label's own size when it fits, wraps before it shrinks, and stops at the minimum.
TEST(TextMetricsTest, FittedSizeIsTheLargestThatFitsBetweenTheMinimumAndTheOwnSize) {
  RenderTestKit::ScopedConfig config{1080, 1920};
  Engine::TextMetrics metrics;
  struct Case {
    const char* text;
    bool wrap;
    Engine::Vec2 box;
    int expected;  // 0: below the own size and above the minimum
  };
  const Case cases[] = {
      {"130", false, {200, 60}, 40},                       // fits at its own size
      {"一二三四五六七八九十一二", false, {192, 46}, 16},  // twelve full-width characters: 16 each
      {"一二三四五六七八九十一二", false, {100, 46}, 12},  // nothing fits: the minimum
      {"一二三四 五六七八", true, {170, 120}, 40},         // two lines at its own size
      {"一二三四 五六七八", true, {170, 60}, 0},           // one line of room: smaller
  };
  for (const Case& c : cases) {
    Engine::TextBlock block{
        c.text, 40, Engine::HorizontalAlign::kCenter, Engine::VerticalAlign::kMiddle, c.wrap, {0, 0, 0, 255},
        true,   12};
    const int size = metrics.FittedSize(block, c.box);
    if (c.expected > 0)
      EXPECT_EQ(size, c.expected) << c.text << " in " << c.box.X << " x " << c.box.Y;
    else
      EXPECT_TRUE(size > 12 && size < 40) << c.text << ": " << size;
  }
}

}  // namespace
