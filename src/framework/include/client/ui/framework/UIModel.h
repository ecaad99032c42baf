#pragma once

// The logic half of a screen. A model is made by UISystem::Show, loads its layout, gets its view
// placed, and from then on reacts to the clicks its view reports.

#include <cstdint>
#include <memory>
#include <string>

#include "client/framework/VelmoraException.h"
#include "client/ui/framework/BtnClickEvent.h"
#include "client/ui/framework/GeneralCloseEvent.h"
#include "client/ui/framework/GeneralShowEvent.h"
#include "client/ui/framework/LayoutRequest.h"
#include "client/ui/framework/ToggleValueChangedEvent.h"
#include "client/ui/framework/UIFlags.h"
#include "client/ui/framework/UILayerType.h"
#include "client/ui/framework/UIModelEventBase.h"
#include "client/ui/framework/UIState.h"
#include "engine/core/Routine.h"
#include "engine/core/TypeName.h"
#include "engine/scene/WidgetHandle.h"

namespace Velmora::Core::UI {

class UISystem;
class UIView;

class UIModel : public UIModelEventBase, public std::enable_shared_from_this<UIModel> {
 public:
  UIModel();
  ~UIModel() override;
  UIModel(const UIModel&) = delete;
  UIModel& operator=(const UIModel&) = delete;

  UIState State = UIState::kInvalid;
  UIFlags Flags = UIFlags::kMask;

  // The layout key below UISystem::RootPath, for example "Login/Login".
  virtual std::string PrefabPath() const = 0;
  virtual UILayerType LayerType() const { return UILayerType::kCommonLayer; }
  virtual void OnToggleClick(Engine::UI::Toggle* /*toggle*/) {}
  // Default: a button whose widget is named "CloseBtn" or "BtnClose" closes the screen.
  virtual void OnBtnClick(Engine::UI::Button* button);
  virtual void OnShow(const GeneralShowEvent& /*e*/) {}
  virtual void OnClose(const GeneralCloseEvent& /*e*/) {}
  // Escape while this screen is on top and shows no close or cancel button of its own: nothing by
  // default.
  virtual void OnEscape() {}

  // The view, or nullptr before the layout is placed (and after it was destroyed).
  UIView* View() const;
  // The view as its concrete type; nullptr without a view; a view of another type is an error.
  template <typename T>
  T* GetView() const {
    UIView* view = View();
    if (!view) return nullptr;
    T* typed = dynamic_cast<T*>(view);
    if (!typed) throw VelmoraException(PrefabPath() + " view is not a " + Engine::TypeName<T>());
    return typed;
  }
  // The loaded layout's handle; null until the layout has loaded.
  const std::shared_ptr<LayoutRequest>& LayoutHandle() const { return _layoutHandle; }

  static UISystem* GetUISystem();
  // Closes this screen through the UI system.
  void Close();
  // The short name of the model's concrete type ("UIConfirmBoxModel").
  std::string ModelName() const;

  // For constructors: handle a show record type with showHandle, and make onShowHandle the screen's
  // show handler (replacing any earlier one).
  template <typename TShowEvent>
  void RegisterShow(Event::EventHandler<TShowEvent> showHandle,
                    Event::EventHandler<TShowEvent> onShowHandle) {
    Register<TShowEvent>(std::move(showHandle));
    _customShowEvent = [this, onShowHandle = std::move(onShowHandle)](const ShowRecord& info) {
      const TShowEvent* record = info.As<TShowEvent>();
      if (!record)
        throw VelmoraException(ModelName() + " was shown with a record its show handler does not take");
      onShowHandle(*record);
    };
  }
  // The usual form: LoadResAsync of that record type, then onShowHandle.
  template <typename TShowEvent>
  void RegisterShow(Event::EventHandler<TShowEvent> onShowHandle) {
    RegisterShow<TShowEvent>(
        Event::EventHandler<TShowEvent>::Bind(this, &UIModelEventBase::template LoadResAsync<TShowEvent>),
        std::move(onShowHandle));
  }

  void OnGeneralShow(const GeneralShowEvent& e) { OnShow(e); }
  void OnGeneralClose(const GeneralCloseEvent& e);

  // Delivers to the model's own handlers, then to the view.
  void OnEvent(std::type_index type, const void* e) override;

  // Called by UISystem when it destroys the view's tree.
  void ForgetView();

 protected:
  void LoadResAsyncRecord(const ShowRecord& info) override;
  void OnShowViewRecord(const ShowRecord& info) override;
  // Loads the layout at path (below RootPath) across frames, then places the view.
  virtual Engine::Routine LoadPrefabAsync(std::shared_ptr<UIModel> self, std::string path, ShowRecord info);
  // Whether a load begun as number `load` is still the one the screen waits for.
  bool IsCurrentLoad(uint64_t load) const { return load == _loads && State == UIState::kResLoading; }
  void InitView(std::shared_ptr<LayoutRequest> layout, const ShowRecord& info);

 private:
  void HandleBtnClick(const BtnClickEvent& e) { OnBtnClick(e.Btn); }
  void HandleToggle(const ToggleValueChangedEvent& e) { OnToggleClick(e.Toggle); }

  std::shared_ptr<LayoutRequest> _layoutHandle;
  uint64_t _loads = 0;  // loads begun; a close and a new show leave the earlier one stale
  Engine::WeakWidget _viewWidget;
  UIView* _view = nullptr;
};

}  // namespace Velmora::Core::UI
