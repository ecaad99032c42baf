/*
 * Owns the open screens and the widget root they are drawn under. The model list is kept in
 * opening order with the topmost screen last, and that order decides where a new view is placed,
 * which screen the shared mask serves and what comes to the front after a close. InitAsync must
 * run before views can be created, since it builds the root with its layers. Layouts come from a
 * replaceable loader, by default the asset catalogue.
 */
#include "client/ui/framework/UISystem.h"

#include <algorithm>

#include "client/framework/GameContext.h"
#include "client/ui/framework/CatalogueLayouts.h"
#include "client/ui/framework/KeyboardShortcuts.h"
#include "client/ui/framework/UIView.h"
#include "client/ui/framework/UIViewRegistry.h"
#include "engine/assets/LayoutAsset.h"
#include "engine/input/InputSystem.h"
#include "engine/scene/Camera.h"
#include "engine/scene/LayoutBuilder.h"
#include "engine/scene/Scene.h"

namespace Velmora::Core::UI {

namespace {
// Used until a real source is installed: every load fails with the reason.
class FailedLayoutRequest final : public LayoutRequest {
 public:
  explicit FailedLayoutRequest(std::string error) : _error(std::move(error)) {}
  bool IsDone() const override { return true; }
  bool Succeeded() const override { return false; }
  std::string Error() const override { return _error; }
  std::shared_ptr<const Engine::LayoutAsset> Result() const override { return nullptr; }
  void Release() override {}

 private:
  std::string _error;
};
}  // namespace

UISystem::UISystem() : _loader(CatalogueLayouts::Loader()) {}

UISystem::~UISystem() {
  // Teardown order matters: models go first, while the widget tree still exists, then the tree,
  // while there is still a scene to destroy it in.
  _models.clear();
  if (Engine::Scene* scene = Engine::Scene::Current())
    if (Engine::Widget* root = _rootWidget.Get()) scene->DestroyImmediate(root);
  // The shortcuts unhook their key handler from the input system, so they must go before it.
  _keys.reset();
  _ownInput.reset();
  _ownScene.reset();
}

UISystem* UISystem::Instance() {
  GameContext* context = GameContext::Instance();
  return context ? context->GetSystem<UISystem>() : nullptr;
}

void UISystem::InitAsync(BootContextPtr ctx, InitCallback callback) {
  _context = ctx ? ctx->GameContext : GameContext::Instance();
  UIViewRegistry::RegisterAll();
  // A sprite source installed earlier is kept.
  if (!Engine::LayoutReader::GetSpriteSource())
    Engine::LayoutReader::SetSpriteSource(CatalogueLayouts::Sprites());
  // Scene and input system are created only when none is current; these two are then owned and
  // destroyed here.
  if (!Engine::Scene::Current()) _ownScene = std::make_unique<Engine::Scene>();
  if (!Engine::InputSystem::Current()) _ownInput = std::make_unique<Engine::InputSystem>();
  // Needs a current input system, because the shortcuts pick it up in their constructor.
  _keys = std::make_unique<KeyboardShortcuts>(*this);
  Engine::Widget* root = Engine::Scene::Current()->AddRoot(UIRoot::CreateBuiltIn());
  _rootWidget = Engine::WeakWidget(root);
  _uiRoot = root->GetComponent<UIRoot>();
  // The scene always has a main camera here, so the UI draws as an overlay stacked on it.
  _uiRoot->UICamera.StackOn(Engine::Camera::Main());
  if (callback) callback(true, ctx);
}

Engine::Widget* UISystem::GetLayer(UILayerType layer) const {
  if (!_uiRoot) return nullptr;
  switch (layer) {
    case UILayerType::kBaseLayer:
      return _uiRoot->BaseLayer;
    case UILayerType::kTopLayer:
      return _uiRoot->TopLayer;
    default:
      return _uiRoot->CommonLayer;
  }
}

std::shared_ptr<LayoutRequest> UISystem::LoadLayout(const std::string& key) {
  if (_loader) return _loader(key);
  return std::make_shared<FailedLayoutRequest>(key + ": no layout source installed");
}

UIView* UISystem::CreateView(const Engine::LayoutAsset& layout, UIModel* model) {
  Engine::Widget* container = model ? GetLayer(model->LayerType()) : nullptr;
  // Without a model or a built root there is no layer to put the view in.
  if (!container) return nullptr;
  Engine::LayoutBuilder::Result built =
      Engine::LayoutBuilder::Build(layout.Document, layout.File.empty() ? layout.Key : layout.File);
  Engine::LayoutBuilder::LogErrors(built);
  if (!built.Root) return nullptr;
  UIModel* top = _models.empty() ? nullptr : _models.back().get();
  Engine::Widget* placed = nullptr;
  if (!top || top == model) {
    // The topmost screen: the mask moves to the end first, so that the view added next lies above
    // it.
    ResetMask(model);
    placed = container->AddChild(std::move(built.Root));
  } else {
    // Its layout came after those of screens opened later: it goes beneath them, and the mask
    // stays with the topmost screen.
    placed = container->AddChild(std::move(built.Root), IndexBelowLaterViews(model, container));
    ResetMask(top);
    // ResetMask has just moved the mask to the end; the top view must go back above it or it would
    // be covered.
    if (UIView* topView = top->View()) topView->Owner()->SetAsLastSibling();
  }
  UIView* view = placed->GetComponent<UIView>();
  // A tree without a view could never be closed: it goes again rather than covering the screen.
  if (!view) Engine::Scene::Destroy(placed);
  return view;
}

// Finds the slot just beneath the lowest view opened after this model in the same container. With
// three children and later views at 1 and 2, the index goes from 3 to 1 and stays there, so the
// new view is inserted at 1. Later models without a view, or in another layer, do not count; if
// none counts, the result is the end.
size_t UISystem::IndexBelowLaterViews(const UIModel* model, const Engine::Widget* container) const {
  auto it = std::find_if(_models.begin(), _models.end(), [&](const auto& m) { return m.get() == model; });
  size_t index = container->ChildCount();
  if (it == _models.end()) return index;
  for (++it; it != _models.end(); ++it) {
    UIView* later = (*it)->View();
    if (later && later->Owner()->Parent() == container)
      index = std::min(index, later->Owner()->SiblingIndex());
  }
  return index;
}

// Fits the one shared mask to the given screen. It ends up last in its layer, so callers must
// afterwards put that screen's view above it.
void UISystem::ResetMask(UIModel* model) {
  if (!model || !_uiRoot || !_uiRoot->Mask) return;
  Engine::Widget* mask = _uiRoot->Mask;
  // Base screens have nothing to shade or block beneath them, so the mask is switched off.
  if (model->LayerType() == UILayerType::kBaseLayer) {
    mask->SetActive(false);
    return;
  }
  mask->SetAsLastSibling();
  const bool passThrough = HasFlag(model->Flags, UIFlags::kPassThrough);
  // Hidden only for kPassThrough without kMask. With both flags it is visible but tagged as
  // passing input through; with neither it is shown and blocks.
  mask->SetActive(HasFlag(model->Flags, UIFlags::kMask) || !passThrough);
  mask->Tag = passThrough ? kMaskPassThroughTag : kMaskNoPassTag;
}

void UISystem::Close(UIModel* model, GeneralCloseEvent e) {
  if (!model) return;
  auto it = std::find_if(_models.begin(), _models.end(), [&](const auto& m) { return m.get() == model; });
  // A screen closed before: its close handling must not run twice.
  if (it == _models.end() && model->State == UIState::kDestory) return;
  // Keep it alive through its own close handling, even when it asked for the close itself.
  std::shared_ptr<UIModel> keep = it != _models.end() ? *it : model->weak_from_this().lock();
  // The model's close handling runs while its view still exists; the view is destroyed and
  // forgotten afterwards.
  Notify<GeneralCloseEvent>(model, e);
  if (UIView* view = model->View()) {
    Engine::Scene::Destroy(view->Owner());
    model->ForgetView();
  }
  // Searched again because the close handling may have changed the list and made the earlier
  // iterator invalid.
  it = std::find_if(_models.begin(), _models.end(), [&](const auto& m) { return m.get() == model; });
  if (it != _models.end()) _models.erase(it);
  if (_models.empty()) return;
  UIModel* top = _models.back().get();
  // The screen now on top gets the mask set by its own flags, and its view is then raised above
  // it.
  ResetMask(top);
  if (UIView* view = top->View()) view->Owner()->SetAsLastSibling();
}

void UISystem::BackToBaseLayer() {
  // Copy first: closing edits the list.
  std::vector<std::shared_ptr<UIModel>> models = _models;
  // Closes from the top down. A screen already closed by another one's handling is still in the
  // copy, but Close returns early for it once its State is kDestory.
  for (auto it = models.rbegin(); it != models.rend(); ++it)
    if ((*it)->LayerType() != UILayerType::kBaseLayer) Close(it->get(), GeneralCloseEvent{});
}

std::vector<std::string> UISystem::ScreenNames() const {
  std::vector<std::string> names;
  for (const auto& m : _models) names.push_back(m->ModelName());
  return names;
}

}  // namespace Velmora::Core::UI
