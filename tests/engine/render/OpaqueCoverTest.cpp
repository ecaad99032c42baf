/*
 * Finds out whether the renderer leaves out what lies under an opaque fill of the whole canvas, by
 * counting how often a drawable underneath is asked to draw. A helper builds a lower and an upper
 * screen, lets the case alter the upper one, draws a single frame and returns the count: 0 if the
 * lower screen was left out, 1 if it was drawn. The table goes through the conditions that must
 * prevent leaving it out. The second test covers a drawable on top of the cover and a fill inside
 * a scroll area.
 */
#include <gtest/gtest.h>

#include <functional>

#include "engine/render/Drawable.h"
#include "engine/render/HeadlessBackend.h"
#include "engine/render/RenderTestKit.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Image.h"
#include "engine/ui/ScrollRect.h"

namespace {

using RenderTestKit::ScopedConfig;

// Counts how often it is asked to draw.
class Counter final : public Engine::ClonableComponent<Counter, Engine::Drawable> {
 public:
  std::string TypeName() const override { return "Counter"; }
  // Draw is const, so the count is kept behind a pointer, where it can still be changed.
  void Draw(Engine::Canvas&, const Engine::Widget::Geometry&) const override { ++*Draws; }
  std::shared_ptr<int> Draws = std::make_shared<int>(0);
};

// A screen below (the counter) and a screen above whose background is `cover`, shaped by `shape`.
int DrawsBelow(const std::function<void(Engine::Widget& cover, Engine::UI::Image& fill)>& shape,
               bool coverFirst = false) {
  ScopedConfig config;
  Engine::Scene scene{nullptr};
  Engine::Widget* cover = nullptr;
  // Roots are drawn in the order they are created, so creating the cover first puts it under the
  // counter instead of over it.
  if (coverFirst) cover = scene.CreateRoot("Cover");
  Engine::Widget* below = scene.CreateRoot("Below");
  below->Rect = Engine::RectTransform::Stretch();
  auto* counter = below->AddComponent<Counter>();
  if (!coverFirst) cover = scene.CreateRoot("Cover");
  cover->Rect = Engine::RectTransform::Stretch();
  auto* fill = cover->AddComponent<Engine::UI::Image>();
  fill->Tint = {10, 20, 30, 255};
  // Called after the solid, stretched fill is set up, so a case only states how it differs from a
  // perfect cover.
  shape(*cover, *fill);
  Engine::HeadlessBackend backend(200, 200);
  backend.DrawNow();
  return *counter->Draws;
}

TEST(OpaqueCoverTest, OnlyASolidFullCanvasFillOnTopHidesWhatIsBelow) {
  struct Case {
    const char* what;
    std::function<void(Engine::Widget&, Engine::UI::Image&)> shape;
    bool coverFirst;
    int draws;
  };
  auto sprite = RenderTestKit::WholeSprite(RenderTestKit::Solid(4, 4, {1, 2, 3, 255}));
  // A fill alpha of 200, a widget alpha of 0.5 and a tint alpha of 128 each let the lower screen
  // show through. A SizeDelta of -2 on a stretched widget leaves it 398 wide on a canvas of 400,
  // so a strip stays open. The sprite is fully opaque and still doesn't count: only a plain fill
  // is taken as a cover.
  const Case cases[] = {
      {"solid fill over the whole canvas", [](auto&, auto&) {}, false, 0},
      {"translucent fill", [](auto&, auto& f) { f.Tint.A = 200; }, false, 1},
      {"faded widget", [](auto& w, auto&) { w.Alpha = 0.5f; }, false, 1},
      {"tinted translucent widget",
       [](auto& w, auto&) {
         w.Tint = {255, 255, 255, 128};
       },
       false, 1},
      {"smaller than the canvas",
       [](auto& w, auto&) {
         w.Rect.SizeDelta = {-2, 0};
       },
       false, 1},
      {"a picture, not a plain fill", [&](auto&, auto& f) { f.SpriteRef = sprite; }, false, 1},
      {"switched off", [](auto&, auto& f) { f.Enabled = false; }, false, 1},
      {"drawn before, not after", [](auto&, auto&) {}, true, 1},
  };
  for (const Case& c : cases) EXPECT_EQ(DrawsBelow(c.shape, c.coverFirst), c.draws) << c.what;
}

TEST(OpaqueCoverTest, WhatComesAfterTheCoverIsStillDrawnAndAnAreaThatClipsIsNoCover) {
  ScopedConfig config;
  Engine::Scene scene{nullptr};
  Engine::Widget* cover = scene.CreateRoot("Cover");
  cover->Rect = Engine::RectTransform::Stretch();
  cover->AddComponent<Engine::UI::Image>()->Tint = {10, 20, 30, 255};
  // A child is drawn after its parent, so it lies on top of the cover and must not be left out
  // with what is below.
  Engine::Widget* above = cover->CreateChild("Above");
  auto* counter = above->AddComponent<Counter>();
  Engine::HeadlessBackend backend(200, 200);
  backend.DrawNow();
  EXPECT_EQ(*counter->Draws, 1);
  // The counter lays down no pixels, so the cover's own red value has to be what remains in the
  // middle.
  EXPECT_EQ(RenderTestKit::At(backend, 100, 100).R, 10);

  // The same fill inside a scroll area's viewport may be clipped: it hides nothing.
  Engine::Scene clipped{nullptr};
  Engine::Widget* below = clipped.CreateRoot("Below");
  auto* hidden = below->AddComponent<Counter>();
  Engine::Widget* viewport = clipped.CreateRoot("Viewport");
  viewport->Rect = Engine::RectTransform::Stretch();
  viewport->AddComponent<Engine::UI::ScrollRect>();
  // The content fills the viewport and the viewport fills the canvas, so its size is no reason to
  // reject it as a cover; being inside the scroll area is the only difference.
  Engine::Widget* content = viewport->CreateChild("Content");
  content->Rect = Engine::RectTransform::Stretch();
  content->AddComponent<Engine::UI::Image>()->Tint = {10, 20, 30, 255};
  backend.DrawNow();
  // One frame has been drawn since this scene was built, so a count of 1 means the lower screen
  // was not left out.
  EXPECT_EQ(*hidden->Draws, 1);
}

}  // namespace
