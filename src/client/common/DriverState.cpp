/*
 * Builds a JSON snapshot of the running game: boot progress, open screens, connection and account.
 * Fill starts from defaults and overwrites them with what each system it finds can tell.
 */
#include "client/common/DriverState.h"

#include "client/account/AccountSystem.h"
#include "client/framework/GameContext.h"
#include "client/net/SocketSystem.h"
#include "client/ui/framework/UISystem.h"
#include <nlohmann/json.hpp>

namespace Brisko {

nlohmann::json DriverState::Fill() {
  // Every key is set here first, so a reader finds the same keys even before the context or a
  // system exists; room_id starts at 1, not 0.
  nlohmann::json state{
      {"boot_index", -1},   {"logged_in", false}, {"uid", 0},       {"name", ""},
      {"room_id", 1},       {"now_power", 0},     {"max_power", 0}, {"screens", nlohmann::json::array()},
      {"connected", false}, {"server", ""}};
  auto* context = Velmora::Core::GameContext::Instance();
  if (!context) return state;
  state["boot_index"] = context->BootIndex();
  if (auto* ui = context->GetSystem<Velmora::Core::UI::UISystem>()) state["screens"] = ui->ScreenNames();
  if (auto* socket = context->GetSystem<SocketSystem>()) {
    state["connected"] = socket->IsConnected();
    // Where this game plays, so a second game can be pointed at the first one's embedded server.
    state["server"] = socket->Url();
  }
  if (auto* account = context->GetSystem<AccountSystem>()) {
    const GameUserInfo& user = account->User;
    // Login is derived from the account: a Uid of 0 means nobody is logged in.
    state["logged_in"] = user.Uid != 0;
    state["uid"] = user.Uid;
    state["name"] = user.Name;
    state["room_id"] = user.RoomId;
    state["now_power"] = user.NowPower;
    state["max_power"] = user.MaxPower;
  }
  return state;
}

}  // namespace Brisko
