// Cost of the battle board on the real battle screen (shipped layout, tables and card pictures):
// building a board of 1,000 cards, applying one board update on boards of 250 and 4,000 cards (the
// update's cost must not grow with the board), and drawing a whole battle frame of 150 cards
// headless, next to the bare cost of copying the same 150 card pictures with SDL.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>

#include "client/battle/BattleSystem.h"
#include "client/battle/UIBattleModel.h"
#include "client/battle/UIBattleView.h"
#include "client/config/LoadConfigSystem.h"
#include "log/Log.h"
#include "engine/render/CanvasRenderer.h"
#include "engine/render/HeadlessBackend.h"
#include "engine/ui/Button.h"
#include "protocol.pb.h"
#include "support/client/ClientWorld.h"

namespace {

constexpr uint32_t kRoom = 5150;
constexpr int kCardKinds = 16;

quarn::PBPosInfo Quarter(int32_t x, int32_t y, int32_t angle, int32_t index, int32_t height) {
  quarn::PBPosInfo p;
  p.set_x(x);
  p.set_y(y);
  p.set_id(1001 + index % kCardKinds);
  p.set_angle(angle);
  p.set_index(index);
  p.set_height(height);
  return p;
}

// cards cards on layers layers, spread over the half-card grid; every quarter sent; the top ones free.
std::vector<quarn::PBPosInfo> Board(int cards, int layers) {
  std::vector<quarn::PBPosInfo> entries;
  const int perLayer = (cards + layers - 1) / layers;
  for (int i = 0; i < cards; ++i) {
    const int h = i / perLayer, k = i % perLayer;
    const int x = (k * 2 + h % 2) % 17, y = (k / 9 * 2 + h % 2) % 19;
    for (int angle = 1; angle <= 4; ++angle)
      entries.push_back(Quarter(x + (angle - 1) % 2, y + (angle - 1) / 2, angle, i + 1, h));
  }
  return entries;
}

BriskoTestSupport::ClientWorld::Options Quiet() {
  Engine::Log::SetMinimumLevel(Engine::LogLevel::kError);
  BriskoTestSupport::ClientWorld::Options options;
  options.uid = 100;
  options.rooms = false;
  options.recordSound = false;
  return options;
}

// The client booted up to the battle system, with the battle screen open on a manual clock: the
// tests' client world, with a player logged in and no sound.
class BattleBench {
 public:
  BattleBench() : world(Quiet()) {
    battle = Brisko::BattleSystem::Instance();
    if (!battle || !world.config || !world.config->ResourceLoadSuccess) Stop();
    world.account->User.RoomId = kRoom;
    auto* model = world.ui->Show<Brisko::UIBattleModel>(Brisko::BattleParams{});
    if (!world.WaitForView(model)) Stop();
    view = model->GetView<Brisko::UIBattleView>();
  }

  // A setup that cannot finish (no tables built, no assets) stops the program.
  [[noreturn]] static void Stop() {
    std::fprintf(stderr, "battle bench: the client did not come up (is %s/SheetData.bin built?)\n",
                 BRISKO_DATA_DIR);
    std::exit(1);
  }

  // Builds the board from entries, as a start notice does once the screen is there (which also puts
  // away the prepare panel and the exit button).
  void Build(const std::vector<quarn::PBPosInfo>& entries, uint32_t top) {
    battle->ClearCardData();
    world.scene->FlushDestroyed();
    view->PreparePanel->SetActive(false);
    view->BtnExit->Owner()->SetActive(false);
    battle->cards = entries;
    battle->maxCardLayout = top;
    battle->InitCardInfos();
    battle->loadCardSuccess = true;
  }

  BriskoTestSupport::ClientWorld world;
  Brisko::BattleSystem* battle = nullptr;
  Brisko::UIBattleView* view = nullptr;
};

BattleBench& Bench() {
  static BattleBench bench;
  return bench;
}

void BM_BuildBoard(benchmark::State& state) {
  const int cards = static_cast<int>(state.range(0));
  const int layers = 20;
  BattleBench& bench = Bench();
  const auto entries = Board(cards, layers);
  for (auto _ : state) {
    state.PauseTiming();
    bench.battle->ClearCardData();
    bench.world.scene->FlushDestroyed();
    bench.battle->cards = entries;
    bench.battle->maxCardLayout = layers - 1;
    state.ResumeTiming();
    bench.battle->InitCardInfos();
  }
  state.counters["entries"] = static_cast<double>(entries.size());
  state.counters["widgets"] = static_cast<double>(bench.battle->cardItems.size());
}
BENCHMARK(BM_BuildBoard)->Arg(1000)->Unit(benchmark::kMillisecond);

// One update as a pick makes it: a card leaves, and two quarters of another appear. Each iteration
// takes a card off and brings a new one in on the same layer, so the board and its layers keep their
// size; the removed widget goes at the frame's end, which is counted.
void BM_OneUpdate(benchmark::State& state) {
  const int cards = static_cast<int>(state.range(0));
  BattleBench& bench = Bench();
  bench.Build(Board(cards, 20), 19);
  int32_t next = cards + 1;
  int32_t remove = 1;
  quarn::PBRoomCardUpdateNotify update;
  update.set_room_id(kRoom);
  for (auto _ : state) {
    const Engine::Widget* leaving = bench.battle->cardItems.at(remove).Get();
    const auto layer = static_cast<int32_t>(leaving->Rect.Depth);
    update.set_remove_index(remove++);
    update.clear_pos();
    *update.add_pos() = Quarter(4, 4, 1, next, layer);
    *update.add_pos() = Quarter(5, 4, 2, next, layer);
    ++next;
    bench.battle->OnRoomCardUpdate(0, &update);
    bench.world.scene->FlushDestroyed();
  }
  state.counters["board"] = static_cast<double>(bench.battle->cardItems.size());
}
BENCHMARK(BM_OneUpdate)->Arg(250)->Arg(4000)->Unit(benchmark::kMicrosecond);

constexpr int kFrameCards = 150;
constexpr int kFramePixelsW = 720, kFramePixelsH = 1280;

// How the frames of BM_BattleFrame change.
enum FrameMotion {
  kStill = 0,   // nothing changes: the renderer copies the whole kept frame
  kBoard = 1,   // the board moves by two pixels every frame (a scroll), so every card is drawn again
                // each frame over the rest of the screen, which holds still
  kRedraw = 2,  // every drawing call is made every frame (the renderer keeps nothing)
};

// The whole battle screen with 150 cards on five layers, a hand and the player slots, drawn headless.
void BM_BattleFrame(benchmark::State& state) {
  BattleBench& bench = Bench();
  const int cards = static_cast<int>(state.range(0));
  const auto motion = static_cast<FrameMotion>(state.range(1));
  bench.Build(Board(cards, 5), 4);
  Engine::HeadlessBackend backend(kFramePixelsW, kFramePixelsH);
  backend.Renderer()->SetReuseStillParts(motion != kRedraw);
  Engine::Widget* layout = bench.view->Layout;
  const Engine::Vec2 at = layout->Rect.AnchoredPosition;
  size_t frame = 0;
  for (auto _ : state) {
    // Three canvas units are two whole pixels: the cards keep their drawn size.
    if (motion == kBoard)
      layout->Rect.AnchoredPosition = {at.X, at.Y + 3.0f * static_cast<float>(++frame % 2)};
    backend.DrawNow();
  }
  layout->Rect.AnchoredPosition = at;
  const auto drawn = backend.Renderer()->LastFrame();
  state.counters["calls"] = static_cast<double>(drawn.Calls);
  state.counters["kept"] = static_cast<double>(drawn.FromKept);
  const char* how[] = {"still", "board moving", "every call redrawn"};
  state.SetLabel(std::to_string(cards) + " cards, whole screen, " + how[motion]);
}
BENCHMARK(BM_BattleFrame)
    ->Args({kFrameCards, kStill})
    ->Args({kFrameCards, kBoard})
    ->Args({kFrameCards, kRedraw})
    ->Args({0, kStill})
    ->Args({0, kRedraw})
    ->Unit(benchmark::kMillisecond);

// The floor: the same 150 card pictures copied to the same places with SDL's software renderer, and
// nothing else. Scaled: each copy is scaled from the card atlas as it is drawn. Prescaled: each
// picture was scaled to its drawn size once, so a copy is a plain blend (the cheapest any renderer
// can do, and what the engine's software path does once its bakes are warm).
struct BareCopies {
  SDL_Surface* target = nullptr;
  SDL_Renderer* renderer = nullptr;
  SDL_Surface* atlasPixels = nullptr;
  SDL_Texture* atlas = nullptr;
  struct Copy {
    SDL_Rect src;
    SDL_FRect dst;
    SDL_Texture* prescaled = nullptr;
  };
  std::vector<Copy> copies;
  std::vector<SDL_Surface*> surfaces;

  explicit BareCopies(BattleBench& bench) {
    target = SDL_CreateRGBSurfaceWithFormat(0, kFramePixelsW, kFramePixelsH, 32, SDL_PIXELFORMAT_RGBA32);
    renderer = SDL_CreateSoftwareRenderer(target);
    const auto& sprites = bench.battle->configSystem->petsImageSprites;
    const Engine::Image& image = *sprites.begin()->second->Texture;
    atlasPixels =
        SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(image.Pixels.data()), image.Width,
                                           image.Height, 32, image.Width * 4, SDL_PIXELFORMAT_RGBA32);
    atlas = SDL_CreateTextureFromSurface(renderer, atlasPixels);
    SDL_SetTextureBlendMode(atlas, SDL_BLENDMODE_BLEND);
    const float scale = static_cast<float>(kFramePixelsW) / 1080.0f;
    for (const auto& [index, ref] : bench.battle->cardItems) {
      const Engine::Widget* icon = ref.Get() ? ref.Get()->Find("IconBack/Icon") : nullptr;
      const auto* picture = icon ? icon->GetComponent<Engine::UI::Image>() : nullptr;
      if (!picture || !picture->SpriteRef) continue;
      const Engine::RectF r = icon->WorldRect();
      const Engine::Sprite& s = *picture->SpriteRef;
      Copy copy{{s.X, s.Y, s.W, s.H}, {r.X * scale, r.Y * scale, r.W * scale, r.H * scale}};
      SDL_Surface* scaled = SDL_CreateRGBSurfaceWithFormat(
          0, static_cast<int>(copy.dst.w), static_cast<int>(copy.dst.h), 32, SDL_PIXELFORMAT_RGBA32);
      SDL_SetSurfaceBlendMode(atlasPixels, SDL_BLENDMODE_NONE);
      SDL_BlitScaled(atlasPixels, &copy.src, scaled, nullptr);
      copy.prescaled = SDL_CreateTextureFromSurface(renderer, scaled);
      SDL_SetTextureBlendMode(copy.prescaled, SDL_BLENDMODE_BLEND);
      surfaces.push_back(scaled);
      copies.push_back(copy);
    }
  }
  ~BareCopies() {
    for (auto& c : copies) SDL_DestroyTexture(c.prescaled);
    for (auto* s : surfaces) SDL_FreeSurface(s);
    SDL_DestroyTexture(atlas);
    SDL_FreeSurface(atlasPixels);
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(target);
  }
  void Draw(bool prescaled) {
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    for (const Copy& c : copies) {
      if (prescaled) {
        const SDL_FRect at{c.dst.x, c.dst.y, static_cast<float>(static_cast<int>(c.dst.w)),
                           static_cast<float>(static_cast<int>(c.dst.h))};
        SDL_RenderCopyF(renderer, c.prescaled, nullptr, &at);
      } else {
        SDL_RenderCopyF(renderer, atlas, &c.src, &c.dst);
      }
    }
    SDL_RenderFlush(renderer);
    benchmark::DoNotOptimize(target->pixels);
  }
};

void BM_BareCardCopies(benchmark::State& state) {
  BattleBench& bench = Bench();
  bench.Build(Board(kFrameCards, 5), 4);
  BareCopies bare(bench);
  const bool prescaled = state.range(0) != 0;
  for (auto _ : state) bare.Draw(prescaled);
  state.counters["copies"] = static_cast<double>(bare.copies.size());
  state.SetLabel(prescaled ? "prescaled" : "scaled from the atlas");
}
BENCHMARK(BM_BareCardCopies)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
