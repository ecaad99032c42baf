/*
 * Runs the login screen: the view watches the loading slider, while the model answers the account
 * system, the login button and the opening dialogs. A login told to wait is parked in SureLogin,
 * which looks at the view's isLoadSuccess once a frame and runs the send function when it turns
 * true. OnShow gives the view its config system, and until then Update has no progress to copy
 * into the slider. Both account callbacks do nothing unless this model is the top UILoginModel.
 */
#include "client/ui/screens/login/UILoginModel.h"

#include "client/LaunchOptions.h"
#include "client/account/AccountSystem.h"
#include "client/common/DateTime.h"
#include "client/common/GamePlayHelperCS.h"
#include "client/config/LoadConfigSystem.h"
#include "client/framework/GameContext.h"
#include "client/ui/dialogs/AnnouncementNews.h"
#include "client/ui/dialogs/UIPrivacyPolicyModel.h"
#include "client/ui/framework/UISystem.h"
#include "client/ui/screens/login/UILoginView.h"
#include "engine/scene/Scene.h"

namespace Brisko {

namespace {
// The local time as 100-nanosecond ticks since 0001-01-01, counted from milliseconds.
constexpr int64_t kTicksPerMillisecond = 10'000;
}  // namespace

// The strings have to equal the widget names in the layout, odd spellings included.
void UILoginView::BindFields(Velmora::Core::UI::ViewBinder& binder) {
  binder.Bind("LoginButton", LoginButton);
  binder.Bind("Name", Name);
  binder.Bind("Tips", Tips);
  binder.Bind("LoadResourceSilder", LoadResourceSilder);
}

void UILoginView::OnStart() {
  AddBtnEvent(LoginButton);
}

void UILoginView::Update() {
  if (!LoadResourceSilder) return;
  Engine::Widget* slider = LoadResourceSilder->Owner();
  // Progress is copied only while the slider is active; after hiding it keeps its last value.
  if (LoadConfigSystem && slider->ActiveSelf())
    LoadResourceSilder->SetValue(LoadConfigSystem->PictureProgress());
  // Checked every frame, also once the slider is hidden: the button keeps being shown.
  if (LoadResourceSilder->Value() == 1.0f) {
    // SureLogin waits for this flag. Nothing here sets it back, so a login that comes later passes
    // without waiting.
    isLoadSuccess = true;
    if (LoginButton) LoginButton->Owner()->SetActive(true);
    slider->SetActive(false);
  }
}

UILoginModel::UILoginModel() {
  account = AccountSystem::Instance();
  if (!account) return;
  // The destructor removes these with newly built delegates, so object and method must stay the
  // same in both places.
  account->LoginAccepted.Add(Engine::Delegate<void()>::Bind(this, &UILoginModel::OnLoginAccepted));
  account->LoginWaiting.Add(
      Engine::Delegate<void(const std::function<void()>&)>::Bind(this, &UILoginModel::OnLoginWaiting));
}

UILoginModel::~UILoginModel() {
  // Looked up again: the account system may have gone first.
  AccountSystem* system = AccountSystem::Instance();
  if (!system) return;
  system->LoginAccepted.Remove(Engine::Delegate<void()>::Bind(this, &UILoginModel::OnLoginAccepted));
  system->LoginWaiting.Remove(
      Engine::Delegate<void(const std::function<void()>&)>::Bind(this, &UILoginModel::OnLoginWaiting));
}

void UILoginModel::OnLoginAccepted() {
  auto* ui = GetUISystem();
  if (ui && ui->GetTop<UILoginModel>() == this) Close();
}

void UILoginModel::OnLoginWaiting(const std::function<void()>& send) {
  auto* ui = GetUISystem();
  Velmora::Core::GameContext* context = Velmora::Core::GameContext::Instance();
  // Returning here drops the send function, so the waiting login is answered by the top screen or
  // not at all.
  if (!ui || ui->GetTop<UILoginModel>() != this || !context) return;
  SetDebugTips(kWaitingTips);
  // The routine gets a weak pointer, so waiting does not by itself keep a closed screen for good.
  context->StartRoutine(SureLogin(weak_from_this(), send));
}

// Both parameters are taken by value because the coroutine goes on after the caller's arguments
// are gone.
Engine::Routine UILoginModel::SureLogin(std::weak_ptr<Velmora::Core::UI::UIModel> model,
                                        std::function<void()> send) {
  while (true) {
    std::shared_ptr<Velmora::Core::UI::UIModel> screen = model.lock();
    // The locked pointer lives across the co_await below, so a destroyed screen may still lock
    // here; its state ends the wait then. Leaving this way never calls send.
    if (!screen || screen->State == Velmora::Core::UI::UIState::kDestory) co_return;
    if (static_cast<UILoginModel*>(screen.get())->GetIsLoadSuccess()) break;
    co_await Engine::NextFrame{};
  }
  send();
}

void UILoginModel::OnShow(const Velmora::Core::UI::GeneralShowEvent&) {
  // The start scene's own "Canvas" object (not the UI root's child of that name).
  if (Engine::Scene* scene = Engine::Scene::Current())
    if (Engine::Widget* canvas = scene->FindRoot("Canvas")) Engine::Scene::Destroy(canvas);
  auto* view = GetView<UILoginView>();
  if (view) {
    Velmora::Core::GameContext* context = Velmora::Core::GameContext::Instance();
    view->LoadConfigSystem = context ? context->GetSystem<Brisko::LoadConfigSystem>() : nullptr;
  }
  SetDebugTips(kInitTips);
  auto* ui = GetUISystem();
  if (!ui) return;
  // From here on each branch either sets the announcement flag or passes it to the news routine.
  // With privacy open, its dialog takes the place of the news check.
  if (GamePlayHelperCS::IsOpenPrivacy()) {
    ui->Show<UIPrivacyPolicyModel>();
    *_announcementChecked = true;
  } else if (auto* context = Velmora::Core::GameContext::Instance()) {
    // The notice comes only with news; an unchanged or empty log shows nothing.
    context->StartRoutine(AnnouncementNews::ShowIfNew(_announcementChecked));
  } else {
    *_announcementChecked = true;
  }
}

void UILoginModel::OnBtnClick(Engine::UI::Button* button) {
  auto* view = GetView<UILoginView>();
  // The null test on the button matters: an unbound LoginButton would otherwise equal a null
  // press. The base handler runs for the login button too.
  if (view && button && button == view->LoginButton)
    if (AccountSystem* system = AccountSystem::Instance()) system->TapLogin();
  UIModel::OnBtnClick(button);
}

bool UILoginModel::GetIsLoadSuccess() const {
  auto* view = GetView<UILoginView>();
  return view && view->isLoadSuccess;
}

void UILoginModel::SetTips(const std::string& msg) {
  auto* view = GetView<UILoginView>();
  if (view && view->Tips) view->Tips->Value = msg;
}

// The log gets each message; the screen shows it only with the DebugText option on.
void UILoginModel::SetDebugTips(const std::string& msg) {
  Velmora::Core::GameContext::Log("[Login] " + msg);
  if (LaunchOptions::Current().DebugText) SetTips(msg);
}

void UILoginModel::SetUserName() {
  AccountSystem* system = AccountSystem::Instance();
  if (system && !system->User.Name.empty()) {
    userName = system->User.Name;
    flag = true;
    return;
  }
  // Without an account name, the time serves as the name and flag is left as it was. A count 3 ms
  // past kMinMillis becomes 30000.
  const int64_t millis = DateTime::Now().UnixMillis() - DateTime::kMinMillis;
  userName = std::to_string(millis * kTicksPerMillisecond);
}

void UILoginModel::ShowLoginButton() {
  auto* view = GetView<UILoginView>();
  if (view && view->LoginButton) view->LoginButton->Owner()->SetActive(true);
}

void UILoginModel::HideLoginButton() {
  auto* view = GetView<UILoginView>();
  if (view && view->LoginButton) view->LoginButton->Owner()->SetActive(false);
}

}  // namespace Brisko
