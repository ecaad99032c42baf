#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include "engine/core/EngineConfig.h"
#include "engine/platform/DataFolderLock.h"
#include "support/TempDir.h"

namespace {

using Engine::DataFolderLock;

TEST(DataFolderLockTest, OneHolderAtATimeAndTheFolderIsFreeAgainAfterIt) {
  BriskoTestSupport::TempDir dir;
  const auto folder = dir.Path() / "data";
  std::string error;
  auto first = DataFolderLock::Acquire(folder, &error);
  ASSERT_TRUE(first) << error;
  // Refused even within the same process, so the error names our own process id.
  EXPECT_FALSE(DataFolderLock::Acquire(folder, &error));
  EXPECT_NE(error.find("already running with the data folder " + folder.string()), std::string::npos)
      << error;
  EXPECT_NE(error.find("process " + std::to_string(::getpid())), std::string::npos) << error;
  // Another folder is another game's.
  EXPECT_TRUE(DataFolderLock::Acquire(dir.Path() / "other", &error)) << error;
  first.reset();
  EXPECT_TRUE(DataFolderLock::Acquire(folder, &error)) << error;
}

// The lock file and the message carry the name of the game that installed its configuration.
TEST(DataFolderLockTest, TheLockIsNamedAfterTheInstalledGame) {
  const Engine::EngineConfig saved = Engine::EngineConfig::Current();
  Engine::EngineConfig config = saved;
  config.ProductName = "Other Game";
  config.ProductId = "other-game";
  Engine::EngineConfig::Install(config);
  BriskoTestSupport::TempDir dir;
  std::string error;
  auto held = DataFolderLock::Acquire(dir.Path(), &error);
  EXPECT_TRUE(held) << error;
  EXPECT_TRUE(std::filesystem::exists(dir.Path() / "other-game.lock"));
  EXPECT_FALSE(DataFolderLock::Acquire(dir.Path(), &error));
  EXPECT_NE(error.find("another Other Game is already running"), std::string::npos) << error;
  Engine::EngineConfig::Install(saved);
}

// A game that is killed leaves no lock behind: the next start goes ahead.
TEST(DataFolderLockTest, AKilledHolderLeavesTheFolderFree) {
  BriskoTestSupport::TempDir dir;
  const auto folder = dir.Path() / "data";
  // The child reports over this pipe once it has tried the lock, so the parent does not race it.
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    auto lock = DataFolderLock::Acquire(folder, nullptr);
    const char byte = lock ? 'y' : 'n';
    [[maybe_unused]] ssize_t n = ::write(ready[1], &byte, 1);
    // Keeps the lock held and the child out of the rest of the test until the kill.
    for (;;) ::pause();
  }
  ::close(ready[1]);
  char byte = 0;
  ASSERT_EQ(::read(ready[0], &byte, 1), 1);
  ::close(ready[0]);
  ASSERT_EQ(byte, 'y');
  std::string error;
  EXPECT_FALSE(DataFolderLock::Acquire(folder, &error));
  EXPECT_NE(error.find("process " + std::to_string(child)), std::string::npos) << error;
  ::kill(child, SIGKILL);
  int status = 0;
  // Reaping the child makes sure it has ended before the folder is tried again.
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(DataFolderLock::Acquire(folder, &error)) << error;
}

}  // namespace
