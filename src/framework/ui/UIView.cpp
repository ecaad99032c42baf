/*
 * Links the widgets of a screen to its model. Clicks and toggle changes are wrapped in events and
 * sent to the model, which the view holds weakly, so input arriving after the model is gone does
 * nothing. Fields are bound from the widget tree once, either by the model before its first show
 * event or at the latest in Start.
 */
#include "client/ui/framework/UIView.h"

#include "client/framework/GameContext.h"
#include "client/ui/framework/UIModel.h"
#include "client/ui/framework/UISystem.h"
#include "engine/ui/Button.h"
#include "engine/ui/Toggle.h"

namespace Velmora::Core::UI {

UISystem* UIView::GetUISystem() {
  return UISystem::Instance();
}

void UIView::AddBtnEvent(Engine::UI::Button* button) {
  if (!button) {
    GameContext::LogWarning("[UI] try add btn event to null!");
    return;
  }
  // The view may go before the button does: check it is alive at click time.
  const Engine::WeakWidget self(Owner());
  const Engine::ComponentRef<Engine::UI::Button> ref(button);
  button->OnClick.Add(Engine::Delegate<void()>::FromCallable([this, self, ref] {
    // self must be tested before anything else: _model is read through this, which is no longer
    // valid once the view's widget is gone.
    if (!self.Get() || !ref.Get()) return;
    std::shared_ptr<UIModel> model = _model.lock();
    if (!model) return;
    BtnClickEvent e;
    e.Btn = ref.Get();
    model->Notify(e);
  }));
}

void UIView::AddToggleValueEvent(Engine::UI::Toggle* toggle) {
  if (!toggle) {
    GameContext::LogWarning("[UI] try add toggle event to null!");
    return;
  }
  const Engine::WeakWidget self(Owner());
  const Engine::ComponentRef<Engine::UI::Toggle> ref(toggle);
  // The new value arrives as an argument and is passed on in the event, so handlers need not ask
  // the toggle.
  toggle->OnValueChanged.Add(Engine::Delegate<void(bool)>::FromCallable([this, self, ref](bool on) {
    if (!self.Get() || !ref.Get()) return;
    std::shared_ptr<UIModel> model = _model.lock();
    if (!model) return;
    ToggleValueChangedEvent e;
    e.Toggle = ref.Get();
    e.IsChecked = on;
    model->Notify(e);
  }));
}

void UIView::Close() {
  if (std::shared_ptr<UIModel> model = _model.lock()) model->Close();
}

std::vector<std::string> UIView::BindAll() {
  ViewBinder binder(Owner());
  BindFields(binder);
  _bound = true;
  // Missing widgets are only logged; those fields stay empty, so code using them has to check.
  for (const std::string& name : binder.Missing())
    GameContext::LogWarningFormat("[UI] {0} has no widget for field {1}", TypeName(), name);
  return binder.Missing();
}

void UIView::Start() {
  // A view created through a model is already bound here; one placed in the scene by other means
  // binds now.
  if (!_bound) BindAll();
  OnStart();
}

}  // namespace Velmora::Core::UI
