#include "client/common/Functions.h"

#include "client/framework/GameContext.h"
#include "client/ui/dialogs/UIConfirmBoxModel.h"
#include "client/ui/framework/UISystem.h"

namespace Brisko {

void Functions::ShowConfirmBox(const std::string& text, std::function<void()> confirmCallback,
                               std::function<void()> cancelCallback) {
  auto* ui = Velmora::Core::UI::UISystem::Instance();
  if (!ui) {
    Velmora::Core::GameContext::LogWarning("[UI] no UI system for the confirm box: " + text);
    return;
  }
  ConfirmParams params;
  params.messageText = text;
  params.OkCallback = std::move(confirmCallback);
  params.CancelCallback = std::move(cancelCallback);
  ui->Show<UIConfirmBoxModel, ConfirmParams>(std::move(params));
}

}  // namespace Brisko
