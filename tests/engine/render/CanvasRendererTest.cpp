#include <gtest/gtest.h>

#include <filesystem>

#include "engine/render/CanvasRenderer.h"
#include "engine/render/EmojiRuns.h"
#include "engine/render/HeadlessBackend.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Image.h"
#include "engine/ui/ImmediateGui.h"
#include "engine/ui/Text.h"

namespace {

namespace fs = std::filesystem;
namespace UI = Engine::UI;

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
  Engine::Scene scene{nullptr};
  Engine::Widget* root = [this] {
    Engine::Widget* r = scene.CreateRoot("Root");
    r->Rect = Engine::RectTransform::Stretch();
    r->AddComponent<UI::Image>()->Tint = {255, 255, 255, 255};
    return r;
  }();
};

TEST_F(CanvasRendererTest, TextIsTintedAndEmojiKeepTheirOwnColours) {
  Label("红色文字", {0, -300}, {220, 0, 0, 255});
  Label("你好😀🎉", {0, 300}, {0, 0, 0, 255});
  Engine::HeadlessBackend backend(540, 960);
  const fs::path out = fs::path(BRISKO_DATA_DIR).parent_path() / "screenshots" / "text_emoji.png";
  fs::create_directories(out.parent_path());
  ASSERT_TRUE(backend.SaveScreenshot(out.string(), nullptr));

  int red = 0, yellow = 0;
  for (int y = 0; y < 960; ++y)
    for (int x = 0; x < 540; ++x) {
      const uint32_t p = backend.PixelAt(x, y);
      if (y < 480 && R(p) > 150 && G(p) < 80 && B(p) < 80) ++red;
      if (y >= 480 && R(p) > 200 && G(p) > 150 && B(p) < 100) ++yellow;  // the smiley's face
    }
  EXPECT_GT(red, 300) << "tinted glyphs";
  EXPECT_GT(yellow, 100) << "colour emoji";
}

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
  EXPECT_FALSE(UI::ImmediateGui::Drawing());  // outside the pass a label does nothing
  UI::ImmediateGui::Label({0, 0, 10, 10}, "x", 10, {});
}

}  // namespace
