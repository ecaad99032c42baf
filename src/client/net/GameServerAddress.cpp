/*
 * Decides which server address the client uses. A server given in the launch options wins over the
 * one in the settings asset, and resolving swaps the embedded-server marker for whatever starting
 * that server returns.
 */
#include "client/net/GameServerAddress.h"

#include "client/LaunchOptions.h"
#include "client/framework/GameContext.h"
#include "client/framework/GameSetting.h"
#include "client/net/EmbeddedServer.h"

namespace Brisko {

std::string GameServerAddress::Configured() {
  if (!LaunchOptions::Current().Server.empty()) return LaunchOptions::Current().Server;
  Velmora::Core::GameContext* context = Velmora::Core::GameContext::Instance();
  // Without the settings asset there is no address: connecting then fails and says so.
  auto setting = context ? context->FindSetting<Velmora::Core::GameSetting>() : nullptr;
  return setting ? setting->Server : std::string();
}

std::string GameServerAddress::Resolve() {
  const std::string configured = Configured();
  // Anything but the exact marker is returned unchanged, including the empty string that stands
  // for no configured address.
  if (configured != kEmbedded) return configured;
  EmbeddedServer* embedded = EmbeddedServer::Current();
  if (!embedded) {
    Velmora::Core::GameContext::LogError(
        "[Server] the settings name the embedded server, but none is built in");
    return "";
  }
  return embedded->Start();
}

}  // namespace Brisko
