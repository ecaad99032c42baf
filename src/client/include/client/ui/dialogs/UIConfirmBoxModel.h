#pragma once

#include <functional>
#include <string>

#include "client/ui/dialogs/ConfirmParams.h"
#include "client/ui/framework/UIModel.h"

namespace Brisko {

// The one dialog for every question and notice of the game. Opened with ConfirmParams
// (Functions::ShowConfirmBox); every button closes it, OK and cancel first run their action.
class UIConfirmBoxModel final : public Velmora::Core::UI::UIModel {
 public:
  UIConfirmBoxModel();
  std::string PrefabPath() const override { return "ConfirmBox/ConfirmBox"; }

  using UIModel::OnShow;
  // Shows the message, keeps the actions, and sets the cancel caption when one is given.
  void OnShow(const ConfirmParams& params);
  void OnBtnClick(Engine::UI::Button* button) override;
  void OnClose(const Velmora::Core::UI::GeneralCloseEvent& e) override;

  // The text on show (for tools and tests).
  const std::string& MessageText() const { return _messageText; }
  // Replaces the text of the open box; its actions stay.
  void SetMessage(const std::string& text);

 private:
  std::function<void()> OkCallback;
  std::function<void()> CancelCallback;
  std::string _messageText;
};

}  // namespace Brisko
