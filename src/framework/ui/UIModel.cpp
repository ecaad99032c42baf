/*
 * Carries a screen from a show request to a live view and back. A show on a screen in its normal
 * state goes straight to the handlers; otherwise a coroutine loads the layout, has the UISystem
 * build the view, and then delivers the show event it was started with. Events reach the model's
 * own handlers first and the view second. Closing releases the layout and marks the model
 * destroyed.
 */
#include "client/ui/framework/UIModel.h"

#include <cxxabi.h>

#include <cstdlib>

#include "client/framework/GameContext.h"
#include "client/ui/framework/UISystem.h"
#include "client/ui/framework/UIView.h"
#include "engine/ui/Button.h"

namespace Velmora::Core::UI {

UIModel::UIModel() {
  Register<BtnClickEvent>(Event::EventHandler<BtnClickEvent>::Bind(this, &UIModel::HandleBtnClick));
  Register<ToggleValueChangedEvent>(
      Event::EventHandler<ToggleValueChangedEvent>::Bind(this, &UIModel::HandleToggle));
  RegisterShow<GeneralShowEvent>(Event::EventHandler<GeneralShowEvent>::Bind(this, &UIModel::OnGeneralShow));
  Register<GeneralCloseEvent>(Event::EventHandler<GeneralCloseEvent>::Bind(this, &UIModel::OnGeneralClose));
}

UIModel::~UIModel() = default;

UISystem* UIModel::GetUISystem() {
  return UISystem::Instance();
}

UIView* UIModel::View() const {
  // The weak widget decides: once the view's widget is gone, _view dangles and must not be
  // returned.
  return _viewWidget.Get() ? _view : nullptr;
}

void UIModel::ForgetView() {
  _view = nullptr;
  _viewWidget = {};
}

std::string UIModel::ModelName() const {
  const char* raw = typeid(*this).name();
  int status = 0;
  // __cxa_demangle returns a malloc'ed buffer, hence std::free as the deleter. If it fails, the
  // raw type name is used.
  std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(raw, nullptr, nullptr, &status),
                                                   std::free);
  std::string name = status == 0 && demangled ? demangled.get() : raw;
  // Keeps what follows the last "::", so "Velmora::Core::UI::UIModel" becomes "UIModel".
  const size_t colon = name.rfind("::");
  return colon == std::string::npos ? name : name.substr(colon + 2);
}

void UIModel::Close() {
  if (UISystem* ui = GetUISystem()) ui->Close(this, GeneralCloseEvent{});
}

void UIModel::OnBtnClick(Engine::UI::Button* button) {
  if (!button || !button->Owner()) return;
  const std::string& name = button->Owner()->Name();
  if (name == "CloseBtn" || name == "BtnClose") Close();
}

void UIModel::OnGeneralClose(const GeneralCloseEvent& e) {
  // The model's own close handling runs while the layout is still held and State is not yet
  // kDestory.
  OnClose(e);
  if (_layoutHandle) {
    _layoutHandle->Release();
    _layoutHandle.reset();  // released once: a later close must not give it back again
  }
  State = UIState::kDestory;
}

void UIModel::OnEvent(std::type_index type, const void* e) {
  EventBase::OnEvent(type, e);
  if (UIView* view = View()) view->Notify(type, e);
}

void UIModel::LoadResAsyncRecord(const ShowRecord& info) {
  GameContext* context = GameContext::Instance();
  if (!context) return;
  if (State == UIState::kNormal) {
    OnShowViewRecord(info);
    return;
  }
  if (State == UIState::kResLoading) {
    GameContext::LogWarning("[UI] attempt show " + ModelName() + ", but its in Res Loading.");
    return;
  }
  // The coroutine needs shared ownership, so that the model outlives a close that happens during
  // the load.
  std::shared_ptr<UIModel> self = weak_from_this().lock();
  if (!self) {
    GameContext::LogError("[UI] " + ModelName() + " must be owned by a shared_ptr to load its layout");
    return;
  }
  State = UIState::kResLoading;
  // Gives this load its own number, by which the coroutine can tell after its wait whether a newer
  // one has replaced it.
  ++_loads;
  context->StartRoutine(LoadPrefabAsync(std::move(self), PrefabPath(), info));
}

// Takes its arguments by value: references to the caller's objects could dangle once the coroutine
// is suspended.
Engine::Routine UIModel::LoadPrefabAsync(std::shared_ptr<UIModel> self, std::string path, ShowRecord info) {
  UISystem* ui = GetUISystem();
  if (!ui) co_return;
  // Read before the first suspension, while the counter still belongs to this load.
  const uint64_t load = self->_loads;
  std::shared_ptr<LayoutRequest> request = ui->LoadLayout(UISystem::RootPath + "/" + path);
  if (!request) co_return;
  co_await request;
  if (!request->Succeeded()) {
    // The screen stays loading: nothing to show, and the rest of the game goes on.
    GameContext::LogError("[UI] " + self->ModelName() + " layout failed: " + request->Error());
    co_return;
  }
  if (!self->IsCurrentLoad(load)) {
    // Closed while loading (and perhaps opened again, with a load of its own): no view comes of
    // this one, so its layout goes straight back.
    request->Release();
    co_return;
  }
  // Stored before InitView, so that a close coming from the show handlers finds the handle and
  // releases it.
  self->_layoutHandle = request;
  self->InitView(request, info);
}

void UIModel::InitView(std::shared_ptr<LayoutRequest> layout, const ShowRecord& info) {
  if (State == UIState::kDestory) return;
  UISystem* ui = GetUISystem();
  std::shared_ptr<const Engine::LayoutAsset> asset = layout ? layout->Result() : nullptr;
  UIView* view = ui && asset ? ui->CreateView(*asset, this) : nullptr;
  // Reached without a UISystem, a layout result, a layer or a UIView on the built root.
  if (!view) throw VelmoraException(PrefabPath() + " Prefab has no required component UIView!");
  _view = view;
  _viewWidget = Engine::WeakWidget(view->Owner());
  view->SetModel(shared_from_this());
  view->BindAll();  // the show handler below fills the view's widgets
  // Set before the handlers run: a show requested from inside them is delivered directly instead
  // of being refused as still loading.
  State = UIState::kNormal;
  OnShowViewRecord(info);
}

void UIModel::OnShowViewRecord(const ShowRecord& info) {
  UIModelEventBase::OnShowViewRecord(info);
  if (UIView* view = View()) view->Notify(info.Type, info.Data.get());
}

}  // namespace Velmora::Core::UI
