// Arbitrary bytes as the login stand-in's cached account (platform_account.json): loading must give an
// account with a well-formed secret or none (the file kept aside), never crash; an account it gives is
// written back and read again as the same account.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "log/Log.h"
#include "engine/platform/Paths.h"
#include "engine/sdk/PlatformAccount.h"
#include "ScratchFolder.h"

namespace {
struct QuietSink final : Engine::LogSink {
  void Write(Engine::LogLevel, std::string_view) override {}
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using Engine::Sdk::PlatformAccountStore;
  static const std::filesystem::path dir = [] {
    Engine::Log::SetSink(std::make_shared<QuietSink>());
    const std::filesystem::path& d = BriskoFuzz::ScratchFolder("account");
    Engine::Paths::SetPersistentDataPath(d);
    return d;
  }();
  std::error_code ec;
  std::filesystem::remove(PlatformAccountStore::File().string() + ".corrupt", ec);
  {
    std::ofstream out(PlatformAccountStore::File(), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  std::optional<Engine::Sdk::PlatformAccount> account = PlatformAccountStore::Load();
  if (!account) return 0;
  if (!PlatformAccountStore::IsSecret(account->Secret)) std::abort();
  std::optional<Engine::Sdk::PlatformAccount> again = PlatformAccountStore::Load();
  if (!again || again->Id != account->Id || again->Secret != account->Secret ||
      again->Nickname != account->Nickname || again->SignedIn != account->SignedIn)
    std::abort();
  PlatformAccountStore::ForNickname(account->Nickname + "x");
  return 0;
}
