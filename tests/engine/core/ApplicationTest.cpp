/*
 * Tests the application's frame loop: its phases, the hooks attached to its steps, fixed steps,
 * time, error handling and the ways it stops. A manual clock stands still until a test moves it,
 * so frame times are exact. Most tests attach a Recorder's methods as hooks, run some frames and
 * compare the recorded calls.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/Application.h"
#include "support/LogCapture.h"

namespace {

using namespace Engine;

// Each method appends its own name, so the list shows both how often and in which order steps ran.
// Hooks hold the recorder's address, so it must outlive them; the tests declare it first, and
// locals are destroyed in reverse.
struct Recorder {
  std::vector<std::string> calls;
  void Early() { calls.push_back("early"); }
  void Update() { calls.push_back("update"); }
  void Routines() { calls.push_back("routines"); }
  void Late() { calls.push_back("late"); }
  void Fixed() { calls.push_back("fixed"); }
  void Complete() { calls.push_back("complete"); }
};

TEST(ApplicationTest, DefaultLoopHasSevenPhasesInOrder) {
  Application app(std::make_shared<ManualClock>());
  const PlayerLoopSystem& loop = app.GetCurrentPlayerLoop();
  std::vector<std::string> names;
  for (const auto& phase : loop.phases) names.push_back(phase.name);
  // The whole list is compared, so adding, renaming or moving a phase fails here.
  EXPECT_EQ(names, (std::vector<std::string>{"Initialization", "EarlyUpdate", "FixedUpdate", "PreUpdate",
                                             "Update", "PreLateUpdate", "PostLateUpdate"}));
}

TEST(ApplicationTest, HooksRunAtTheirStepsInFrameOrder) {
  auto clock = std::make_shared<ManualClock>();
  Application app(clock);
  Recorder r;
  // Hooks are added in the exact reverse of the expected order, so the result can only come from
  // their steps and not from the order of adding.
  ScopedHook a = app.AddHook<PlayerLoopSteps::FrameComplete>(Delegate<void()>::Bind(&r, &Recorder::Complete));
  ScopedHook b =
      app.AddHook<PlayerLoopSteps::ScriptRunBehaviourLateUpdate>(Delegate<void()>::Bind(&r, &Recorder::Late));
  ScopedHook c = app.AddHook<PlayerLoopSteps::ScriptRunDelayedDynamicFrameRate>(
      Delegate<void()>::Bind(&r, &Recorder::Routines));
  ScopedHook d =
      app.AddHook<PlayerLoopSteps::ScriptRunBehaviourUpdate>(Delegate<void()>::Bind(&r, &Recorder::Update));
  ScopedHook e =
      app.AddHook<PlayerLoopSteps::UpdateAsyncOperations>(Delegate<void()>::Bind(&r, &Recorder::Early));
  app.RunFrame();
  EXPECT_EQ(r.calls, (std::vector<std::string>{"early", "update", "routines", "late", "complete"}));
}

TEST(ApplicationTest, ScopedHookDetachesWhenDestroyed) {
  Application app(std::make_shared<ManualClock>());
  Recorder r;
  {
    ScopedHook hook =
        app.AddHook<PlayerLoopSteps::ScriptRunBehaviourUpdate>(Delegate<void()>::Bind(&r, &Recorder::Update));
    app.RunFrame();
  }
  // The hook went out of scope at the brace, so this second frame must add no call.
  app.RunFrame();
  EXPECT_EQ(r.calls.size(), 1u);
}

TEST(ApplicationTest, FixedStepsFollowTheClock) {
  auto clock = std::make_shared<ManualClock>();
  Application app(clock);
  Recorder r;
  ScopedHook hook = app.AddHook<PlayerLoopSteps::ScriptRunBehaviourFixedUpdate>(
      Delegate<void()>::Bind(&r, &Recorder::Fixed));
  app.RunFrame();  // first frame: no time has passed
  clock->AdvanceMicros(50'000);
  app.RunFrame();  // 50 ms = two fixed steps of 20 ms, 10 ms carried over
  clock->AdvanceMicros(10'000);
  app.RunFrame();  // the carried 10 ms make a third
  // In all 60 ms pass, which is three steps of 20 ms. Without the carried 10 ms the last frame
  // would run none, and the count would stay at 2.
  EXPECT_EQ(r.calls.size(), 3u);
}

TEST(ApplicationTest, TimeAndDeltaComeFromTheClock) {
  // The clock starts at 1,000 Unix seconds, while the application's own time counts from 0.
  auto clock = std::make_shared<ManualClock>(1'000);
  Application app(clock);
  app.RunFrame();
  clock->AdvanceSeconds(0.25);
  app.RunFrame();
  // Total time keeps the full quarter second, even though the delta of that frame is clamped.
  EXPECT_EQ(app.TimeMicros(), 250'000);
  EXPECT_FLOAT_EQ(app.DeltaTime(), Application::kMaxDeltaTime);  // a long frame is clamped
  // Whole seconds only: 1,000.25 reads as 1,000.
  EXPECT_EQ(app.UnixSeconds(), 1'000);
  EXPECT_EQ(app.FrameCount(), 2u);
}

TEST(ApplicationTest, FailingStepIsLoggedAndTheFrameGoesOn) {
  BriskoTestSupport::LogCapture log;
  Application app(std::make_shared<ManualClock>());
  Recorder r;
  // This hook throws in every frame, at a step that comes before the recording one.
  ScopedHook bad = app.AddHook<PlayerLoopSteps::ScriptRunBehaviourUpdate>(
      Delegate<void()>::FromCallable([] { throw std::runtime_error("boom"); }));
  ScopedHook good =
      app.AddHook<PlayerLoopSteps::ScriptRunBehaviourLateUpdate>(Delegate<void()>::Bind(&r, &Recorder::Late));
  app.RunFrames(2);
  // Two frames give two late calls and two logged errors: the exception ends only its own step,
  // and the failing hook stays attached.
  EXPECT_EQ(r.calls.size(), 2u);
  EXPECT_EQ(log.Count(LogLevel::kError, "boom"), 2u);
}

TEST(ApplicationTest, QuitRaisesQuittingOnceAndStopsRun) {
  Application app(std::make_shared<ManualClock>());
  app.SetTargetFrameRate(0);
  int quitting = 0;
  app.Quitting.Add(Delegate<void()>::FromCallable([&] { ++quitting; }));
  int frames = 0;
  ScopedHook hook =
      app.AddHook<PlayerLoopSteps::ScriptRunBehaviourUpdate>(Delegate<void()>::FromCallable([&] {
        // Quitting in the third frame must end Run before a fourth, and the 7 becomes its return
        // value.
        if (++frames == 3) app.Quit(7);
      }));
  EXPECT_EQ(app.Run(), 7);
  EXPECT_EQ(frames, 3);
  EXPECT_EQ(quitting, 1);
}

TEST(ApplicationTest, RunUntilStopsAtPredicateOrLimit) {
  Application app(std::make_shared<ManualClock>());
  // The predicate holds at frame 4, so the remaining 6 of the 10 allowed frames are not run.
  EXPECT_TRUE(app.RunUntil([&] { return app.FrameCount() == 4; }, 10));
  EXPECT_EQ(app.FrameCount(), 4u);
  // The limit counts the frames of this call and not the total: 4 + 3 = 7.
  EXPECT_FALSE(app.RunUntil([] { return false; }, 3));
  EXPECT_EQ(app.FrameCount(), 7u);
}

}  // namespace
