#include "support/menu/MenuWorld.h"

namespace BriskoTestSupport {

MenuWorld::MenuWorld()
    : ClientWorld(), room(Brisko::RoomSystem::Instance()), battle(Brisko::BattleSystem::Instance()) {}

Brisko::UIMainModel* MenuWorld::OpenMenu(bool login) {
  auto* menu = ui->Show<Brisko::UIMainModel>();
  if (!WaitForView(menu)) return nullptr;
  if (login) {
    menu->Init();
    menu->InitADScript();
  }
  return menu;
}

}  // namespace BriskoTestSupport
