#include <gtest/gtest.h>

#include <vector>

#include "engine/render/CanvasRenderer.h"
#include "engine/render/HeadlessBackend.h"
#include "engine/render/RenderTestKit.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Image.h"

namespace {

namespace UI = Engine::UI;
using namespace RenderTestKit;
using Engine::Widget;

constexpr int kWidth = 250, kHeight = 444;

// An opaque picture whose every pixel differs from its neighbours, so that a copy sampling one
// pixel off shows.
std::shared_ptr<Engine::Image> Pattern(int w, int h) {
  auto image = Solid(w, h, kWhite);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      Paint(*image, x, y, 1, 1,
            {static_cast<uint8_t>(x * 37 + y * 91), static_cast<uint8_t>(x * x + 5 * y),
             static_cast<uint8_t>((x ^ y) * 7), 255});
  return image;
}

std::vector<uint32_t> Pixels(const Engine::HeadlessBackend& backend) {
  std::vector<uint32_t> pixels;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) pixels.push_back(backend.PixelAt(x, y));
  return pixels;
}

// Software rendering copies a scaled opaque picture from a bake of it once it holds still; the
// first frame at a new size is copied by SDL directly. Both must lay the same pixels.
TEST(ScaledCopyTest, AScaledOpaquePictureLooksTheSameFromItsBakeAsCopiedDirectly) {
  struct Case {
    const char* how;
    Engine::RectF rect;  // canvas units of a 360 x 640 canvas drawn at 250 x 444
  };
  const Case cases[] = {
      {"grown", {31.3f, 47.9f, 203.7f, 151.1f}},
      {"grown more across than down", {0.4f, 400.6f, 359.2f, 40.3f}},
      {"shrunk", {100.4f, 300.2f, 23.3f, 17.9f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    ScopedConfig config{360, 640};
    Engine::Scene scene{nullptr};
    Widget* root = scene.CreateRoot("Root");
    root->Rect = Engine::RectTransform::Stretch();
    Widget* picture = root->CreateChild("Picture");
    picture->Rect.AnchorMin = picture->Rect.AnchorMax = picture->Rect.Pivot = {0, 0};
    picture->Rect.AnchoredPosition = {c.rect.X, c.rect.Y};
    picture->AddComponent<UI::Image>()->SpriteRef = WholeSprite(Pattern(37, 23));
    Engine::HeadlessBackend backend(kWidth, kHeight);
    backend.Renderer()->SetReuseStillParts(false);
    // A frame at another size first: the next one, at a size new to it, copies directly.
    picture->Rect.SizeDelta = {c.rect.W * 0.8f, c.rect.H * 0.8f};
    backend.DrawNow();
    picture->Rect.SizeDelta = {c.rect.W, c.rect.H};
    backend.DrawNow();
    const auto direct = Pixels(backend);
    const size_t bakes = backend.Renderer()->CachedBakes();
    backend.DrawNow();
    EXPECT_GT(backend.Renderer()->CachedBakes(), bakes);
    EXPECT_TRUE(Pixels(backend) == direct);
  }
}

}  // namespace
