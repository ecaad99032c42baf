/*
 * Shows the announcement dialog, whose two tabs load the update log or the privacy page into one
 * web view. OnShow looks the web view up, and the other methods use what it found, so ShowNews has
 * to come after it.
 */
#include "client/ui/dialogs/UIAnnouncementModel.h"

#include "client/common/Constant.h"
#include "client/framework/GameContext.h"
#include "client/ui/dialogs/UIAnnouncementView.h"
#include "engine/ui/Image.h"

namespace Brisko {

void UIAnnouncementView::BindFields(Velmora::Core::UI::ViewBinder& binder) {
  binder.Bind("BtnClose", BtnClose);
  binder.Bind("BtnUpdate", BtnUpdate);
  binder.Bind("BtnPrivacy", BtnPrivacy);
  binder.Bind("ScrollView", ScrollView);
}

void UIAnnouncementView::OnStart() {
  AddBtnEvent(BtnClose);
  AddBtnEvent(BtnUpdate);
  AddBtnEvent(BtnPrivacy);
}

void UIAnnouncementModel::OnShow(const Velmora::Core::UI::GeneralShowEvent&) {
  auto* view = GetView<UIAnnouncementView>();
  webView = view && view->ScrollView ? view->ScrollView->GetComponent<Engine::WebView>() : nullptr;
}

void UIAnnouncementModel::ShowNews(const std::string& url, const std::string& html) {
  auto* view = GetView<UIAnnouncementView>();
  // The news is the update log, so its tab is marked without a click.
  if (view) Tint(view->BtnUpdate, view->BtnPrivacy);
  if (Engine::WebView* web = webView.Get()) web->ShowPage(url, html);
}

void UIAnnouncementModel::OnBtnClick(Engine::UI::Button* button) {
  auto* view = GetView<UIAnnouncementView>();
  if (view && button && button == view->BtnUpdate) {
    Tint(view->BtnUpdate, view->BtnPrivacy);
    OpenWebView(Constant::UPDATE_LOG_URL());
  } else if (view && button && button == view->BtnPrivacy) {
    Tint(view->BtnPrivacy, view->BtnUpdate);
    OpenWebView(Constant::PRIVACY_URL());
  } else {
    // Buttons other than the two tabs, such as the close button, are left to the base class.
    UIModel::OnBtnClick(button);
  }
}

// Colours the first button's image as the open tab and the second's as the other; a missing button
// or image is skipped.
void UIAnnouncementModel::Tint(Engine::UI::Button* shown, Engine::UI::Button* other) {
  auto image = [](Engine::UI::Button* b) {
    return b && b->Owner() ? b->Owner()->GetComponent<Engine::UI::Image>() : nullptr;
  };
  if (auto* i = image(shown)) i->Tint = kShownTab;
  if (auto* i = image(other)) i->Tint = kOtherTab;
}

void UIAnnouncementModel::OpenWebView(const std::string& url) {
  VELMORA_LOG_FORMAT("[UI] open web view {0}", url);
  Engine::WebView* web = webView.Get();
  if (!web) {
    Velmora::Core::GameContext::LogWarning("[UI] the update notice has no web view");
    return;
  }
  // Emptied before loading, so that an old copy of the page is not shown from the cache.
  web->ClearCache();
  web->LoadUrl(url);
}

}  // namespace Brisko
