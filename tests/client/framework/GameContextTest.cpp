/*
 * Drives GameEntry and GameContext through the boot chain, where a system is created only after
 * the one before it reports success, and through settings, frame events and shutdown. Stub systems
 * play the possible outcomes: reporting at once, reporting later, failing, or being used once.
 * Boot starts a list and returns the shared context, whose GetSystem and BootIndex then show how
 * far the chain came.
 */
#include <gtest/gtest.h>

#include "client/account/AccountSystem.h"
#include "client/battle/BattleSystem.h"
#include "client/framework/AssetsSystem.h"
#include "client/framework/GameContext.h"
#include "client/GameEntry.h"
#include "client/rooms/RoomSystem.h"
#include "client/ui/framework/UISystem.h"
#include "engine/assets/AssetCatalogue.h"
#include "support/LogCapture.h"

namespace {

using namespace Velmora::Core;

// Relies on the start-up inherited from BaseSystem, which reports success without needing a frame,
// so a chain of these is complete when Boot returns.
struct ReportsAtOnce : BaseSystem {};
struct DerivedFromReportsAtOnce : ReportsAtOnce {};
struct SecondAtOnce : BaseSystem {};

// Stores the callback instead of calling it, so a test decides when, and how often, this system
// reports.
struct Pending : BaseSystem {
  // Does not own the system. It is set again by each start-up and not cleared on destruction, so
  // use it only while the context of the current boot is alive.
  static inline Pending* last = nullptr;
  InitCallback callback;
  BootContextPtr boot;
  void InitAsync(BootContextPtr ctx, InitCallback cb) override {
    Init(ctx->GameContext);
    last = this;
    boot = ctx;
    callback = std::move(cb);
  }
};

// Reports failure from inside InitAsync, before the call returns.
struct Fails : BaseSystem {
  void InitAsync(BootContextPtr ctx, InitCallback cb) override { cb(false, ctx); }
};

struct UsedOnce : BaseSystem {
  static inline int created = 0;
  UsedOnce() {
    // Set in the constructor, so the flag is already there when the context handles the new
    // system.
    _useOnce = true;
    ++created;
  }
};

struct Settings : SettingsAsset {
  int value = 0;
};

class GameContextTest : public ::testing::Test {
 protected:
  Engine::Application app{std::make_shared<Engine::ManualClock>()};
  BriskoTestSupport::LogCapture log;

  // Runs before the fixture's members are destroyed, so the context goes while the application and
  // the entry still exist.
  void TearDown() override { GameContext::Destroy(); }

  // Returns as soon as Start does, which may be while a system is still pending. The entry is kept
  // in the fixture so that it lives on until the test ends.
  GameContext* Boot(std::vector<SystemType> list) {
    entry = std::make_unique<GameEntry>(std::move(list));
    entry->Start();
    return GameContext::Instance();
  }
  std::unique_ptr<GameEntry> entry;
};

TEST_F(GameContextTest, LookupIsByExactType) {
  GameContext* ctx = Boot({SystemType::Of<DerivedFromReportsAtOnce>()});
  EXPECT_NE(ctx->GetSystem<DerivedFromReportsAtOnce>(), nullptr);
  EXPECT_EQ(ctx->GetSystem<ReportsAtOnce>(), nullptr);
  EXPECT_EQ(ctx->GetSystem<BaseSystem>(), nullptr);
}

TEST_F(GameContextTest, UseOnceSystemIsInitialisedButNeverFound) {
  UsedOnce::created = 0;
  GameContext* ctx = Boot({SystemType::Of<UsedOnce>(), SystemType::Of<ReportsAtOnce>()});
  EXPECT_EQ(UsedOnce::created, 1);
  EXPECT_EQ(ctx->GetSystem<UsedOnce>(), nullptr);
  EXPECT_NE(ctx->GetSystem<ReportsAtOnce>(), nullptr);
}

TEST_F(GameContextTest, FailingSystemStopsTheChainWithTheLogLine) {
  GameContext* ctx =
      Boot({SystemType::Of<ReportsAtOnce>(), SystemType::Of<Fails>(), SystemType::Of<SecondAtOnce>()});
  EXPECT_EQ(log.Count(Engine::LogLevel::kError, "[System] Fails Init Failed."), 1u);
  EXPECT_NE(ctx->GetSystem<ReportsAtOnce>(), nullptr);
  EXPECT_NE(ctx->GetSystem<Fails>(), nullptr);  // created systems stay registered
  EXPECT_EQ(ctx->GetSystem<SecondAtOnce>(), nullptr);
  // The index is zero-based and stays on the system that failed: ReportsAtOnce is 0, Fails is 1,
  // and SecondAtOnce at 2 is never reached.
  EXPECT_EQ(ctx->BootIndex(), 1);
}

TEST_F(GameContextTest, PendingSystemIsFoundWhileStartingAndHoldsTheBoot) {
  GameContext* ctx = Boot({SystemType::Of<Pending>(), SystemType::Of<ReportsAtOnce>()});
  EXPECT_EQ(ctx->GetSystem<Pending>(), Pending::last);
  EXPECT_EQ(ctx->GetSystem<ReportsAtOnce>(), nullptr);
  // The next system is created inside this call; no frame has to run before the lookup below finds
  // it.
  Pending::last->callback(true, Pending::last->boot);
  EXPECT_NE(ctx->GetSystem<ReportsAtOnce>(), nullptr);
}

TEST_F(GameContextTest, SecondReportOfOneSystemDoesNotCreateTheNextTwice) {
  GameContext* ctx = Boot({SystemType::Of<Pending>(), SystemType::Of<ReportsAtOnce>()});
  Pending::last->callback(true, Pending::last->boot);
  // By now the chain has moved on to ReportsAtOnce. This repeated report must only log a warning,
  // not advance the boot again.
  Pending::last->callback(true, Pending::last->boot);
  EXPECT_NE(ctx->GetSystem<ReportsAtOnce>(), nullptr);
  EXPECT_EQ(log.Count(Engine::LogLevel::kWarning, "reported its start-up twice"), 1u);
}

TEST_F(GameContextTest, LastSystemReportingEndsTheChainQuietly) {
  GameContext* ctx = Boot({SystemType::Of<ReportsAtOnce>()});
  // After the last system reports, the index stays on it and does not move past the end of the
  // list.
  EXPECT_EQ(ctx->BootIndex(), 0);
  EXPECT_TRUE(log.Lines().empty());
}

TEST_F(GameContextTest, SecondCreateReturnsTheFirstContext) {
  GameContext* first = GameContext::Create();
  EXPECT_EQ(GameContext::Create(), first);
  EXPECT_EQ(GameContext::Instance(), first);
  GameContext::Destroy();
  EXPECT_EQ(GameContext::Instance(), nullptr);
}

TEST_F(GameContextTest, RunWithoutSystemListCreatesNothing) {
  GameContext* ctx = GameContext::Create();
  ctx->Run(std::make_shared<BootContext>());
  // -1 is the position before the first system, so it shows that the chain never started.
  EXPECT_EQ(ctx->BootIndex(), -1);
}

TEST_F(GameContextTest, SettingsAreFoundByExactTypeAndMissingOnesAreLogged) {
  GameContext* ctx = GameContext::Create();
  auto settings = std::make_shared<Settings>();
  settings->value = 5;
  ctx->AddSetting(settings);
  ASSERT_NE(ctx->GetSetting<Settings>(), nullptr);
  EXPECT_EQ(ctx->GetSetting<Settings>()->value, 5);
  EXPECT_THROW(ctx->AddSetting(std::make_shared<Settings>()), VelmoraException);
  // Settings derives from SettingsAsset, yet asking for the base finds nothing, and the error
  // names the requested type.
  EXPECT_EQ(ctx->GetSetting<SettingsAsset>(), nullptr);
  EXPECT_EQ(log.Count(Engine::LogLevel::kError, "SettingsAsset Cant be here!"), 1u);
}

TEST_F(GameContextTest, ShippedListWaitsAtLoginWithRoomAndBattleAbsent) {
  // A system can be found before it has reported, as with Pending, so the wait below ends while
  // AccountSystem is still holding the chain. The room and battle systems are therefore absent.
  GameContext* ctx = Boot(GameEntry::DefaultSystemList());
  // The asset catalogue and the table file load across frames before the later systems start.
  ASSERT_TRUE(app.RunUntil(
      [&] {
        Engine::AssetCatalogue::Shared().WaitForWorkers();
        return ctx->GetSystem<Brisko::AccountSystem>() != nullptr;
      },
      600));
  EXPECT_NE(ctx->GetSystem<UI::UISystem>(), nullptr);
  EXPECT_EQ(ctx->GetSystem<AssetsSystem>(), nullptr);
  EXPECT_EQ(ctx->GetSystem<Brisko::RoomSystem>(), nullptr);
  EXPECT_EQ(ctx->GetSystem<Brisko::BattleSystem>(), nullptr);
}

TEST_F(GameContextTest, FrameEventsFollowTheFrame) {
  GameContext* ctx = GameContext::Create();
  std::vector<std::string> order;
  auto record = [&order](const char* name) {
    return Engine::Delegate<void()>::FromCallable([&order, name] { order.push_back(name); });
  };
  ctx->UpdateEvent.Add(record("update"));
  ctx->LateUpdateEvent.Add(record("late"));
  ctx->DestroyEvent.Add(record("destroy"));
  ctx->ApplicationQuitEvent.Add(record("quit"));
  app.RunFrame();
  // Quitting takes effect in the next frame, which still runs update and late update before the
  // quit event fires.
  app.Quit();
  app.RunFrame();
  // Destroyed here and not left to TearDown, because the destroy callback writes to the local
  // vector, which is gone by then. It also has to happen before the order is compared.
  GameContext::Destroy();
  EXPECT_EQ(order, (std::vector<std::string>{"update", "late", "update", "late", "quit", "destroy"}));
}

}  // namespace

namespace {

TEST(GameContextExitTest, ContextLeftAliveAtProcessExitShutsDownCleanly) {
  // Run in a child process: statics torn down at exit must not be used after they are gone. The child
  // is started afresh rather than forked, since earlier tests of this program leave threads behind.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // std::exit destroys static objects but not automatic ones, so the application is static to take
  // part in the teardown beside the live context. A crash there would end the child by a signal or
  // another code, not 0.
  EXPECT_EXIT(
      {
        static Engine::Application app(std::make_shared<Engine::ManualClock>());
        Velmora::Core::GameContext::Create();
        app.RunFrame();
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
