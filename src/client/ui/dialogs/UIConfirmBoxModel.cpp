/*
 * Shows a message with OK and cancel buttons and runs the caller's action for the one tapped.
 * OnShow stores both actions, and a click uses up the pair before the box closes.
 */
#include "client/ui/dialogs/UIConfirmBoxModel.h"

#include "client/ui/dialogs/UIConfirmBoxView.h"

namespace Brisko {

UIConfirmBoxModel::UIConfirmBoxModel() {
  RegisterShow<ConfirmParams>(Velmora::Core::Event::EventHandler<ConfirmParams>::Bind(
      this, static_cast<void (UIConfirmBoxModel::*)(const ConfirmParams&)>(&UIConfirmBoxModel::OnShow)));
}

void UIConfirmBoxModel::OnShow(const ConfirmParams& params) {
  _messageText = params.messageText;
  OkCallback = params.OkCallback;
  CancelCallback = params.CancelCallback;
  auto* view = GetView<UIConfirmBoxView>();
  if (!view) return;
  if (view->MessageText) view->MessageText->Value = params.messageText;
  // An empty cancelText leaves the label as the layout has it.
  if (!params.cancelText.empty() && view->CancelText) view->CancelText->Value = params.cancelText;
}

void UIConfirmBoxModel::SetMessage(const std::string& text) {
  _messageText = text;
  auto* view = GetView<UIConfirmBoxView>();
  if (view && view->MessageText) view->MessageText->Value = text;
}

void UIConfirmBoxModel::OnBtnClick(Engine::UI::Button* button) {
  auto* view = GetView<UIConfirmBoxView>();
  if (!view || !button) return;
  // Taken out first: the action may open another box, or close this one itself.
  std::function<void()> action;
  if (button == view->BtnOK) action = std::move(OkCallback);
  if (button == view->BtnCancel) action = std::move(CancelCallback);
  // Both are dropped whichever was tapped, so a second click finds nothing to run.
  OkCallback = nullptr;
  CancelCallback = nullptr;
  if (action) action();
  Close();
}

void UIConfirmBoxModel::OnClose(const Velmora::Core::UI::GeneralCloseEvent&) {
  // A box closed without a click still lets go of whatever its callbacks captured.
  OkCallback = nullptr;
  CancelCallback = nullptr;
}

}  // namespace Brisko
