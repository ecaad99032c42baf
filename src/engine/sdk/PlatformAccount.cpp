/*
 * Keeps one platform account as a JSON file in the persistent data folder. Load reads the file and
 * repairs its permissions and secret, and Save replaces it through a temporary file. ForNickname
 * and Precache choose between the cached account and a new one: a change of nickname brings a new
 * id but keeps the secret.
 */
#include "engine/sdk/PlatformAccount.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>

#include "log/Log.h"
#include "engine/platform/Cipher.h"
#include "engine/platform/Digest.h"
#include "engine/platform/Paths.h"

namespace Engine::Sdk {

namespace {
namespace fs = std::filesystem;

std::string RandomHex(size_t bytes) {
  const auto random = Cipher::RandomBytes(bytes);
  // Two characters per byte: 32 bytes give the 64 characters that IsSecret asks for.
  return Digest::ToHex(random.data(), random.size());
}

// Writes a temporary file beside the target and renames it over the target. The rename is atomic
// within one file system, so a reader finds the old or the new text in full, and a failed write
// leaves the old file as it was.
bool WriteOwnerOnly(const fs::path& file, const std::string& text, std::string* error) {
  auto fail = [&](const std::string& why) {
    if (error) *error = why + ": " + file.string();
    return false;
  };
  std::error_code ec;
  // The result is not checked here, because a folder that could not be made shows up as a failed
  // open below.
  fs::create_directories(file.parent_path(), ec);
  // The process id keeps two processes from writing to the same temporary file.
  const fs::path temp = file.string() + ".tmp" + std::to_string(::getpid());
  // Created owner-only from the first byte: the secret is never readable by others, not even briefly.
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return fail("cannot write the platform account");
  ::fchmod(fd, 0600);
  size_t written = 0;
  while (written < text.size()) {
    // write may take only part of the data, so the loop goes on from what was written: 200 of 300
    // bytes leaves 100 for the next call. An error ends the loop and the length check below
    // catches it.
    const ssize_t n = ::write(fd, text.data() + written, text.size() - written);
    if (n <= 0) break;
    written += static_cast<size_t>(n);
  }
  // The data is flushed before the rename, so that after a crash the final name does not stand for
  // contents that never reached the disk.
  const bool ok = written == text.size() && ::fsync(fd) == 0;
  ::close(fd);
  if (!ok || ::rename(temp.c_str(), file.c_str()) != 0) {
    ::unlink(temp.c_str());
    return fail("cannot write the platform account");
  }
  return true;
}

std::optional<PlatformAccount> Parse(const std::string& text) {
  // With exceptions turned off, broken JSON gives a discarded value, which is not an object and so
  // fails the next check.
  const nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
  if (!doc.is_object()) return std::nullopt;
  // A missing key gives an empty string and a wrong type gives nullopt. A missing secret therefore
  // gets through and is replaced by Load, while a missing id is refused below.
  auto str = [&](const char* key) -> std::optional<std::string> {
    auto it = doc.find(key);
    if (it == doc.end()) return std::string();
    if (!it->is_string()) return std::nullopt;
    return it->get<std::string>();
  };
  const auto id = str("id"), nickname = str("nickname"), avatar = str("avatar"), secret = str("secret");
  if (!id || id->empty() || !nickname || !avatar || !secret) return std::nullopt;
  PlatformAccount account{*id, *nickname, *avatar, *secret, true};
  // Without a boolean "signedIn" the account counts as signed in.
  if (auto it = doc.find("signedIn"); it != doc.end() && it->is_boolean()) account.SignedIn = it->get<bool>();
  return account;
}
// The cached account when its nickname matches, else a new one with the cached (valid) secret.
PlatformAccount AccountFor(const std::optional<PlatformAccount>& cached, const std::string& nickname) {
  // A match returns the cached account as it is, including a SignedIn of false.
  if (cached && cached->Nickname == nickname) return *cached;
  PlatformAccount account = PlatformAccountStore::Create(nickname);
  if (cached) account.Secret = cached->Secret;
  return account;
}
}  // namespace

fs::path PlatformAccountStore::File() {
  return Paths::PersistentDataPath() / kFileName;
}

bool PlatformAccountStore::IsSecret(const std::string& text) {
  return text.size() == 64 && std::all_of(text.begin(), text.end(), [](char c) {
           return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
         });
}

PlatformAccount PlatformAccountStore::Create(const std::string& nickname) {
  return PlatformAccount{RandomHex(12), nickname, "", RandomHex(32), true};
}

std::optional<PlatformAccount> PlatformAccountStore::Load() {
  const fs::path file = File();
  std::error_code ec;
  if (!fs::exists(file, ec)) return std::nullopt;
  std::ifstream in(file, std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::optional<PlatformAccount> account = in.bad() ? std::nullopt : Parse(text);
  if (!account) {
    Log::Warning("[LoginSdk] the cached platform account cannot be read; kept aside as " + file.string() +
                 ".corrupt");
    // Moved rather than deleted, so the next Save does not overwrite the old contents. A failed
    // rename is ignored and the caller still gets no account.
    fs::rename(file, file.string() + ".corrupt", ec);
    return std::nullopt;
  }
  // Owner-only, whatever a copy or an older version left behind.
  if ((fs::status(file, ec).permissions() & (fs::perms::group_all | fs::perms::others_all)) !=
      fs::perms::none)
    ::chmod(file.c_str(), 0600);
  if (!IsSecret(account->Secret)) {
    account->Secret = RandomHex(32);
    std::string error;
    // The new secret is saved at once so that the next Load finds the same one. If that fails, the
    // account is still returned with the secret in memory.
    if (!Save(*account, &error)) Log::Warning("[LoginSdk] " + error);
  }
  return account;
}

bool PlatformAccountStore::Save(const PlatformAccount& account, std::string* error) {
  const nlohmann::json doc{{"id", account.Id},
                           {"nickname", account.Nickname},
                           {"avatar", account.Avatar},
                           {"secret", account.Secret},
                           {"signedIn", account.SignedIn}};
  // By default dump throws on invalid UTF-8, which a nickname could contain; the replace handler
  // writes a substitute character instead.
  return WriteOwnerOnly(File(), doc.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n",
                        error);
}

PlatformAccount PlatformAccountStore::ForNickname(const std::string& nickname) {
  // A newly made account is not saved here, so it is lost unless the caller saves it.
  return AccountFor(Load(), nickname);
}

bool PlatformAccountStore::Precache(const std::string& nickname, std::string* error) {
  std::optional<PlatformAccount> cached = Load();
  // Nothing needs writing when this nickname is already cached and signed in.
  if (cached && cached->Nickname == nickname && cached->SignedIn) return true;
  PlatformAccount account = AccountFor(cached, nickname);
  account.SignedIn = true;
  return Save(account, error);
}

}  // namespace Engine::Sdk
