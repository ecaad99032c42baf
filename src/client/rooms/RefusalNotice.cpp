/*
 * Shows the player why the server refused a request, using the error table's text for the code.
 * Without a config system or a matching row the bare number is shown, such as "7".
 */
#include "client/rooms/RefusalNotice.h"

#include "client/common/Functions.h"
#include "client/config/LoadConfigSystem.h"
#include "client/framework/GameContext.h"

namespace Brisko {

std::string RefusalNotice::Text(int32_t code) {
  auto* context = Velmora::Core::GameContext::Instance();
  auto* config = context ? context->GetSystem<LoadConfigSystem>() : nullptr;
  const sheet::ErrorMsgDefine* row = config ? config->table.GetErrorMsgByID(code) : nullptr;
  return row ? row->TextZh : std::to_string(code);
}

void RefusalNotice::Show(int32_t code) {
  Functions::ShowConfirmBox(Text(code), nullptr, nullptr);
}

}  // namespace Brisko
