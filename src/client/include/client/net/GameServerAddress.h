#pragma once

#include <string>

namespace Brisko {

// Where the game server is: --server when given, else GameSetting.Server. The address "embedded"
// (the shipped value) starts the in-process server and gives its address, and points the notice
// pages' web host at it.
class GameServerAddress {
 public:
  GameServerAddress() = delete;
  static constexpr const char* kEmbedded = "embedded";

  // The address to connect to, or "" (logged) when there is none.
  static std::string Resolve();
  // The configured address before resolution.
  static std::string Configured();
};

}  // namespace Brisko
