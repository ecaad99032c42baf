// Cost of drawing a dialog in the game's look: the confirm box from the shipped assets (a sliced
// rounded panel, a sliced inset, two sliced buttons, a close button, text) over a full-screen
// base, drawn offscreen, against the same widgets with their pictures stretched unsliced.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "client/ui/framework/CatalogueLayouts.h"
#include "client/ui/framework/UIViewRegistry.h"
#include "engine/assets/AssetCatalogue.h"
#include "log/Log.h"
#include "engine/render/HeadlessBackend.h"
#include "engine/scene/LayoutBuilder.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Image.h"

namespace {

void Unslice(Engine::Widget& w) {
  if (auto* image = w.GetComponent<Engine::UI::Image>()) image->Slice = {0, 0, 0, 0};
  for (const auto& child : w.Children()) Unslice(*child);
}

// 0: as shipped (sliced); 1: the same pictures stretched whole.
void BM_DrawConfirmBox(benchmark::State& state) {
  Engine::Log::SetMinimumLevel(Engine::LogLevel::kError);
  const std::filesystem::path assets = std::filesystem::path(BRISKO_SOURCE_DIR) / "assets";
  Engine::AssetCatalogue::Shared().SetRoot(assets);
  Velmora::Core::UI::UIViewRegistry::RegisterAll();
  Engine::LayoutReader::SetSpriteSource(Velmora::Core::UI::CatalogueLayouts::Sprites());
  std::ifstream in(assets / "GameRes/Prefabs/UI/ConfirmBox/ConfirmBox.json");
  const nlohmann::json doc = nlohmann::json::parse(in);
  Engine::Scene scene(nullptr);
  Engine::Widget* base = scene.CreateRoot("Base");
  base->Rect = Engine::RectTransform::Stretch();
  base->AddComponent<Engine::UI::Image>()->Tint = {255, 244, 224, 255};
  Engine::Widget* box = scene.AddRoot(Engine::LayoutBuilder::Build(doc, "ConfirmBox.json").Root);
  if (state.range(0) == 1) Unslice(*box);
  Engine::HeadlessBackend backend(720, 1280);
  for (auto _ : state) backend.DrawNow();
  state.SetLabel(state.range(0) == 0 ? "sliced (as shipped)" : "stretched whole");
  Engine::LayoutReader::SetSpriteSource(nullptr);
}
BENCHMARK(BM_DrawConfirmBox)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
