#include "client/ui/screens/main/UIMainModel.h"

#include "client/account/AccountSystem.h"
#include "client/ui/screens/main/UIMainView.h"

namespace Brisko {

void UIMainView::BindFields(Velmora::Core::UI::ViewBinder& binder) {
  binder.Bind("ParentUI", ParentUI);
  binder.Bind("ParentUI/PlayerName", PlayerName);
  binder.Bind("ParentUI/PowerTotal", PowerTotal);
  binder.Bind("ParentUI/BtnGuide", BtnGuide);
  binder.Bind("ParentUI/BtnHellMode", BtnHellMode);
}

void UIMainModel::OnShow(const Velmora::Core::UI::GeneralShowEvent&) {
  HideMainUI();
  if (auto* view = GetView<UIMainView>()) view->mainModel = this;
}

void UIMainModel::Init() {
  ShowMainUI();
  if (AccountSystem* account = AccountSystem::Instance()) {
    account->PlayMainAudio();
    auto* view = GetView<UIMainView>();
    if (view && view->PlayerName) view->PlayerName->Value = account->User.Name;
  }
  ShowGuideMode();
  ReloadPower();
}

void UIMainModel::ReloadPower() {
  AccountSystem* account = AccountSystem::Instance();
  auto* view = GetView<UIMainView>();
  if (!account || !view || !view->PowerTotal) return;
  view->PowerTotal->Value =
      std::to_string(account->User.NowPower) + "/" + std::to_string(account->User.MaxPower);
}

void UIMainModel::ShowGuideMode() {
  AccountSystem* account = AccountSystem::Instance();
  auto* view = GetView<UIMainView>();
  if (account && view && view->BtnGuide && account->User.FinishGuide)
    view->BtnGuide->Owner()->SetActive(true);
}

void UIMainModel::ShowMainUI() {
  if (auto* view = GetView<UIMainView>(); view && view->ParentUI) view->ParentUI->SetActive(true);
}

void UIMainModel::HideMainUI() {
  if (auto* view = GetView<UIMainView>(); view && view->ParentUI) view->ParentUI->SetActive(false);
}

bool UIMainModel::MainUIShown() const {
  auto* view = GetView<UIMainView>();
  return view && view->ParentUI && view->ParentUI->ActiveSelf();
}

}  // namespace Brisko
