#pragma once

#include <string>

#include "client/ui/framework/UIModel.h"
#include "engine/platform/WebView.h"
#include "engine/scene/Geometry.h"
#include "engine/scene/WidgetHandle.h"

namespace Brisko {

// The update notice over the login screen: a web view with two tabs, the update log and the privacy
// policy, from the game's web host. The grey tab is the one shown; opening it loads no page. On
// news it is shown with that page at once (ShowNews), so it never opens on an empty body.
class UIAnnouncementModel final : public Velmora::Core::UI::UIModel {
 public:
  static constexpr Engine::Color kShownTab{200, 200, 200, 255};
  static constexpr Engine::Color kOtherTab{255, 255, 255, 255};

  std::string PrefabPath() const override { return "Announcement/Announcement"; }
  void OnShow(const Velmora::Core::UI::GeneralShowEvent& e) override;
  // Shows the page html (from url) under the update-log tab, its tab grey; for a view that is up.
  void ShowNews(const std::string& url, const std::string& html);
  void OnBtnClick(Engine::UI::Button* button) override;
  // Logs the address, clears the web view's cache and loads the page.
  void OpenWebView(const std::string& url);

  // The embedded web view of the screen (empty before the view is shown).
  Engine::ComponentRef<Engine::WebView> webView;

 private:
  void Tint(Engine::UI::Button* shown, Engine::UI::Button* other);
};

}  // namespace Brisko
