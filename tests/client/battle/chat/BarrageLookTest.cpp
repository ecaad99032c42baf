#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <vector>

#include "engine/render/HeadlessBackend.h"
#include "engine/render/RenderTestKit.h"
#include "engine/scene/LayoutBuilder.h"
#include "engine/scene/Scene.h"
#include "engine/ui/BuiltInComponents.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace {

using namespace RenderTestKit;
constexpr int kW = 1080, kH = 1920;

// The shipped template of one chat line, built on its own.
std::unique_ptr<Engine::Widget> ShippedLine() {
  Engine::UI::RegisterBuiltInComponents();
  std::ifstream in(std::filesystem::path(BRISKO_SOURCE_DIR) / "assets/GameRes/Prefabs/UI/Battle/Battle.json");
  const nlohmann::json battle = nlohmann::json::parse(in);
  for (const auto& node : battle.at("children"))
    if (node.value("name", "") == "Barrage") {
      nlohmann::json line = node.at("children").at(0);
      line["active"] = true;
      auto built = Engine::LayoutBuilder::Build(line, "BarrageText");
      for (const auto& e : built.Errors) ADD_FAILURE() << e.ToString();
      return std::move(built.Root);
    }
  return nullptr;
}

double Luminance(Engine::Color c) {
  auto channel = [](uint8_t v) {
    const double s = v / 255.0;
    return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * channel(c.R) + 0.7152 * channel(c.G) + 0.0722 * channel(c.B);
}

double Contrast(Engine::Color a, Engine::Color b) {
  const double la = Luminance(a), lb = Luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

class BarrageLookTest : public ::testing::Test {
 protected:
  // Draws the line over a background of one colour; bare leaves out everything but its text.
  std::vector<Engine::Color> Draw(Engine::Color background, Engine::Color text, bool bare) {
    Engine::Scene scene{nullptr};
    Engine::Widget* root = scene.CreateRoot("Root");
    root->Rect = Engine::RectTransform::Stretch();
    root->AddComponent<Engine::UI::Image>()->Tint = background;
    Engine::Widget* line = Engine::Scene::Instantiate(*_template, root);
    line->Rect.AnchoredPosition = {-300, 0};
    for (const auto& c : line->Components())
      if (!dynamic_cast<Engine::UI::Text*>(c.get())) c->Enabled = !bare;
    auto* label = line->GetComponent<Engine::UI::Text>();
    if (!label) return {};
    label->Value = "谁给我送的温暖？666";
    label->Tint = text;
    Engine::HeadlessBackend backend(kW, kH);
    backend.DrawNow();
    std::vector<Engine::Color> pixels(static_cast<size_t>(kW) * kH);
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) pixels[static_cast<size_t>(y) * kW + x] = ColorOf(backend.PixelAt(x, y));
    return pixels;
  }

  ScopedConfig _config{kW, kH};
  std::unique_ptr<Engine::Widget> _template = ShippedLine();
};

// A chat line keeps a dark rim round its glyphs on every background, whatever its colour: white on
// the cream board, green on a green card and red on red stay readable. What lies two pixels out
// from the glyphs is measured against the text's colour.
TEST_F(BarrageLookTest, EveryLineColourStandsOutOnEveryBackground) {
  ASSERT_NE(_template, nullptr);
  const Engine::Color cream{246, 234, 205, 255}, cardGreen{150, 210, 110, 255}, white{255, 255, 255, 255},
      green{0, 255, 0, 255}, red{255, 0, 0, 255};
  // The glyphs' own pixels: white text alone on black.
  const auto mask = Draw({0, 0, 0, 255}, white, true);
  ASSERT_FALSE(mask.empty()) << "the line has no text";
  std::vector<bool> glyph(mask.size());
  for (size_t i = 0; i < mask.size(); ++i) glyph[i] = mask[i].R > 128;
  auto near = [&](int x, int y, int r) {
    for (int dy = -r; dy <= r; ++dy)
      for (int dx = -r; dx <= r; ++dx) {
        const int nx = x + dx, ny = y + dy;
        if (nx >= 0 && ny >= 0 && nx < kW && ny < kH && glyph[static_cast<size_t>(ny) * kW + nx]) return true;
      }
    return false;
  };
  std::vector<size_t> ring;  // two pixels out from the glyphs
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x)
      if (near(x, y, 2) && !near(x, y, 1)) ring.push_back(static_cast<size_t>(y) * kW + x);
  ASSERT_GT(ring.size(), 500u);

  for (const Engine::Color background : {cream, cardGreen, white, green, red})
    for (const Engine::Color text : {white, green, red}) {
      const auto drawn = Draw(background, text, false);
      ASSERT_EQ(drawn.size(), mask.size());
      size_t clear = 0;
      for (size_t i : ring) clear += Contrast(drawn[i], text) >= 3.0 ? 1 : 0;
      const double share = static_cast<double>(clear) / static_cast<double>(ring.size());
      EXPECT_GE(share, 0.9) << Describe(text) << " on " << Describe(background);
    }
}

}  // namespace
