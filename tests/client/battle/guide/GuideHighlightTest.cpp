/*
 * Checks a guide mask that covers the screen and leaves a hole over one highlighted widget. The
 * fixture builds a screen from JSON under a UI root; GuideController sets the target and the
 * mask's material, RectGuide holds the hole's changing size, and GuideMask fills the area around
 * the hole and stops touches there. The tests read the hole from the material's vectors, tap the
 * buttons and record the fills. Time moves when a test advances the manual clock.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "client/battle/guide/GuideController.h"
#include "client/battle/guide/GuideMask.h"
#include "client/battle/guide/GuidePanel.h"
#include "client/battle/guide/RectGuide.h"
#include "client/ui/framework/UIRoot.h"
#include "client/ui/framework/UIViewRegistry.h"
#include "engine/core/Application.h"
#include "engine/core/Clock.h"
#include "engine/input/InputSystem.h"
#include "engine/scene/LayoutBuilder.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Button.h"
#include "support/LogCapture.h"

namespace {

using Brisko::GuideController;
using Brisko::GuideMask;
using Brisko::GuideType;
using Brisko::RectGuide;

// A highlight over a screen with two buttons: "Button" (the one highlighted) and "Other".
constexpr const char* kScreen = R"({
  "name": "Highlight", "stretch": true,
  "children": [
    {"name": "Button", "pos": [100, -200], "size": [200, 100],
     "components": [{"type": "Image"}, {"type": "Button"}]},
    {"name": "Other", "pos": [-300, 400], "size": [200, 100],
     "components": [{"type": "Image"}, {"type": "Button"}]},
    {"name": "Mask", "stretch": true,
     "components": [{"type": "GuideMask", "material": {"name": "RectMask", "shape": "rect"}},
                    {"type": "RectGuide"},
                    {"type": "GuideController", "rectMat": {"name": "RectMask", "shape": "rect"},
                     "circleMat": {"name": "CircleMask", "shape": "circle"}},
                    {"type": "GuidePanel"}]}
  ]})";

// What a mask asks the canvas to fill.
class RecordingCanvas final : public Engine::Canvas {
 public:
  // The colour is dropped, so even a fully transparent fill would count as covering.
  void FillRect(const Engine::RectF& rect, Engine::Color) override { filled.push_back(rect); }
  void DrawPicture(const std::shared_ptr<const Engine::Image>&, const Engine::PixelRect&,
                   const Engine::RectF&, Engine::Color) override {}
  void DrawText(const Engine::TextBlock&, const Engine::RectF&, Engine::Vec2) override {}
  // The hole is not recorded as such: it is where no filled rectangle holds the point.
  bool Covers(Engine::Vec2 p) const {
    for (const auto& r : filled)
      if (r.Contains(p)) return true;
    return false;
  }
  std::vector<Engine::RectF> filled;
};

class GuideHighlightTest : public ::testing::Test {
 protected:
  GuideHighlightTest() {
    Velmora::Core::UI::UIViewRegistry::RegisterAll();
    uiRoot = scene.AddRoot(Velmora::Core::UI::UIRoot::CreateBuiltIn());
  }
  // Builds the screen into the common layer and starts its components.
  Engine::Widget* Place(const std::string& text) {
    auto built = Engine::LayoutBuilder::BuildFromText(text, "Highlight.json");
    EXPECT_TRUE(built.Errors.empty());
    Engine::Widget* layer = uiRoot->GetComponent<Velmora::Core::UI::UIRoot>()->CommonLayer;
    // Moving Root hands the new tree to the layer, which owns it from here on; callers get a plain
    // pointer. The frame that follows starts the components, so their state can be read as soon as
    // Place returns.
    Engine::Widget* screen = layer->AddChild(std::move(built.Root));
    app.RunFrame();
    return screen;
  }
  int Clicks(Engine::Widget* button) {
    // The counter is shared because the handler stays on the button after this function returns.
    // Each call adds its own handler and counter, so the result covers this one tap.
    auto counter = std::make_shared<int>(0);
    button->GetComponent<Engine::UI::Button>()->OnClick.Add(
        Engine::Delegate<void()>::FromCallable([counter] { ++*counter; }));
    input.Tap(button->WorldRect().Center());
    return *counter;
  }

  // The order matters: app takes the clock, scene takes app and input takes scene. Members are
  // destroyed in reverse, so what each one points to outlives it.
  std::shared_ptr<Engine::ManualClock> clock = std::make_shared<Engine::ManualClock>();
  Engine::Application app{clock};
  Engine::Scene scene{&app};
  Engine::InputSystem input{&scene};
  Engine::Widget* uiRoot = nullptr;
};

TEST_F(GuideHighlightTest, HoleSitsOnTheButtonAndOnlyTouchesInsideItGetThrough) {
  Engine::Widget* screen = Place(kScreen);
  Engine::Widget* mask = screen->Find("Mask");
  auto* controller = mask->GetComponent<GuideController>();
  ASSERT_NE(controller, nullptr);
  EXPECT_EQ(controller->target.Get(), screen->Find("Button")) << "the demonstration highlights \"Button\"";
  EXPECT_EQ(mask->GetComponent<GuideMask>()->material, controller->rectMat);

  // The centre in the UI root's units (from its pivot, the canvas's middle), the half sizes too.
  const auto centre = controller->rectMat->GetVector("_Center");
  ASSERT_TRUE(centre);
  EXPECT_FLOAT_EQ((*centre)[0], 100);
  EXPECT_FLOAT_EQ((*centre)[1], -200);
  // Half of the button's 200 by 100, read from the first element of each vector.
  EXPECT_FLOAT_EQ((*controller->rectMat->GetVector("_SliderX"))[0], 100);
  EXPECT_FLOAT_EQ((*controller->rectMat->GetVector("_SliderY"))[0], 50);

  EXPECT_EQ(Clicks(screen->Find("Button")), 1) << "inside the hole the touch reaches the button";
  EXPECT_EQ(Clicks(screen->Find("Other")), 0) << "elsewhere the mask catches it";

  RecordingCanvas canvas;
  mask->GetComponent<GuideMask>()->Draw(canvas, mask->ComputeGeometry());
  EXPECT_FALSE(canvas.Covers(screen->Find("Button")->WorldRect().Center()));
  EXPECT_TRUE(canvas.Covers(screen->Find("Other")->WorldRect().Center()));
}

TEST_F(GuideHighlightTest, AnimatedHoleShrinksOntoItsTargetAndACircleOnlyChangesTheMaterial) {
  Engine::Widget* screen = Place(kScreen);
  Engine::Widget* mask = screen->Find("Mask");
  auto* controller = mask->GetComponent<GuideController>();
  auto* rect = mask->GetComponent<RectGuide>();
  Engine::Widget* root = uiRoot;
  Engine::Widget* other = screen->Find("Other");

  // The hole starts at twice the target's half size, so 100 by 50 becomes 200 by 100, and closes
  // to the real size within one second.
  controller->Guide(root, other, GuideType::Rect, 2.0f, 1.0f);
  EXPECT_TRUE(rect->isScaling);
  EXPECT_FLOAT_EQ(rect->scaleW, 200);
  EXPECT_FLOAT_EQ(rect->scaleH, 100);
  // 70 frames of 16,666 microseconds make about 1.17 seconds, enough for the one second animation
  // to finish.
  for (int i = 0; i < 70; ++i) {
    clock->AdvanceMicros(1'000'000 / 60);
    app.RunFrame();
  }
  EXPECT_FALSE(rect->isScaling);
  EXPECT_FLOAT_EQ(rect->scaleW, 100);
  EXPECT_FLOAT_EQ((*controller->rectMat->GetVector("_Center"))[1], 400);

  // The target and the mask's material change, but no hole is worked out for a circle, so its
  // _Center stays unset.
  controller->Guide(root, screen->Find("Button"), GuideType::Circle);
  EXPECT_EQ(mask->GetComponent<GuideMask>()->material, controller->circleMat);
  EXPECT_FALSE(controller->circleMat->GetVector("_Center")) << "a circle is only given its material";
  EXPECT_EQ(controller->target.Get(), screen->Find("Button"));
}

TEST_F(GuideHighlightTest, MissingMaterialsAreReportedAndTheMaskStillCatchesTouches) {
  BriskoTestSupport::LogCapture log;
  // Much the same screen, but with no materials and no GuidePanel. The components must still
  // start, and the counts of exactly 1 below also rule out a repeated message.
  Engine::Widget* screen = Place(R"({
    "name": "Highlight", "stretch": true,
    "children": [
      {"name": "Button", "pos": [0, 0], "size": [200, 100], "components": [{"type": "Image"}, {"type": "Button"}]},
      {"name": "Mask", "stretch": true,
       "components": [{"type": "GuideMask"}, {"type": "RectGuide"}, {"type": "GuideController"}]}
    ]})");
  EXPECT_EQ(log.Count(Engine::LogLevel::kError, "材质未赋值"), 1u);
  EXPECT_EQ(log.Count(Engine::LogLevel::kError, "为获取到材质"), 1u);
  EXPECT_EQ(Clicks(screen->Find("Button")), 0) << "no target: every touch stops on the mask";
}

}  // namespace
