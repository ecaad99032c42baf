// Arbitrary bytes as the SQLite file the server opens: the store must open it (and then serve a login,
// a save and a ranking) or refuse it with a reason, never crash. The file is written afresh for each
// input, and the journal files of the last one are removed first.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "server/core/Log.h"
#include "server/core/Store.h"
#include "ScratchFolder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace BriskoServer;
  static const std::filesystem::path file = [] {
    SetLogLevel(LogLevel::kSilent);
    return BriskoFuzz::ScratchFolder("db") / "brisko.db";
  }();
  std::error_code ec;
  for (const char* suffix : {"-wal", "-shm", "-journal"}) std::filesystem::remove(file.string() + suffix, ec);
  {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  std::string error;
  std::unique_ptr<Store> store = Store::Open(file.string(), error);
  if (!store) {
    if (error.empty()) std::abort();  // a refusal always says why
    return 0;
  }
  std::optional<UserRecord> user = store->LoadOrCreate("fuzz", 1'800'000'000);
  if (user) {
    user->allScore += 10;
    store->Save(*user);
  }
  std::optional<AccountSecret> secret;
  store->LoadSecret(user ? user->uid : 1, secret);
  store->ProvinceRanking(false, 34);
  store->Flush();
  return 0;
}
