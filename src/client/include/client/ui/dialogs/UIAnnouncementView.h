#pragma once

#include "client/ui/framework/UIView.h"
#include "engine/platform/WebView.h"
#include "engine/ui/Button.h"

namespace Brisko {

// The update notice's widgets: close, the two tabs and the scroll area carrying the web view.
class UIAnnouncementView final
    : public Engine::ClonableComponent<UIAnnouncementView, Velmora::Core::UI::UIView> {
 public:
  std::string TypeName() const override { return "UIAnnouncementView"; }
  void BindFields(Velmora::Core::UI::ViewBinder& binder) override;
  void OnStart() override;

  Engine::UI::Button* BtnClose = nullptr;
  Engine::UI::Button* BtnUpdate = nullptr;
  Engine::UI::Button* BtnPrivacy = nullptr;
  Engine::Widget* ScrollView = nullptr;
};

}  // namespace Brisko
