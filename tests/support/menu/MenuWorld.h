#pragma once

// A headless client past its login, for the menu, room and queue screens: a manual clock, the
// shipped assets and tables, the UI, socket, room and battle systems, and a scripted WebSocket peer
// that records every request and sends what a test tells it to.

#include "client/battle/BattleSystem.h"
#include "client/config/LoadConfigSystem.h"
#include "client/rooms/RoomSystem.h"
#include "client/ui/screens/main/UIMainModel.h"
#include "support/client/ClientWorld.h"

namespace BriskoTestSupport {

class MenuWorld : public ClientWorld {
 public:
  // Boots the systems and connects to the peer; the player is logged in as uid 10001.
  MenuWorld();

  // Opens the main menu and, with login, does what an accepted login does to it (Init, then
  // InitADScript); nullptr when its view never comes.
  Brisko::UIMainModel* OpenMenu(bool login = true);

  Brisko::RoomSystem* room = nullptr;
  Brisko::BattleSystem* battle = nullptr;
};

}  // namespace BriskoTestSupport
