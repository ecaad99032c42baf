/*
 * Asks the player to accept the privacy policy: the exit button ends the game, while agreeing
 * records the choice and closes the screen.
 */
#include "client/ui/dialogs/UIPrivacyPolicyModel.h"

#include "client/common/GamePlayHelperCS.h"
#include "client/ui/dialogs/UIPrivacyPolicyView.h"

namespace Brisko {

void UIPrivacyPolicyView::BindFields(Velmora::Core::UI::ViewBinder& binder) {
  binder.Bind("BtnAgree", BtnAgree);
  binder.Bind("BtnExit", BtnExit);
  binder.Bind("Layout", Layout);
}

void UIPrivacyPolicyView::OnStart() {
  AddBtnEvent(BtnAgree);
  AddBtnEvent(BtnExit);
}

void UIPrivacyPolicyModel::OnBtnClick(Engine::UI::Button* button) {
  auto* view = GetView<UIPrivacyPolicyView>();
  // The base class handler is not called, so a button named as a close button would not dismiss
  // this screen.
  if (!view || !button) return;
  if (button == view->BtnExit) {
    GamePlayHelperCS::ExitGame();
  } else if (button == view->BtnAgree) {
    GamePlayHelperCS::AgreePrivacy();
    Close();
  }
}

}  // namespace Brisko
