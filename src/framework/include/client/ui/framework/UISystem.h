#pragma once

// Owns the UI root and the list of open screens (opening order; the last is the topmost), places
// views on their layers and manages the one shared modal mask.

#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "client/framework/BaseSystem.h"
#include "client/ui/framework/GeneralCloseEvent.h"
#include "client/ui/framework/GeneralShowEvent.h"
#include "client/ui/framework/LayoutRequest.h"
#include "client/ui/framework/UILayerType.h"
#include "client/ui/framework/UIModel.h"
#include "client/ui/framework/UIRoot.h"

namespace Engine {
class Scene;
class InputSystem;
}  // namespace Engine

namespace Velmora::Core::UI {

class UIView;
class KeyboardShortcuts;

class UISystem : public BaseSystem {
 public:
  static inline const std::string RootPath = "Assets/GameRes/Prefabs/UI";
  static constexpr const char* kMaskPassThroughTag = "TouchPassThrough";
  static constexpr const char* kMaskNoPassTag = "TouchNoPass";

  UISystem();
  ~UISystem() override;

  static UISystem* Instance();

  // Creates the UI root in the scene and reports success at once.
  void InitAsync(BootContextPtr ctx, InitCallback callback) override;

  UIRoot* Root() const { return _uiRoot; }
  Engine::Widget* RootWidget() const { return _rootWidget.Get(); }
  // The root's child named "Canvas".
  Engine::Widget* CanvasTrans() const { return _uiRoot ? _uiRoot->Canvas : nullptr; }
  // The camera that draws the UI.
  Engine::UICamera* UICamera() const { return _uiRoot ? &_uiRoot->UICamera : nullptr; }
  // kBaseLayer gives BaseLayer, kTopLayer gives TopLayer, anything else CommonLayer.
  Engine::Widget* GetLayer(UILayerType layer) const;

  // Opens a new screen of exactly TModel (a new model every call) with the show record e.
  template <typename TModel, typename TShowEvent>
  TModel* Show(TShowEvent e) {
    auto model = std::make_shared<TModel>();
    _models.push_back(model);
    Notify<TShowEvent>(model.get(), std::move(e));
    return model.get();
  }
  template <typename TModel>
  TModel* Show() {
    return Show<TModel, GeneralShowEvent>(GeneralShowEvent{});
  }

  // Closes the topmost open screen of exactly TModel, if any.
  template <typename TModel>
  void Close(GeneralCloseEvent e = {}) {
    Close(GetTop<TModel>(), e);
  }
  // Closes the given screen; nothing for nullptr or a screen that is not open.
  void Close(UIModel* model, GeneralCloseEvent e = {});

  // The topmost open screen whose type is exactly TModel (a derived type does not match).
  template <typename TModel>
  TModel* GetTop() const {
    for (auto it = _models.rbegin(); it != _models.rend(); ++it) {
      const UIModel& model = **it;
      if (typeid(model) == typeid(TModel)) return static_cast<TModel*>(it->get());
    }
    return nullptr;
  }

  // Delivers e to the model's event store; nothing for nullptr.
  template <typename TEvent>
  void Notify(UIModel* model, TEvent e) {
    if (!model) return;
    std::shared_ptr<UIModel> keep = model->weak_from_this().lock();  // a handler may close it
    model->Notify<TEvent>(std::move(e));
  }
  template <typename TModel, typename TEvent>
  void Notify(TEvent e) {
    Notify<TEvent>(GetTop<TModel>(), std::move(e));
  }

  // Places a view for the model in its layer: as the last child (with the mask reset beneath it)
  // when the model is topmost, else beneath the views of the screens opened after it; returns the
  // UIView on the layout's root, or nullptr.
  UIView* CreateView(const Engine::LayoutAsset& layout, UIModel* model);
  // Shows, hides, moves and labels the mask for the model about to be (or now) topmost.
  void ResetMask(UIModel* model);
  // Closes every open screen that is not on the base layer, topmost first.
  void BackToBaseLayer();

  const std::vector<std::shared_ptr<UIModel>>& Models() const { return _models; }
  // Model type names, bottom first.
  std::vector<std::string> ScreenNames() const;

  // Starts loading a layout by its full key (through the asset catalogue unless replaced).
  std::shared_ptr<LayoutRequest> LoadLayout(const std::string& key);
  void SetLayoutLoader(LayoutLoader loader) { _loader = std::move(loader); }

 private:
  // Where in its layer a view goes so that it lies beneath the views of every screen opened after
  // its own.
  size_t IndexBelowLaterViews(const UIModel* model, const Engine::Widget* container) const;

  std::vector<std::shared_ptr<UIModel>> _models;
  UIRoot* _uiRoot = nullptr;
  Engine::WeakWidget _rootWidget;
  LayoutLoader _loader;
  std::unique_ptr<Engine::Scene> _ownScene;
  std::unique_ptr<Engine::InputSystem> _ownInput;
  std::unique_ptr<KeyboardShortcuts> _keys;
};

}  // namespace Velmora::Core::UI
