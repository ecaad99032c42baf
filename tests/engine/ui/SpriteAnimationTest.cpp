#include <gtest/gtest.h>

#include "engine/core/Application.h"
#include "engine/scene/LayoutBuilder.h"
#include "engine/scene/Scene.h"
#include "engine/ui/BuiltInComponents.h"
#include "engine/ui/Image.h"
#include "engine/ui/SpriteAnimation.h"

namespace {

namespace UI = Engine::UI;

std::shared_ptr<const Engine::Sprite> Named(const std::string& name) {
  auto s = std::make_shared<Engine::Sprite>();
  s->Name = name;
  return s;
}

// A frame loop on a manual clock, with one widget that has a picture and an animation of three
// frames a, b, c.
class SpriteAnimationTest : public ::testing::Test {
 protected:
  UI::SpriteAnimation* Animated(float fps, bool loop) {
    Engine::Widget* w = scene.CreateRoot("Cow");
    image = w->AddComponent<UI::Image>();
    auto* animation = w->AddComponent<UI::SpriteAnimation>();
    animation->Frames = {Named("a"), Named("b"), Named("c")};
    animation->FramesPerSecond = fps;
    animation->Loop = loop;
    return animation;
  }
  // Moves the clock and runs one frame: the frame's time is the clock's.
  std::string After(int64_t micros) {
    clock->AdvanceMicros(micros);
    app.RunFrame();
    return image->SpriteRef ? image->SpriteRef->Name : "";
  }

  std::shared_ptr<Engine::ManualClock> clock = std::make_shared<Engine::ManualClock>();
  Engine::Application app{clock};
  Engine::Scene scene{&app};
  UI::Image* image = nullptr;
};

TEST_F(SpriteAnimationTest, FramesChangeAtTheirRateOnTheGameClock) {
  Animated(10, true);
  struct Step {
    int64_t advance;  // microseconds before the frame
    const char* shown;
  };
  const Step steps[] = {
      {0, "a"},              // plays from its first frame when it starts
      {99'999, "a"},         // 0.099999 s
      {1, "b"},              // 0.1 s: due on the dot
      {150'000, "c"},        // 0.25 s
      {50'000, "a"},         // 0.3 s: round again
      {1'050'000, "b"},      // 1.35 s in one long frame: the clock counts, not the capped frame delta
      {1'000'000'000, "c"},  // 1001.35 s: frame 10013, the third of its round
  };
  int64_t at = 0;
  for (const Step& s : steps) {
    at += s.advance;
    EXPECT_EQ(After(s.advance), s.shown) << "at " << at << " us";
  }
}

TEST_F(SpriteAnimationTest, ARunWithoutLoopHoldsItsLastFrameAndFinishesOnce) {
  auto* animation = Animated(4, false);
  int finished = 0;
  animation->OnFinished.Add(Engine::Delegate<void()>::FromCallable([&] { ++finished; }));
  EXPECT_EQ(After(0), "a");
  EXPECT_EQ(After(500'000), "c");  // 0.5 s: the last frame
  EXPECT_TRUE(animation->IsPlaying());
  EXPECT_EQ(finished, 0);
  EXPECT_EQ(After(250'000), "c");  // 0.75 s: it has had its quarter second
  EXPECT_EQ(finished, 1);
  EXPECT_FALSE(animation->IsPlaying());
  EXPECT_EQ(After(5'000'000), "c");
  EXPECT_EQ(finished, 1);

  animation->Play();  // from the start again, at the present time
  EXPECT_EQ(image->SpriteRef->Name, "a");
  EXPECT_EQ(After(250'000), "b");
}

TEST_F(SpriteAnimationTest, StopKeepsTheFrameAndACopyRunsOnItsOwn) {
  auto* animation = Animated(10, true);
  After(0);
  After(100'000);
  Engine::Widget* copy = scene.AddRoot(animation->Owner()->CloneTree());
  auto* copied = copy->GetComponent<UI::SpriteAnimation>();
  EXPECT_EQ(copied->Frame(), -1) << "a copy starts afresh";
  animation->Stop();
  EXPECT_EQ(After(100'000), "b");
  EXPECT_EQ(copied->Frame(), 0) << "the copy started on its first frame";
  After(100'000);
  EXPECT_EQ(copied->Frame(), 1);
  EXPECT_EQ(copy->GetComponent<UI::Image>()->SpriteRef->Name, "b");
}

TEST(SpriteAnimationLayoutTest, FramesAreNamedInASheetOrByKey) {
  UI::RegisterBuiltInComponents();
  Engine::LayoutReader::SetSpriteSource([](const std::string& key, std::string* error) {
    if (key.rfind("Assets/Cow[", 0) == 0 || key == "Assets/Single") return Named(key);
    *error = "no such key";
    return std::shared_ptr<const Engine::Sprite>();
  });
  auto good = Engine::LayoutBuilder::BuildFromText(R"({"name": "Cow", "components": [
      {"type": "Image"},
      {"type": "SpriteAnimation", "sheet": "Assets/Cow", "frames": ["run_0", "run_1"], "fps": 6, "loop": false}]})",
                                                   "Cow.json");
  ASSERT_TRUE(good.Errors.empty()) << good.Errors[0].ToString();
  auto* animation = good.Root->GetComponent<UI::SpriteAnimation>();
  ASSERT_EQ(animation->Frames.size(), 2u);
  EXPECT_EQ(animation->Frames[1]->Name, "Assets/Cow[run_1]");
  EXPECT_FLOAT_EQ(animation->FramesPerSecond, 6);
  EXPECT_FALSE(animation->Loop);

  struct Case {
    const char* components;
    const char* reason;
  };
  const Case cases[] = {
      {R"([{"type": "SpriteAnimation"}])", "needs \"frames\""},
      {R"([{"type": "SpriteAnimation", "frames": []}])", "needs \"frames\""},
      {R"([{"type": "SpriteAnimation", "frames": [3]}])", "frames must be texts"},
      {R"([{"type": "SpriteAnimation", "frames": ["Assets/Single"], "fps": 0}])", "fps must be"},
      {R"([{"type": "SpriteAnimation", "frames": ["Assets/Gone"]}])", "missing sprite \"Assets/Gone\""},
  };
  for (const Case& c : cases) {
    auto bad = Engine::LayoutBuilder::BuildFromText(
        std::string(R"({"name": "Cow", "components": )") + c.components + "}", "Cow.json");
    ASSERT_FALSE(bad.Errors.empty()) << c.components;
    EXPECT_NE(bad.Errors[0].ToString().find(c.reason), std::string::npos) << bad.Errors[0].ToString();
    EXPECT_NE(bad.Root, nullptr) << "the rest is built";
  }
  Engine::LayoutReader::SetSpriteSource(nullptr);
}

}  // namespace
