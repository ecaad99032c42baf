#pragma once

#include <memory>
#include <string>
#include <vector>

#include "client/ui/framework/UIViewEventBase.h"
#include "client/ui/framework/ViewBinder.h"

namespace Velmora::Core::UI {

class UIModel;
class UISystem;

// The widget half of a screen: a component on the root of the screen's layout. A concrete view
// lists its widget fields in BindFields, which runs as soon as the view is placed (so the screen's
// first show already reaches them), and wires its buttons in OnStart, when the engine starts it.
class UIView : public UIViewEventBase {
 public:
  UIView() = default;
  // A copy (Instantiate) belongs to no model until it is placed.
  UIView(const UIView& other) : UIViewEventBase(other) {}

  // The model the view belongs to (nullptr before it is placed or once the model is gone).
  UIModel* Model() const { return _model.lock().get(); }
  void SetModel(const std::shared_ptr<UIModel>& model) { _model = model; }

  // Makes clicks of the button reach the model; warns and does nothing for a missing button.
  void AddBtnEvent(Engine::UI::Button* button) override;
  // Makes value changes of the toggle reach the model; warns for a missing toggle.
  void AddToggleValueEvent(Engine::UI::Toggle* toggle) override;
  // Closes the screen.
  void Close();
  static UISystem* GetUISystem();

  // The view's fields, by child name.
  virtual void BindFields(ViewBinder& /*binder*/) {}
  // After binding: wire buttons and toggles.
  virtual void OnStart() {}
  // Binds every field; returns the names that found nothing (they are also logged).
  std::vector<std::string> BindAll();
  bool Bound() const { return _bound; }

  void Start() override;

 private:
  std::weak_ptr<UIModel> _model;
  bool _bound = false;
};

}  // namespace Velmora::Core::UI
