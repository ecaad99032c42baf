// Cost of the UI's per-frame work on a battle-sized board (150 card widgets, each a picture with a
// number label): drawing it offscreen with and without per-card opacity, hit-testing a tap,
// building the board from a layout document, and copying one card from its template.
#include <benchmark/benchmark.h>

#include <memory>
#include <nlohmann/json.hpp>

#include "engine/core/EngineConfig.h"
#include "log/Log.h"
#include "engine/input/InputSystem.h"
#include "engine/render/HeadlessBackend.h"
#include "engine/scene/LayoutBuilder.h"
#include "engine/scene/Scene.h"
#include "engine/ui/BuiltInComponents.h"
#include "engine/ui/Image.h"

namespace {

// BoardLayout puts 15 cards in a row, so 150 fill ten full rows.
constexpr int kCards = 150;

// Every byte starts at 200, alpha included, which is already the translucent picture. The opaque
// one then has each fourth byte, from index 3 on, raised to 255, so both kinds share the same
// colour bytes and differ in alpha alone.
std::shared_ptr<const Engine::Sprite> CardSprite(bool translucent) {
  auto image = std::make_shared<Engine::Image>();
  image->Width = 120;
  image->Height = 150;
  image->Pixels.assign(static_cast<size_t>(120 * 150 * 4), 200);
  if (!translucent)
    for (size_t i = 3; i < image->Pixels.size(); i += 4) image->Pixels[i] = 255;
  auto s = std::make_shared<Engine::Sprite>();
  s->Texture = image;
  s->W = 120;
  s->H = 150;
  return s;
}

// Columns step by 66 under cards 120 wide, so neighbours overlap by 54, while rows step by 160 and
// leave 10 between cards 150 high. Card 0 sits at (-460, -700); card 149 is column 14, row 9, at
// (464, 740).
nlohmann::json BoardLayout() {
  nlohmann::json cards = nlohmann::json::array();
  for (int i = 0; i < kCards; ++i)
    cards.push_back(
        {{"name", "CardPanel"},
         {"pos", {(i % 15) * 66 - 460, (i / 15) * 160 - 700}},
         {"size", {120, 150}},
         {"components", {{{"type", "Image"}, {"sprite", "card"}}, {{"type", "Button"}}}},
         {"children",
          {{{"name", "Count"},
            {"stretch", true},
            {"components", {{{"type", "Text"}, {"text", std::to_string(i % 9 + 1)}, {"fontSize", 40}}}}}}}});
  return {{"name", "Board"}, {"stretch", true}, {"children", cards}};
}

// The input system is given the scene's address, so the scene must stay declared before it.
struct Board {
  Engine::Scene scene{nullptr};
  Engine::InputSystem input{&scene};
  Engine::Widget* root = nullptr;
  explicit Board(float cardAlpha, bool translucentPicture = false) {
    Engine::Log::SetMinimumLevel(Engine::LogLevel::kError);
    Engine::EngineConfig config;
    config.TextFont = {"/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc", 2, 0};
    Engine::EngineConfig::Install(config);
    Engine::UI::RegisterBuiltInComponents();
    auto sprite = CardSprite(translucentPicture);
    // Must be set before the build below. It ignores the name asked for, so all cards get one
    // picture, and its captured pointer keeps that picture alive after the constructor returns.
    Engine::LayoutReader::SetSpriteSource([sprite](const std::string&, std::string*) { return sprite; });
    root = scene.AddRoot(Engine::LayoutBuilder::Build(BoardLayout(), "board.json").Root);
    for (const auto& card : root->Children()) card->Alpha = cardAlpha;
  }
};

// 0: opaque pictures; 1: the same faded to 80%; 2: pictures with an alpha channel.
void BM_DrawBoard(benchmark::State& state) {
  const int kind = static_cast<int>(state.range(0));
  Board board(kind == 1 ? 0.8f : 1.0f, kind == 2);
  Engine::HeadlessBackend backend(720, 1280);
  for (auto _ : state) backend.DrawNow();
  const char* labels[] = {"opaque pictures", "faded to 80%", "translucent pictures"};
  state.SetLabel(labels[kind]);
}
BENCHMARK(BM_DrawBoard)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

void BM_RaycastTap(benchmark::State& state) {
  Board board(1.0f);
  for (auto _ : state) benchmark::DoNotOptimize(board.input.Raycast({540, 960}));
}
BENCHMARK(BM_RaycastTap)->Unit(benchmark::kMicrosecond);

void BM_BuildBoardLayout(benchmark::State& state) {
  // Not read below, but its constructor registers the components and sets the sprite source for
  // the builds.
  Board board(1.0f);
  // Made once outside the loop, so composing the JSON isn't timed.
  const nlohmann::json doc = BoardLayout();
  // The temporary result dies within the iteration, so its destruction is timed too.
  for (auto _ : state) benchmark::DoNotOptimize(Engine::LayoutBuilder::Build(doc, "board.json"));
}
BENCHMARK(BM_BuildBoardLayout)->Unit(benchmark::kMicrosecond);

void BM_InstantiateCard(benchmark::State& state) {
  Board board(1.0f);
  // The first card, with its Count label as a child.
  const Engine::Widget& card = *board.root->Child(0);
  for (auto _ : state) benchmark::DoNotOptimize(card.CloneTree());
}
BENCHMARK(BM_InstantiateCard)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
