#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace BriskoTools {

// The device secret brisko-play logs in with. The server binds an account to the secret of its first
// login that brings one, so an account made without one could be taken over by anyone, and locked for
// good once a stranger's secret is bound to it. brisko-play keeps its secret as the game does (the
// login stand-in's cached platform account, owner-only, in its own data folder), so the accounts it
// makes open only from this folder.
class PlayCredential {
 public:
  PlayCredential() = delete;

  // brisko-play's folder beside the game's: $XDG_DATA_HOME/brisko-play or ~/.local/share/brisko-play.
  static std::filesystem::path DefaultFolder();
  // The secret to log in as name with, made and kept in folder at the first run (the folder becomes
  // the process's data folder); nothing, with the reason in *error, when the folder cannot keep it
  // or a running game holds it.
  static std::optional<std::string> Load(const std::filesystem::path& folder, const std::string& name,
                                         std::string* error);
};

}  // namespace BriskoTools
