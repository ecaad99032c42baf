#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/render/CanvasRenderer.h"
#include "engine/render/HeadlessBackend.h"
#include "engine/render/RenderTestKit.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Image.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Shadow.h"
#include "engine/ui/Text.h"

namespace {

namespace UI = Engine::UI;
using namespace RenderTestKit;
using Engine::Color;
using Engine::Widget;

// An output that is not a whole multiple of the canvas, so that pictures are scaled and edges round.
constexpr int kWidth = 250, kHeight = 444;

Widget* Place(Widget* parent, const std::string& name, Engine::RectF rect) {
  Widget* w = parent->CreateChild(name);
  w->Rect.AnchorMin = w->Rect.AnchorMax = w->Rect.Pivot = {0, 0};
  w->Rect.AnchoredPosition = {rect.X, rect.Y};
  w->Rect.SizeDelta = {rect.W, rect.H};
  return w;
}

UI::Image* Picture(Widget* w, std::shared_ptr<const Engine::Image> image, float slice = 0) {
  auto* picture = w->AddComponent<UI::Image>();
  picture->SpriteRef = WholeSprite(std::move(image));
  if (slice > 0) picture->Slice = {slice, slice, slice, slice};
  return picture;
}

UI::Text* Label(Widget* parent, const std::string& text, Engine::RectF rect, int size) {
  auto* label = Place(parent, "Label", rect)->AddComponent<UI::Text>();
  label->Value = text;
  label->FontSize = size;
  label->Tint = {90, 46, 12, 255};
  return label;
}

// A panel picture with see-through corners, and a card with a see-through edge.
std::shared_ptr<Engine::Image> RoundedPanel() {
  auto image = Solid(24, 24, {200, 150, 90, 255});
  for (int corner = 0; corner < 4; ++corner)
    Paint(*image, corner % 2 ? 20 : 0, corner / 2 ? 20 : 0, 4, 4, {0, 0, 0, 0});
  Paint(*image, 4, 4, 16, 16, {240, 220, 180, 255});
  return image;
}
std::shared_ptr<Engine::Image> Card(Color face) {
  auto image = Quarters(40);
  Paint(*image, 0, 0, 40, 3, {0, 0, 0, 0});
  Paint(*image, 10, 10, 20, 20, face);
  Paint(*image, 12, 12, 16, 16, {face.R, face.G, face.B, 128});
  return image;
}

// The shape of a game screen: a solid background, a translucent bar with a title, a sliced panel
// holding a clipped board of layered cards (turned, mirrored, tinted, faded, shadowed, labelled),
// a turned plain rectangle, a hand row, a countdown, and a banner over the board (hidden at first).
struct Screen {
  ScopedConfig config{360, 640};
  Engine::Scene scene{nullptr};
  Widget* root = nullptr;
  UI::Image* bar = nullptr;
  Widget* panel = nullptr;
  Widget* layout = nullptr;
  std::vector<Widget*> cards;
  std::vector<Widget*> hand;
  UI::Text* countdown = nullptr;
  Widget* banner = nullptr;
  std::shared_ptr<Engine::Image> otherCard = Card({30, 30, 30, 255});

  Screen() {
    root = scene.CreateRoot("Screen");
    root->Rect = Engine::RectTransform::Stretch();
    root->AddComponent<UI::Image>()->Tint = {255, 244, 224, 255};
    Widget* top = Place(root, "Bar", {0, 0, 360, 60});
    bar = top->AddComponent<UI::Image>();
    bar->Tint = {120, 90, 60, 160};
    Label(top, "房间 5150", {10, 10, 200, 40}, 24);
    panel = Place(root, "Panel", {10, 70, 340, 400});
    Picture(panel, RoundedPanel(), 8);
    Widget* board = Place(panel, "Board", {10, 10, 320, 380});
    board->AddComponent<UI::ScrollRect>()->ContentPath = "Layout";
    layout = Place(board, "Layout", {0, 0, 320, 500});
    const std::shared_ptr<Engine::Image> faces[] = {Card({250, 250, 250, 255}), Card({40, 160, 220, 255})};
    for (int i = 0; i < 24; ++i) {
      const int layer = i / 8, k = i % 8;
      Widget* card = Place(layout, "card",
                           {10.0f + 70.0f * static_cast<float>(k % 4) + 20.0f * layer,
                            10.0f + 90.0f * static_cast<float>(k / 4) + 30.0f * layer, 60, 70});
      auto* shadow = card->AddComponent<UI::Shadow>();
      shadow->Offset = {4, 5};
      shadow->Colour = {0, 0, 0, 90};
      Picture(card, faces[i % 2]);
      Label(card, std::to_string(i), {0, 40, 60, 30}, 18);
      if (i % 5 == 1) card->Rect.Rotation = static_cast<float>(i % 7 - 3) * 5;
      if (i % 6 == 2) card->Rect.FlipX = true;
      if (layer < 2) card->Tint = {150, 150, 150, 255};
      if (i == 20) card->Alpha = 0.6f;
      cards.push_back(card);
    }
    Widget* turned = Place(root, "Turned", {300, 480, 40, 40});
    turned->Rect.Pivot = {0.5f, 0.5f};
    turned->Rect.Rotation = 20;
    turned->AddComponent<UI::Image>()->Tint = {90, 160, 60, 255};
    Widget* row = Place(root, "Hand", {10, 500, 280, 80});
    Picture(row, RoundedPanel(), 8);
    for (int k = 0; k < 4; ++k) {
      Widget* card = Place(row, "card", {10.0f + 66.0f * static_cast<float>(k), 8, 60, 64});
      Picture(card, faces[k % 2]);
      hand.push_back(card);
    }
    countdown = Label(root, "00:07", {140, 590, 80, 40}, 28);
    banner = Place(root, "Banner", {40, 200, 280, 90});
    Picture(banner, RoundedPanel(), 8)->Tint = {255, 255, 255, 220};
    Label(banner, "对手出局 获胜", {0, 20, 280, 50}, 30);
    banner->SetActive(false);
  }
};

// The screen drawn twice each frame: by a renderer that keeps its still part and by one that makes
// every call.
struct TwoOutputs {
  Engine::HeadlessBackend kept{kWidth, kHeight};
  Engine::HeadlessBackend direct{kWidth, kHeight};
  TwoOutputs() { direct.Renderer()->SetReuseStillParts(false); }

  void Draw() {
    kept.DrawNow();
    direct.DrawNow();
  }
  Engine::CanvasRenderer::FrameStats Kept() const { return kept.Renderer()->LastFrame(); }
  // Keeps drawing the unchanged screen until the whole frame comes from the kept picture.
  bool DrawUntilAllKept() {
    for (int frame = 0; frame < 100; ++frame) {
      Draw();
      if (Kept().FromKept == Kept().Calls) return true;
    }
    return false;
  }
};

std::vector<uint32_t> Pixels(const Engine::HeadlessBackend& backend) {
  std::vector<uint32_t> pixels;
  pixels.reserve(static_cast<size_t>(kWidth) * kHeight);
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) pixels.push_back(backend.PixelAt(x, y));
  return pixels;
}

// "" when both outputs hold the same pixels, else where they first differ.
std::string FirstDifference(const Engine::HeadlessBackend& a, const Engine::HeadlessBackend& b) {
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x)
      if (a.PixelAt(x, y) != b.PixelAt(x, y))
        return "at (" + std::to_string(x) + ", " + std::to_string(y) +
               "): " + Describe(ColorOf(a.PixelAt(x, y))) + " against " + Describe(ColorOf(b.PixelAt(x, y)));
  return "";
}

TEST(StillBackdropTest, FramesFromTheKeptPictureHoldTheSamePixelsAsDrawingEveryCall) {
  Screen screen;
  TwoOutputs out;
  int fromPicture = 0, partly = 0, remade = 0;
  for (int frame = 0; frame < 160; ++frame) {
    // A card turning over its neighbours, then resting at its new angle.
    if (frame >= 30 && frame < 50) screen.cards[3]->Rect.Rotation += 3;
    if (frame % 25 == 0) screen.countdown->Value = "00:0" + std::to_string(9 - frame / 25);
    // A card picked up (removed), one flying to the hand over the board and the panel.
    if (frame == 60) screen.cards[9]->Parent()->RemoveChild(screen.cards[9]);
    if (frame >= 65 && frame < 80) screen.cards[22]->Rect.AnchoredPosition.Y += 12;
    if (frame == 90) screen.banner->SetActive(true);
    // The board scrolls under the banner, which stays.
    if (frame >= 100 && frame < 115) screen.layout->Rect.AnchoredPosition.Y -= 3;
    if (frame == 125) screen.hand[2]->GetComponent<UI::Image>()->SpriteRef = WholeSprite(screen.otherCard);
    if (frame >= 135 && frame < 140) screen.panel->Tint = {255, 200, 200, 255};
    if (frame == 140) screen.panel->Tint = Color{};
    out.Draw();
    ASSERT_EQ(FirstDifference(out.kept, out.direct), "") << "frame " << frame;
    const auto stats = out.Kept();
    fromPicture += stats.FromKept > 0;
    partly += stats.FromKept > 0 && stats.FromKept < stats.Calls;
    remade += stats.Remade;
  }
  // The picture was really used, under moving calls too, and made again after changes.
  EXPECT_GT(fromPicture, 100);
  EXPECT_GT(partly, 20);
  EXPECT_GT(remade, 4);
  ASSERT_TRUE(out.kept.SaveScreenshot(ScreenshotPath("still_backdrop.png"), nullptr));
}

TEST(StillBackdropTest, AChangeToAnythingKeptShowsInTheNextFrame) {
  struct Case {
    const char* what;
    std::function<void(Screen&)> change;
  };
  const Case cases[] = {
      {"a label's text", [](Screen& s) { s.countdown->Value = "00:06"; }},
      {"a picture",
       [](Screen& s) { s.hand[1]->GetComponent<UI::Image>()->SpriteRef = WholeSprite(s.otherCard); }},
      {"a widget's tint",
       [](Screen& s) {
         s.panel->Tint = {255, 128, 128, 255};
       }},
      {"an image's colour",
       [](Screen& s) {
         s.bar->Tint = {20, 90, 60, 160};
       }},
      {"a move", [](Screen& s) { s.cards[12]->Rect.AnchoredPosition.X += 9; }},
      {"a scroll", [](Screen& s) { s.layout->Rect.AnchoredPosition.Y -= 20; }},
      {"a hidden widget", [](Screen& s) { s.cards[23]->SetActive(false); }},
      {"a shown widget", [](Screen& s) { s.banner->SetActive(true); }},
      {"a fade", [](Screen& s) { s.cards[17]->Alpha = 0.3f; }},
      {"a turn", [](Screen& s) { s.cards[16]->Rect.Rotation = 25; }},
      {"a mirror", [](Screen& s) { s.cards[19]->Rect.FlipX = true; }},
      {"a component switched off", [](Screen& s) { s.hand[0]->GetComponent<UI::Image>()->Enabled = false; }},
      {"the drawing order", [](Screen& s) { s.cards[5]->SetAsLastSibling(); }},
      {"a removed widget", [](Screen& s) { s.hand[3]->Parent()->RemoveChild(s.hand[3]); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Screen screen;
    TwoOutputs out;
    ASSERT_TRUE(out.DrawUntilAllKept());
    const auto before = Pixels(out.kept);
    c.change(screen);
    out.Draw();
    EXPECT_EQ(FirstDifference(out.kept, out.direct), "");
    EXPECT_NE(Pixels(out.kept), before) << "the change does not show";
  }
}

TEST(StillBackdropTest, ANewCanvasSizeRedrawsTheWholeFrame) {
  Screen screen;
  TwoOutputs out;
  ASSERT_TRUE(out.DrawUntilAllKept());
  const auto before = Pixels(out.kept);
  // The fonts are opened again for the new configuration: their old textures go.
  ScopedConfig wider{400, 640};
  out.Draw();
  EXPECT_EQ(FirstDifference(out.kept, out.direct), "");
  EXPECT_NE(Pixels(out.kept), before);
  EXPECT_TRUE(out.DrawUntilAllKept());
  EXPECT_EQ(FirstDifference(out.kept, out.direct), "");
}

TEST(StillBackdropTest, NothingIsKeptWhileEverythingMoves) {
  Screen screen;
  TwoOutputs out;
  for (int frame = 0; frame < 40; ++frame) {
    screen.root->Alpha = frame % 2 ? 0.99f : 1.0f;
    out.Draw();
    EXPECT_EQ(out.Kept().FromKept, 0u) << "frame " << frame;
  }
  EXPECT_EQ(FirstDifference(out.kept, out.direct), "");
}

}  // namespace
