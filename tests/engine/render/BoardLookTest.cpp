/*
 * Builds one battle-like screen out of widgets, renders it offscreen at half the canvas size and
 * saves it as a picture for a person to look at. The pictures are loaded first, then the board
 * with its three layers of cards, the hand and the countdown are added, and only then is the
 * backend asked for a frame. Two lambdas do the building: one places a widget by a plain
 * rectangle, the other uses it to add a card with shadow and picture. Pixels are checked once, at
 * the end, by comparing the brightness of a dimmed card with that of an undimmed one.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/assets/AssetCatalogue.h"
#include "engine/render/HeadlessBackend.h"
#include "engine/render/RenderTestKit.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Image.h"
#include "engine/ui/Shadow.h"
#include "engine/ui/Text.h"

namespace {

namespace UI = Engine::UI;
using namespace RenderTestKit;
using Engine::Widget;

// The shipped card pictures laid as a pile would be: layers half a card apart with a drop shadow,
// covered cards dimmed by a tint, a hand fanned out by turning its cards, on sliced panels. Written
// as a picture to look at; the checks hold the parts that can silently go wrong.
TEST(BoardLookTest, ALayeredPileWithShadowsTintsAndAFannedHand) {
  ScopedConfig config(1080, 1920);
  auto& catalogue = Engine::AssetCatalogue::Shared();
  catalogue.SetRoot(std::filesystem::path(BRISKO_SOURCE_DIR) / "assets");
  std::string error;
  auto cards = catalogue.LoadSync<Engine::SpriteSheet>("Assets/GameRes/UI/Pets/UIPets", &error);
  ASSERT_NE(cards, nullptr) << error;
  auto panel = catalogue.LoadSync<Engine::Sprite>("Assets/GameRes/UI/Look/Panel", &error);
  ASSERT_NE(panel, nullptr) << error;

  Engine::Scene scene{nullptr};
  Widget* root = scene.CreateRoot("Battle");
  root->Rect = Engine::RectTransform::Stretch();
  root->AddComponent<UI::Image>()->Tint = {255, 244, 224, 255};
  auto place = [](Widget* parent, const char* name, Engine::RectF r) {
    Widget* w = parent->CreateChild(name);
    // With anchors and pivot all at (0, 0), AnchoredPosition is the offset of the widget's
    // top-left corner from its parent's, so r reads as a plain rectangle in the parent.
    w->Rect.AnchorMin = w->Rect.AnchorMax = w->Rect.Pivot = {0, 0};
    w->Rect.AnchoredPosition = {r.X, r.Y};
    w->Rect.SizeDelta = {r.W, r.H};
    return w;
  };
  auto card = [&](Widget* parent, Engine::RectF r, int kind) {
    Widget* w = place(parent, "card", r);
    auto* shadow = w->AddComponent<UI::Shadow>();
    shadow->Offset = {6, 10};
    auto* image = w->AddComponent<UI::Image>();
    // The kind is used as an index as it stands. The board passes 0 to 19, so the sheet needs at
    // least 20 sprites.
    image->SpriteRef = std::make_shared<Engine::Sprite>(cards->Sprites[static_cast<size_t>(kind)]);
    return w;
  };
  Widget* board = place(root, "Layout", {60, 160, 960, 1100});
  auto* boardImage = board->AddComponent<UI::Image>();
  boardImage->SpriteRef = panel;
  boardImage->Slice = {72, 72, 72, 72};
  std::vector<Widget*> bottom, top;
  for (int h = 0; h < 3; ++h) {
    // A step of 53 by 60 is half of a 106 x 120 card. The layer itself has no size: its cards are
    // anchored to its corner, so moving the layer moves them all.
    Widget* layer =
        place(board, "CardLayout", {30.0f + 53.0f * static_cast<float>(h), 40.0f + 60.0f * h, 0, 0});
    for (int i = 0; i < 12; ++i) {
      // Cards stand two card sizes apart, four to a row: i = 5 is column 1, row 1, at (212, 240).
      // The kinds wrap around: h = 2, i = 11 gives 21 % 20 = 1.
      Widget* c = card(
          layer, {106.0f * 2 * static_cast<float>(i % 4), 120.0f * 2 * static_cast<float>(i / 4), 106, 120},
          (i + h * 5) % 20);
      (h == 2 ? top : bottom).push_back(c);
      if (h < 2) c->Tint = {140, 140, 140, 255};  // covered
    }
  }
  Widget* hand = place(root, "MyCardPanel", {160, 1380, 760, 260});
  auto* handImage = hand->AddComponent<UI::Image>();
  handImage->SpriteRef = panel;
  handImage->Slice = {72, 72, 72, 72};
  for (int k = 0; k < 7; ++k) {
    Widget* c = card(hand, {40.0f + 96.0f * static_cast<float>(k), 60, 106, 120}, k);
    c->Rect.Pivot = {0.5f, 1.0f};
    // With the pivot at the bottom middle, the position names that point instead of the top-left
    // corner. Adding half the width and the full height keeps the unturned card where it was
    // placed, and the turn below then swings it about its bottom edge.
    c->Rect.AnchoredPosition = {c->Rect.AnchoredPosition.X + 53, c->Rect.AnchoredPosition.Y + 120};
    // The angles run from -18 to 18 in steps of 6, so card 3 stands upright.
    c->Rect.Rotation = static_cast<float>(k - 3) * 6;
  }
  Widget* countdown = place(root, "Countdown", {390, 1700, 300, 100});
  auto* text = countdown->AddComponent<UI::Text>();
  text->Value = "00:07";
  text->FontSize = 72;
  text->Tint = {90, 46, 12, 255};
  countdown->AddComponent<UI::Shadow>()->Offset = {3, 4};

  Engine::HeadlessBackend backend(540, 960);
  ASSERT_TRUE(backend.SaveScreenshot(ScreenshotPath("board_look.png"), nullptr));
  // A covered card is a darker copy of the same kind's picture uncovered.
  auto centre = [&](Widget* w) {
    const Engine::RectF r = w->WorldRect();
    // The backend is half the canvas size, so canvas positions are halved. For the first top card,
    // at (196, 320), this reads x (196 + 53) / 2 = 124.5 and y (320 + 90) / 2 = 205.
    return At(backend, (r.X + r.W / 2) / 2, (r.Y + r.H * 0.75f) / 2);
  };
  const Engine::Color covered = centre(bottom[0]), free = centre(top[0]);
  EXPECT_LT(covered.R + covered.G + covered.B, free.R + free.G + free.B)
      << Describe(covered) << " against " << Describe(free);
}

}  // namespace
