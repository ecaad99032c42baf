/*
 * Runs coroutine routines frame by frame through an Application on a ManualClock, so the tests
 * decide how many frames and how much time pass. RoutineRunner::Start runs a routine at once up to
 * its first wait; later frames resume it when that wait is over. The routines report through
 * pointers to the trace or to a test's locals, which must outlive them. The tests cover the kinds
 * of wait, nesting, stopping, exceptions and the death of the runner.
 */
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/RoutineRunner.h"
#include "support/LogCapture.h"

namespace {

using namespace Engine;

class RoutineTest : public ::testing::Test {
 protected:
  // Must stay declared before app, whose initializer reads it: members are initialized in
  // declaration order.
  std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
  Application app{clock};
  std::vector<std::string> trace;

  // Steps the clock by 1/60 s per frame, as the automation driver does.
  void AdvanceFrames(int frames) {
    for (int i = 0; i < frames; ++i) {
      // The clock moves before the frame runs, so that frame already sees the new time.
      clock->AdvanceMicros(16'667);
      app.RunFrame();
    }
  }
};

// Two waits split it into three parts, so the size of the trace tells how far it has come: 1 after
// Start, 2 and 3 after the next two frames.
Routine Steps(std::vector<std::string>* trace) {
  trace->push_back("start");
  co_await NextFrame{};
  trace->push_back("frame");
  co_await NextFrame{};
  trace->push_back("end");
}

TEST_F(RoutineTest, RunsToFirstWaitAtOnceThenOnceAFrame) {
  RoutineRunner runner(&app);
  runner.Start(Steps(&trace));
  EXPECT_EQ(trace, (std::vector<std::string>{"start"}));
  app.RunFrame();
  EXPECT_EQ(trace.size(), 2u);
  app.RunFrame();
  EXPECT_EQ(trace.size(), 3u);
  EXPECT_EQ(runner.Count(), 0u);
}

TEST_F(RoutineTest, NextFrameStartedBeforeTheRunnerTicksStillWaitsAFrame) {
  RoutineRunner runner(&app);
  // Starts the routine from inside a frame, ahead of the runner's own tick. That tick must not
  // count as the awaited next frame, or "frame" would already be in the trace.
  ScopedHook early = app.AddHook<PlayerLoopSteps::UpdateAsyncOperations>(Delegate<void()>::FromCallable([&] {
    if (app.FrameCount() == 0) runner.Start(Steps(&trace));
  }));
  app.RunFrame();
  EXPECT_EQ(trace, (std::vector<std::string>{"start"}));
}

Routine Wait(double seconds, bool* done) {
  co_await WaitSeconds{seconds};
  *done = true;
}

TEST_F(RoutineTest, WaitSecondsIsDueWhenTheClockHasMovedEnough) {
  RoutineRunner runner(&app);
  app.RunFrame();
  bool done = false;
  runner.Start(Wait(0.25, &done));
  // 14 steps of 16,667 µs make 233,338 µs; the 15th makes 250,005, just past the 250,000 waited
  // for. Steps of 16,666 would reach 249,990 and need one more frame.
  AdvanceFrames(14);  // 0.2333 s
  EXPECT_FALSE(done);
  AdvanceFrames(1);  // 0.25 s: integer ticks make this exact, not one frame late
  EXPECT_TRUE(done);
}

TEST_F(RoutineTest, WaitSecondsDoesNotMoveWhileTheManualClockStandsStill) {
  RoutineRunner runner(&app);
  bool done = false;
  runner.Start(Wait(0.5, &done));
  app.RunFrames(100);
  EXPECT_FALSE(done);
  clock->AdvanceSeconds(0.5);
  app.RunFrame();
  EXPECT_TRUE(done);
}

Routine Until(const bool* flag, int* resumed) {
  co_await WaitUntil{[flag] { return *flag; }};
  ++*resumed;
}

TEST_F(RoutineTest, WaitUntilChecksOncePerFrame) {
  RoutineRunner runner(&app);
  bool flag = false;
  int resumed = 0;
  runner.Start(Until(&flag, &resumed));
  app.RunFrames(3);
  EXPECT_EQ(resumed, 0);
  flag = true;
  app.RunFrame();
  EXPECT_EQ(resumed, 1);
}

struct FakeHandle {
  bool done = false;
  bool IsDone() const { return done; }
};

// The shared_ptr is taken by value, so the suspended coroutine keeps the handle alive by itself.
Routine AwaitHandle(std::shared_ptr<FakeHandle> handle, std::vector<std::string>* trace) {
  co_await handle;
  trace->push_back("loaded");
}

TEST_F(RoutineTest, AwaitsAnythingThatReportsDone) {
  RoutineRunner runner(&app);
  auto handle = std::make_shared<FakeHandle>();
  runner.Start(AwaitHandle(handle, &trace));
  app.RunFrames(2);
  EXPECT_TRUE(trace.empty());
  handle->done = true;
  app.RunFrame();
  EXPECT_EQ(trace, (std::vector<std::string>{"loaded"}));
}

Routine Child(std::vector<std::string>* trace) {
  trace->push_back("child-start");
  co_await NextFrame{};
  trace->push_back("child-end");
}

// Awaiting Child runs it at once up to its own wait, and its end resumes the parent in the same
// frame, so nesting costs no extra frame.
Routine Parent(std::vector<std::string>* trace) {
  trace->push_back("parent-start");
  co_await Child(trace);
  trace->push_back("parent-end");
}

TEST_F(RoutineTest, NestedRoutineRunsToItsEndInsideTheParent) {
  RoutineRunner runner(&app);
  runner.Start(Parent(&trace));
  EXPECT_EQ(trace, (std::vector<std::string>{"parent-start", "child-start"}));
  app.RunFrame();
  EXPECT_EQ(trace, (std::vector<std::string>{"parent-start", "child-start", "child-end", "parent-end"}));
}

struct Tracker {
  std::shared_ptr<int> alive;
};

// The by-value parameter lives in the coroutine frame. Since the test moves its pointer in and the
// wait never ends, the resource is released just when the runner's destruction frees that frame.
Routine HoldsResource(std::shared_ptr<int> resource) {
  co_await WaitUntil{[] { return false; }};
  ++*resource;  // never reached
}

TEST_F(RoutineTest, OwnerThatDiesEndsItsRoutinesAndFreesTheirFrames) {
  auto resource = std::make_shared<int>(0);
  std::weak_ptr<int> watch = resource;
  {
    RoutineRunner runner(&app);
    runner.Start(HoldsResource(std::move(resource)));
    app.RunFrame();
    EXPECT_FALSE(watch.expired());
  }
  EXPECT_TRUE(watch.expired());
  app.RunFrames(2);  // nothing left to resume
}

// Takes the id by pointer because Start returns it after the routine has begun; by the time the
// first wait is over, the caller's variable has been set.
Routine StopsItself(RoutineRunner* runner, RoutineId* id, int* after) {
  co_await NextFrame{};
  runner->Stop(*id);
  ++*after;  // the current step finishes; the routine never resumes again
  co_await NextFrame{};
  ++*after;
}

TEST_F(RoutineTest, RoutineMayStopItself) {
  RoutineRunner runner(&app);
  RoutineId id = 0;
  int after = 0;
  id = runner.Start(StopsItself(&runner, &id, &after));
  app.RunFrames(3);
  EXPECT_EQ(after, 1);
  EXPECT_FALSE(runner.IsRunning(id));
}

// Waits first, so the exception comes out of a frame and not out of Start.
Routine Throws() {
  co_await NextFrame{};
  throw std::runtime_error("broken routine");
}

TEST_F(RoutineTest, FailingRoutineIsLoggedAndOthersGoOn) {
  BriskoTestSupport::LogCapture log;
  RoutineRunner runner(&app);
  runner.Start(Throws());
  runner.Start(Steps(&trace));
  app.RunFrames(2);
  EXPECT_EQ(trace.size(), 3u);
  EXPECT_TRUE(log.Contains("broken routine"));
}

Routine FinishesAtOnce(int* ran) {
  ++*ran;
  co_return;
}

TEST_F(RoutineTest, RoutineWithoutWaitsFinishesInStart) {
  RoutineRunner runner(&app);
  int ran = 0;
  // A routine that ends within Start gets id 0, as there is nothing left to stop or ask about.
  EXPECT_EQ(runner.Start(FinishesAtOnce(&ran)), 0u);
  EXPECT_EQ(ran, 1);
  EXPECT_EQ(runner.Count(), 0u);
}

}  // namespace
