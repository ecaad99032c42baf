#include "tools/PlayCredential.h"

#include <chrono>
#include <thread>

#include "engine/platform/DataFolderLock.h"
#include "engine/platform/Paths.h"
#include "engine/sdk/PlatformAccount.h"

namespace BriskoTools {

namespace {
using Engine::Sdk::PlatformAccountStore;

// How long a run waits for another one to finish with the folder: a run holds it only while it reads
// or writes the account, a few milliseconds, so a lock held longer belongs to a running game.
constexpr auto kLockWait = std::chrono::seconds(2);
constexpr auto kLockRetry = std::chrono::milliseconds(20);

std::unique_ptr<Engine::DataFolderLock> LockFolder(const std::filesystem::path& folder, std::string* error) {
  const auto giveUp = std::chrono::steady_clock::now() + kLockWait;
  while (true) {
    if (auto lock = Engine::DataFolderLock::Acquire(folder, error)) return lock;
    if (std::chrono::steady_clock::now() > giveUp) return nullptr;
    std::this_thread::sleep_for(kLockRetry);
  }
}
}  // namespace

std::filesystem::path PlayCredential::DefaultFolder() {
  // The game's default folder is ".../brisko"; this one sits beside it.
  return Engine::Paths::PersistentDataPath().parent_path() / "brisko-play";
}

std::optional<std::string> PlayCredential::Load(const std::filesystem::path& folder, const std::string& name,
                                                std::string* error) {
  Engine::Paths::SetPersistentDataPath(folder);
  // Two first runs at once would each make a secret, and one account would be bound to the secret
  // that the other run's file replaced: the folder is held while the account is read and written.
  const auto lock = LockFolder(folder, error);
  if (!lock) return std::nullopt;
  if (!PlatformAccountStore::Precache(name, error)) return std::nullopt;
  const std::optional<Engine::Sdk::PlatformAccount> account = PlatformAccountStore::Load();
  if (!account) {
    if (error) *error = "cannot read the device secret back from " + PlatformAccountStore::File().string();
    return std::nullopt;
  }
  return account->Secret;
}

}  // namespace BriskoTools
