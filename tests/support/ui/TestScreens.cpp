/*
 * Builds the JSON layouts, views and models that UI tests run against. A layout names its view by
 * component type, the view binds widgets by name and wires its buttons, and the model receives the
 * clicks and records them for the test to check. Registered type names, layout component types and
 * bound widget names must therefore agree.
 */
#include "support/ui/TestScreens.h"

#include "client/ui/framework/UISystem.h"
#include "client/ui/framework/UIViewRegistry.h"
#include "support/ui/MemoryLayouts.h"

namespace BriskoTestSupport {

using nlohmann::json;
using namespace Velmora::Core::UI;

void RegisterTestScreens() {
  UIViewRegistry::RegisterAll();
  // The string is what a layout's component type refers to, as DialogLayout does for UITestView.
  UIViewRegistry::Add<UITestView>("UITestView");
  UIViewRegistry::Add<UIDemoView>("UIDemoView");
}

json DialogLayout(const std::string& rootName, const std::string& closeName) {
  auto button = [](const std::string& name, json pos, json size) {
    return json{
        {"name", name},
        {"pos", pos},
        {"size", size},
        {"components", json::array({{{"type", "Image"}, {"color", "#3070C0"}}, {{"type", "Button"}}})}};
  };
  // The order of the children matters: AddTestLayouts reaches BtnOK by its index.
  return json{
      {"name", rootName},
      {"stretch", true},
      {"components", json::array({{{"type", "UITestView"}}})},
      {"children",
       json::array({{{"name", "Panel"},
                     {"size", {700, 500}},
                     {"components", json::array({{{"type", "Image"}, {"color", "#F0F0F0"}}})}},
                    {{"name", "Title"},
                     {"pos", {0, -150}},
                     {"size", {600, 80}},
                     {"components", json::array({{{"type", "Text"}, {"text", "提示"}}})}},
                    button("BtnOK", {0, 100}, {240, 100}),
                    {{"name", "NameInput"},
                     {"pos", {0, -40}},
                     {"size", {400, 80}},
                     {"components", json::array({{{"type", "Image"}, {"color", "#FFFFFF"}},
                                                 {{"type", "InputField"}, {"characterLimit", 4}}})},
                     {"children", json::array({{{"name", "Text"},
                                                {"stretch", true},
                                                {"components", json::array({{{"type", "Text"}}})}}})}},
                    button(closeName, {300, -200}, {80, 80})})}};
}

void AddTestLayouts(MemoryLayouts& layouts) {
  const std::string root = UISystem::RootPath + "/Test/";
  json base = DialogLayout("Base");
  // Panel is child 0 and Title child 1, which makes BtnOK child 2.
  base["children"][2]["pos"] = {0, 700};  // BtnOK away from the dialogs' buttons
  base["components"].push_back({{"type", "Image"}, {"color", "#204020"}});
  layouts.Add(root + "Base", base);
  layouts.Add(root + "Dialog", DialogLayout("Dialog"));
  // The other close button name takes the first branch in UITestView::BindFields.
  layouts.Add(root + "Other", DialogLayout("Other", "CloseBtn"));
  // The root has no components at all, so this layout loads but brings no view.
  layouts.Add(root + "NoView", json{{"name", "NoView"}, {"stretch", true}});
}

void UITestView::BindFields(ViewBinder& b) {
  b.Bind("BtnOK", BtnOK);
  // One view class serves both layouts: the close button is bound under whichever name the layout
  // uses, with BtnClose as the fallback.
  if (Owner() && Owner()->Find("CloseBtn"))
    b.Bind("CloseBtn", BtnClose);
  else
    b.Bind("BtnClose", BtnClose);
  b.Bind("Title", Title);
}

void UITestView::OnStart() {
  // The count is static and so shared by every view of this type; a test that changes it must set
  // it back. Zero leaves BtnOK without a handler.
  for (int i = 0; i < WireOkTimes; ++i) AddBtnEvent(BtnOK);
  AddBtnEvent(BtnClose);
}

void UITestDialogModel::OnBtnClick(Engine::UI::Button* button) {
  // The click is noted before the base class handles it, so it is on record whatever that handling
  // does. A button without an owner is noted as "?".
  Clicks.push_back(button && button->Owner() ? button->Owner()->Name() : "?");
  UIModel::OnBtnClick(button);
}

UITestParamsModel::UITestParamsModel() {
  // Ties the TestParams record to OnShowParams, so showing the screen with such a record delivers
  // its title there.
  RegisterShow<TestParams>(
      Velmora::Core::Event::EventHandler<TestParams>::Bind(this, &UITestParamsModel::OnShowParams));
}

void UITestParamsModel::OnShowParams(const TestParams& p) {
  Titles.push_back(p.Title);
  // The title is recorded above even when there is no view; the text widget changes only if the
  // view exists and bound it.
  if (auto* view = GetView<UITestView>(); view && view->Title) view->Title->Value = p.Title;
}

void UIDemoView::BindFields(ViewBinder& b) {
  b.Bind("Title", Title);
  // A path rather than a bare name: Icon is looked up below Card.
  b.Bind("Card/Icon", Icon);
  b.Bind("BtnStart", BtnStart);
  b.Bind("BtnClose", BtnClose);
  b.Bind("NameInput", NameInput);
}

void UIDemoView::OnStart() {
  AddBtnEvent(BtnStart);
  AddBtnEvent(BtnClose);
}

void UIDemoModel::OnBtnClick(Engine::UI::Button* button) {
  // BtnStart is counted and goes no further; other buttons, BtnClose among them, are left to the
  // base class.
  if (button && button->Owner() && button->Owner()->Name() == "BtnStart") {
    ++Starts;
    return;
  }
  UIModel::OnBtnClick(button);
}

}  // namespace BriskoTestSupport
