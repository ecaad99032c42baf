#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace Engine::Sdk {

// The platform account the login stand-in keeps for this device: its id, its profile entries and
// a random 256-bit secret that proves to the game server that a login comes from this device.
struct PlatformAccount {
  std::string Id;  // 24 lower-case hex digits
  std::string Nickname;
  std::string Avatar;    // an address, or ""
  std::string Secret;    // 64 lower-case hex digits; never logged
  bool SignedIn = true;  // false after a logout: the account stays, so its secret is not lost
};

// The cached account: one JSON file in the persistent data folder, readable by its owner only
// (mode 0600), replaced atomically. A file that cannot be read is logged, kept aside as
// "<name>.corrupt" and treated as no account.
class PlatformAccountStore {
 public:
  static constexpr const char* kFileName = "platform_account.json";

  static std::filesystem::path File();
  // The cached account, or nullopt. A cached account without a valid secret gets one (and is saved).
  static std::optional<PlatformAccount> Load();
  // Writes the account; false with the reason in *error.
  static bool Save(const PlatformAccount& account, std::string* error = nullptr);
  // A new account with a fresh id and secret (not saved).
  static PlatformAccount Create(const std::string& nickname);
  // The account to sign in with this nickname (not saved): the cached one when its nickname
  // matches, else a new one that keeps the device's secret. The game server binds each account to
  // the secret of its first login, so a fresh secret would lock this device out of the accounts it
  // used before.
  static PlatformAccount ForNickname(const std::string& nickname);
  // Makes sure an account with this nickname is cached and signed in: the cached one when its
  // nickname matches, else a new one. False with the reason when it cannot be written.
  static bool Precache(const std::string& nickname, std::string* error = nullptr);
  // Whether text is a secret of the right form (64 lower-case hex digits).
  static bool IsSecret(const std::string& text);
};

}  // namespace Engine::Sdk
