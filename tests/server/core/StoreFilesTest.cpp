// A store whose files stop being writable while the server runs: SQLite would touch its mapped journal
// index and die of SIGBUS. Each case runs in a child process, so that a crash fails the case instead
// of ending the whole program.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <cstdlib>
#include <functional>
#include <optional>

#include "server/core/Log.h"
#include "server/core/Store.h"
#include "support/TempDir.h"

namespace BriskoServer {
namespace {

namespace fs = std::filesystem;
constexpr int64_t kNow = 1'800'000'000;

// Sets or clears the immutable flag, which even root cannot write through; false where the file
// system or the process's rights do not allow it.
bool SetImmutable(const fs::path& file, bool on) {
  int fd = ::open(file.c_str(), O_RDONLY);
  if (fd < 0) return false;
  int flags = 0;
  bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
  flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
  ok = ok && ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
  ::close(fd);
  return ok;
}

std::vector<fs::path> Files(const fs::path& db) {
  return {db, db.string() + "-wal", db.string() + "-shm"};
}

// The child that ran a case ends here. It ran in a fixture of its own, in a folder of its own, and
// std::exit unwinds nothing: the folder is cleaned up here, its flags first, or the files that even
// root cannot remove would stay in the temp folder for good.
[[noreturn]] void CleanUpAndExit(const fs::path& db, int code) {
  for (const fs::path& f : Files(db)) SetImmutable(f, false);
  std::error_code ec;
  fs::remove_all(db.parent_path(), ec);
  std::exit(code);
}

// Opens a store with one committed account, breaks its files, then saves, reads and stops; exits 0
// when nothing crashed and every failure was a refusal.
void SaveReadAndStop(const fs::path& db, const std::function<void()>& breakFiles) {
  SetLogLevel(LogLevel::kError);
  std::string error;
  std::unique_ptr<Store> store = Store::Open(db.string(), error);
  if (!store) CleanUpAndExit(db, 2);
  std::optional<UserRecord> a = store->LoadOrCreate("甲", kNow);
  if (!a) CleanUpAndExit(db, 3);
  a->allScore = 5;
  store->Save(*a);
  store->Flush();
  breakFiles();
  a->allScore = 6;
  store->Save(*a);
  if (store->LoadOrCreate("乙", kNow)) CleanUpAndExit(db, 4);  // a new account cannot be written now
  std::optional<AccountSecret> secret;
  if (store->LoadSecret(a->uid, secret)) CleanUpAndExit(db, 5);
  store.reset();
  CleanUpAndExit(db, 0);
}

size_t FilesUnder(const fs::path& folder) {
  size_t n = 0;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) n += entry.is_regular_file() ? 1 : 0;
  return n;
}

class StoreFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child that runs a case makes its folders in here, so that what it leaves behind shows.
    if (const char* previous = std::getenv("TMPDIR")) _previousTemp = previous;
    ::setenv("TMPDIR", childTemp.Path().c_str(), 1);
  }
  void TearDown() override {
    if (_previousTemp) {
      ::setenv("TMPDIR", _previousTemp->c_str(), 1);
    } else {
      ::unsetenv("TMPDIR");
    }
    EXPECT_EQ(FilesUnder(childTemp.Path()), 0u) << "the case left files in the temp folder";
  }
  BriskoTestSupport::TempDir childTemp;
  BriskoTestSupport::TempDir dir;
  fs::path db = dir.Path() / "accounts.db";

 private:
  std::optional<std::string> _previousTemp;
};

TEST_F(StoreFilesTest, FilesMadeReadOnlyWhileItRunsStopTheStoreCleanlyAndTheLostSaveIsCounted) {
  fs::path probe = dir.Path() / "probe";
  { std::ofstream(probe) << "x"; }
  if (!SetImmutable(probe, true)) GTEST_SKIP() << "the immutable flag is not available here";
  SetImmutable(probe, false);
  EXPECT_EXIT(SaveReadAndStop(db,
                              [&] {
                                for (const fs::path& f : Files(db)) SetImmutable(f, true);
                              }),
              ::testing::ExitedWithCode(0), "accounts not saved at stop: 1 .*is read-only");
  for (const fs::path& f : Files(db)) SetImmutable(f, false);
}

TEST_F(StoreFilesTest, FilesThatVanishWhileItRunsStopTheStoreCleanlyAndTheLostSaveIsCounted) {
  EXPECT_EXIT(SaveReadAndStop(db,
                              [&] {
                                for (const fs::path& f : Files(db)) fs::remove(f);
                              }),
              ::testing::ExitedWithCode(0), "accounts not saved at stop: 1 .*vanished");
}

TEST_F(StoreFilesTest, AJournalIndexCutShortStopsTheStoreCleanly) {
  EXPECT_EXIT(SaveReadAndStop(db, [&] { fs::resize_file(db.string() + "-shm", 0); }),
              ::testing::ExitedWithCode(0), "accounts not saved at stop: 1 .*cut short");
}

}  // namespace
}  // namespace BriskoServer
