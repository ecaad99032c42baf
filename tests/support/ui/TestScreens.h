#pragma once

// Screens used only by tests, and the demo screen whose layout ships in assets/.

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "client/ui/framework/UIModel.h"
#include "client/ui/framework/UIView.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"

namespace BriskoTestSupport {

class MemoryLayouts;

// Registers the engine components, the game's views and the views below; idempotent.
void RegisterTestScreens();
// Adds the layouts "Assets/GameRes/Prefabs/UI/Test/{Base,Dialog,NoView}" to a memory source.
void AddTestLayouts(MemoryLayouts& layouts);
// A screen layout: full-screen root with a view, a panel, "BtnOK" and a close button.
nlohmann::json DialogLayout(const std::string& rootName, const std::string& closeName = "BtnClose");

// Wires BtnOK WireOkTimes times and the close button once.
class UITestView final : public Engine::ClonableComponent<UITestView, Velmora::Core::UI::UIView> {
 public:
  std::string TypeName() const override { return "UITestView"; }
  void BindFields(Velmora::Core::UI::ViewBinder& b) override;
  void OnStart() override;

  static inline int WireOkTimes = 1;
  Engine::UI::Button* BtnOK = nullptr;
  Engine::UI::Button* BtnClose = nullptr;
  Engine::UI::Text* Title = nullptr;
};

// Counts what happened to it; used for every dialog-like test screen.
class UITestDialogModel : public Velmora::Core::UI::UIModel {
 public:
  std::string PrefabPath() const override { return "Test/Dialog"; }
  void OnShow(const Velmora::Core::UI::GeneralShowEvent&) override { ++Shows; }
  void OnClose(const Velmora::Core::UI::GeneralCloseEvent&) override {
    ++Closes;
    CloseOrder.push_back(ModelName());
  }
  static inline std::vector<std::string> CloseOrder;
  void OnBtnClick(Engine::UI::Button* button) override;

  int Shows = 0;
  int Closes = 0;
  std::vector<std::string> Clicks;
};

// A derived type: GetTop<UITestDialogModel> must not find it.
class UITestDerivedDialogModel final : public UITestDialogModel {};

class UITestOtherDialogModel final : public UITestDialogModel {
 public:
  std::string PrefabPath() const override { return "Test/Other"; }
};

class UITestBaseModel final : public UITestDialogModel {
 public:
  UITestBaseModel() { Flags = Velmora::Core::UI::UIFlags::kNone; }
  std::string PrefabPath() const override { return "Test/Base"; }
  Velmora::Core::UI::UILayerType LayerType() const override {
    return Velmora::Core::UI::UILayerType::kBaseLayer;
  }
};

// A show record with parameters and a screen that takes it.
struct TestParams : Velmora::Core::Event::IShowEvent {
  std::string Title;
};
class UITestParamsModel final : public Velmora::Core::UI::UIModel {
 public:
  UITestParamsModel();
  std::string PrefabPath() const override { return "Test/Dialog"; }
  void OnShowParams(const TestParams& p);
  std::vector<std::string> Titles;
};

class UITestNoViewModel final : public Velmora::Core::UI::UIModel {
 public:
  std::string PrefabPath() const override { return "Test/NoView"; }
};

// The demo screen: a Chinese title, a picture, a start button, a name field.
class UIDemoView final : public Engine::ClonableComponent<UIDemoView, Velmora::Core::UI::UIView> {
 public:
  std::string TypeName() const override { return "UIDemoView"; }
  void BindFields(Velmora::Core::UI::ViewBinder& b) override;
  void OnStart() override;

  Engine::UI::Text* Title = nullptr;
  Engine::UI::Image* Icon = nullptr;
  Engine::UI::Button* BtnStart = nullptr;
  Engine::UI::Button* BtnClose = nullptr;
  Engine::UI::InputField* NameInput = nullptr;
};

class UIDemoModel final : public Velmora::Core::UI::UIModel {
 public:
  std::string PrefabPath() const override { return "Demo/Demo"; }
  void OnBtnClick(Engine::UI::Button* button) override;
  int Starts = 0;
};

}  // namespace BriskoTestSupport
