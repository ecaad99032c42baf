// A battle-like frame drawn headless (the software renderer, 720 x 1280) against the bare cost of
// copying the same 150 card pictures with SDL on its own renderer of the same size. Read the ratios
// side by side in one run:
//   BM_BareCopy/0  150 SDL_RenderCopy of the shipped card atlas, scaled to the drawn size (blended
//                  scaling: SDL's slow path, paid every frame)
//   BM_BareCopy/1  the same 150 copies from textures already at their drawn size (the floor)
//   BM_BareCopy/2  150 SDL_RenderCopyEx, turned and mirrored as in "on", with a colour modulation
//   BM_BattleFrame/0  the board of 150 cards (layers in a scroll area), nothing turned or tinted
//   BM_BattleFrame/1  the same, cards turned a few degrees, some mirrored, covered ones tinted grey
//   BM_BattleFrame/2  the whole screen: the board of /0 plus background, sliced panels, ten player
//                     slots with names, the hand row, item buttons and the countdown text
//   BM_BattleFrame/3  the whole screen with the cards of /1
//   BM_BattleFrame/4  as /1, but every card turns a little further every frame (nothing can be
//                     kept: the worst case)
//   BM_BattleFrame/5  the whole screen of /2 with the board scrolling two pixels every frame: every
//                     card is drawn again each frame, over the rest of the screen, which holds still
//   BM_BattleFrame/6  the whole screen of /2 with seats as a long match leaves them: names of twelve
//                     characters and five-digit scores, drawn at their own sizes (running over)
//   BM_BattleFrame/7  the same seats with best-fit labels that shrink into their boxes: /7 against
//                     /6 is what fitting costs
// The second argument 0 has the renderer keep nothing of one frame for the next (every call made
// every frame), 1 lets it keep the still part of the frame.
//   BM_WindowFrame     the whole screen of /2 in a window (the hardware renderer where there is one),
//                      drawn and presented; skipped without a display
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <vector>

#include "engine/assets/AssetCatalogue.h"
#include "engine/core/EngineConfig.h"
#include "log/Log.h"
#include "engine/render/CanvasRenderer.h"
#include "engine/render/CanvasScaler.h"
#include "engine/render/HeadlessBackend.h"
#include "engine/render/WindowBackend.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Image.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"

namespace {

constexpr int kCards = 150;
constexpr int kHandCards = 7;
constexpr int kWidth = 720, kHeight = 1280;
constexpr int kLayers = 5;

void Configure() {
  Engine::Log::SetMinimumLevel(Engine::LogLevel::kError);
  Engine::EngineConfig config;
  config.CanvasWidth = 1080;
  config.CanvasHeight = 1920;
  config.TextFont = {"/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc", 2, 0};
  Engine::EngineConfig::Install(config);
}

const Engine::SpriteSheet& Cards() {
  static std::shared_ptr<const Engine::SpriteSheet> sheet = [] {
    Engine::AssetCatalogue::Shared().SetRoot(std::filesystem::path(BRISKO_SOURCE_DIR) / "assets");
    return Engine::AssetCatalogue::Shared().LoadSync<Engine::SpriteSheet>("Assets/GameRes/UI/Pets/UIPets");
  }();
  return *sheet;
}

std::shared_ptr<const Engine::Sprite> Panel() {
  static std::shared_ptr<const Engine::Sprite> panel =
      Engine::AssetCatalogue::Shared().LoadSync<Engine::Sprite>("Assets/GameRes/UI/Look/Panel");
  return panel;
}

struct Card {
  Engine::Widget* widget;
  Engine::Widget* icon;
  const Engine::Sprite* sprite;
  float degrees;
  bool mirrored;
  bool covered;
};

Engine::Widget* Place(Engine::Widget* parent, const std::string& name, Engine::RectF rect) {
  Engine::Widget* w = parent->CreateChild(name);
  w->Rect.AnchorMin = w->Rect.AnchorMax = w->Rect.Pivot = {0, 0};
  w->Rect.AnchoredPosition = {rect.X, rect.Y};
  w->Rect.SizeDelta = {rect.W, rect.H};
  return w;
}

Engine::UI::Image* Picture(Engine::Widget* w, std::shared_ptr<const Engine::Sprite> sprite, float slice = 0) {
  auto* image = w->AddComponent<Engine::UI::Image>();
  image->SpriteRef = std::move(sprite);
  if (slice > 0) image->Slice = {slice, slice, slice, slice};
  return image;
}

void Label(Engine::Widget* parent, const std::string& text, Engine::RectF rect, int size,
           bool fitted = false) {
  Engine::Widget* w = Place(parent, "Text", rect);
  auto* t = w->AddComponent<Engine::UI::Text>();
  t->Value = text;
  t->FontSize = size;
  t->Tint = {90, 46, 12, 255};
  t->BestFit = fitted;
  t->MinFontSize = 12;
}

// How the seats are labelled: short names, or a long match's names and scores (fitted or not).
enum class Seats { kShort, kLong, kLongFitted };

// The battle screen's shape: a board of layered cards in a scroll area, and (whole) the rest.
struct Battle {
  Engine::Scene scene{nullptr};
  std::vector<Card> cards;
  Engine::Widget* layout = nullptr;

  Battle(bool whole, bool turned, Seats seats = Seats::kShort) {
    Configure();
    Engine::Widget* root = scene.CreateRoot("Battle");
    root->Rect = Engine::RectTransform::Stretch();
    if (whole) {
      root->AddComponent<Engine::UI::Image>()->Tint = {255, 244, 224, 255};
      for (int i = 0; i < 10; ++i) {
        Engine::Widget* slot =
            Place(root, "PlayerPanel", {20.0f + 106.0f * static_cast<float>(i), 20, 100, 150});
        Picture(slot, Panel(), 24);
        if (seats == Seats::kShort) {
          Label(slot, "玩家" + std::to_string(i + 1), {0, 100, 100, 40}, 24);
        } else {
          const bool fitted = seats == Seats::kLongFitted;
          Label(slot, "一二三四五六七八九十一" + std::to_string(i), {0, 100, 100, 40}, 24, fitted);
          Label(slot, std::to_string(90000 + i), {50, 40, 50, 40}, 30, fitted);
        }
      }
    }
    Engine::Widget* view = Place(root, "LayoutScrollView", {20, 190, 1040, 1240});
    view->AddComponent<Engine::UI::ScrollRect>()->ContentPath = "Layout";
    if (whole) Picture(view, Panel(), 72);
    layout = Place(view, "Layout", {0, 0, 1040, 1240});
    std::vector<Engine::Widget*> layers;
    for (int h = 0; h < kLayers; ++h) layers.push_back(Place(layout, "CardLayout", {30, 10, 0, 0}));
    const int boardCards = whole ? kCards - kHandCards : kCards;
    for (int i = 0; i < boardCards; ++i) {
      const int h = i * kLayers / boardCards;
      const int inLayer = i - h * boardCards / kLayers;
      // Half-card steps, each layer shifted by half a card from the one below.
      const float x = 53.0f * static_cast<float>((inLayer % 8) * 2 + h % 2);
      const float y = 60.0f * static_cast<float>((inLayer / 8) * 2 + h % 2);
      Engine::Widget* card = Place(layers[static_cast<size_t>(h)], "card", {x, y, 106, 120});
      Engine::Widget* back = card->CreateChild("IconBack");
      back->Rect = Engine::RectTransform::Stretch();
      Engine::Widget* icon = back->CreateChild("Icon");
      icon->Rect = Engine::RectTransform::Stretch();
      const Engine::Sprite& sprite = Cards().Sprites[static_cast<size_t>(i) % Cards().Sprites.size()];
      Picture(icon, std::make_shared<Engine::Sprite>(sprite));
      Card c{card, icon, &sprite, 0, false, h < kLayers - 1};
      if (turned) {
        c.degrees = static_cast<float>(i % 7 - 3) * 4;
        c.mirrored = i % 5 == 0;
        card->Rect.Rotation = c.degrees;
        card->Rect.FlipX = c.mirrored;
        if (c.covered) card->Tint = {150, 150, 150, 255};
      }
      cards.push_back(c);
    }
    if (whole) {
      Engine::Widget* hand = Place(root, "UserCards", {160, 1460, 747, 140});
      Picture(hand, Panel(), 24);
      for (int k = 0; k < kHandCards; ++k) {
        Engine::Widget* card = Place(hand, "card", {106.0f * static_cast<float>(k), 10, 106, 120});
        const Engine::Sprite& sprite = Cards().Sprites[static_cast<size_t>(k) % Cards().Sprites.size()];
        Picture(card, std::make_shared<Engine::Sprite>(sprite));
      }
      for (int k = 0; k < 3; ++k) {
        Engine::Widget* item = Place(root, "Item", {200.0f + 240.0f * static_cast<float>(k), 1650, 200, 200});
        Picture(item, Panel(), 40);
        Label(item, "道具", {0, 150, 200, 40}, 28);
      }
      Label(root, "00:07", {440, 1860, 200, 50}, 40);
    }
  }
};

void BM_BattleFrame(benchmark::State& state) {
  const int kind = static_cast<int>(state.range(0));
  const bool whole = kind == 2 || kind == 3 || kind >= 5;
  const bool turned = kind == 1 || kind == 3 || kind == 4;
  Battle battle(whole, turned, kind == 6 ? Seats::kLong : kind == 7 ? Seats::kLongFitted : Seats::kShort);
  Engine::HeadlessBackend backend(kWidth, kHeight);
  backend.Renderer()->SetReuseStillParts(state.range(1) != 0);
  backend.DrawNow();  // the first frame makes the textures
  const Engine::Vec2 at = battle.layout->Rect.AnchoredPosition;
  int frame = 0;
  for (auto _ : state) {
    ++frame;
    if (kind == 4)
      for (Card& c : battle.cards) c.widget->Rect.Rotation = c.degrees + 0.01f * static_cast<float>(frame);
    // Three canvas units are two whole pixels: the cards keep their drawn size.
    if (kind == 5) battle.layout->Rect.AnchoredPosition = {at.X, at.Y + 3.0f * static_cast<float>(frame % 2)};
    backend.DrawNow();
  }
  const char* labels[] = {"board of 150",
                          "board turned and tinted",
                          "whole screen",
                          "whole screen, turned and tinted",
                          "turning every frame",
                          "whole screen, board scrolling",
                          "whole screen, long seats",
                          "whole screen, long seats fitted"};
  state.SetLabel(std::string(labels[kind]) + (state.range(1) ? "" : ", nothing kept"));
  state.counters["kept"] = static_cast<double>(backend.Renderer()->LastFrame().FromKept);
}
BENCHMARK(BM_BattleFrame)
    ->ArgsProduct({benchmark::CreateDenseRange(0, 7, 1), {1}})
    ->Args({2, 0})
    ->Args({5, 0})
    ->Args({6, 0})
    ->Args({7, 0})
    ->Unit(benchmark::kMicrosecond);

// The whole screen through the window backend: with a GPU renderer nothing is kept, and recording
// the calls before making them must cost next to nothing.
void BM_WindowFrame(benchmark::State& state) {
  Battle battle(true, false);
  std::string error;
  auto window = Engine::WindowBackend::Create("bench", kWidth, kHeight, &error);
  if (!window) {
    state.SkipWithError(("no window: " + error).c_str());
    return;
  }
  window->Render();
  window->Present();
  for (auto _ : state) {
    window->Render();
    window->Present();
  }
  SDL_RendererInfo info{};
  for (Uint32 id = 1; id < 64; ++id)
    if (SDL_Window* w = SDL_GetWindowFromID(id); w && SDL_GetRenderer(w))
      SDL_GetRendererInfo(SDL_GetRenderer(w), &info);
  state.SetLabel(std::string("renderer ") + (info.name ? info.name : "?"));
}
BENCHMARK(BM_WindowFrame)->Unit(benchmark::kMicrosecond);

// The bare copies: the same card pictures at the same pixel rects as the engine draws them.
struct Bare {
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, kWidth, kHeight, 32, SDL_PIXELFORMAT_RGBA32);
  SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
  SDL_Texture* atlas = nullptr;
  struct Copy {
    SDL_Texture* texture;
    SDL_Rect source;
    SDL_Rect dest;
    double degrees;
    bool mirrored;
    bool covered;
  };
  std::vector<Copy> copies;
  std::vector<SDL_Texture*> owned;

  explicit Bare(bool prescaled) {
    Battle battle(false, true);
    const Engine::Image& image = *Cards().Texture;
    atlas = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, image.Width,
                              image.Height);
    SDL_UpdateTexture(atlas, nullptr, image.Pixels.data(), image.Width * 4);
    SDL_SetTextureBlendMode(atlas, SDL_BLENDMODE_BLEND);
    const Engine::Transform2D fit = Engine::CanvasScaler::Fit(kWidth, kHeight);
    for (const Card& c : battle.cards) {
      const Engine::RectF px = fit.Apply(c.icon->WorldRect());
      const int x0 = static_cast<int>(std::lround(px.X)), y0 = static_cast<int>(std::lround(px.Y));
      const SDL_Rect dest{x0, y0, static_cast<int>(std::lround(px.X + px.W)) - x0,
                          static_cast<int>(std::lround(px.Y + px.H)) - y0};
      const SDL_Rect source{c.sprite->X, c.sprite->Y, c.sprite->W, c.sprite->H};
      Copy copy{atlas, source, dest, c.degrees, c.mirrored, c.covered};
      if (prescaled) {
        // A texture of its own holding the picture already at its drawn size, made once.
        SDL_Surface* from =
            SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(image.Pixels.data()), image.Width,
                                               image.Height, 32, image.Width * 4, SDL_PIXELFORMAT_RGBA32);
        SDL_Surface* to = SDL_CreateRGBSurfaceWithFormat(0, dest.w, dest.h, 32, SDL_PIXELFORMAT_RGBA32);
        SDL_SoftStretchLinear(from, &source, to, nullptr);
        SDL_Texture* own =
            SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, dest.w, dest.h);
        SDL_UpdateTexture(own, nullptr, to->pixels, to->pitch);
        SDL_FreeSurface(from);
        SDL_FreeSurface(to);
        SDL_SetTextureBlendMode(own, SDL_BLENDMODE_BLEND);
        owned.push_back(own);
        copy.texture = own;
        copy.source = {0, 0, dest.w, dest.h};
      }
      copies.push_back(copy);
    }
  }
  ~Bare() {
    for (SDL_Texture* t : owned) SDL_DestroyTexture(t);
    SDL_DestroyTexture(atlas);
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(surface);
  }
};

void BM_BareCopy(benchmark::State& state) {
  const int kind = static_cast<int>(state.range(0));
  Bare bare(kind == 1);
  for (auto _ : state) {
    SDL_SetRenderDrawColor(bare.renderer, 0, 0, 0, 255);
    SDL_RenderClear(bare.renderer);
    for (const Bare::Copy& c : bare.copies) {
      if (kind == 2) {
        const Uint8 grey = c.covered ? 150 : 255;
        SDL_SetTextureColorMod(c.texture, grey, grey, grey);
        SDL_RenderCopyEx(bare.renderer, c.texture, &c.source, &c.dest, c.degrees, nullptr,
                         c.mirrored ? SDL_FLIP_HORIZONTAL : SDL_FLIP_NONE);
      } else {
        SDL_RenderCopy(bare.renderer, c.texture, &c.source, &c.dest);
      }
    }
    SDL_RenderFlush(bare.renderer);
  }
  const char* labels[] = {"150 scaled copies", "150 copies at their drawn size", "150 turned, tinted copies"};
  state.SetLabel(labels[kind]);
}
BENCHMARK(BM_BareCopy)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
