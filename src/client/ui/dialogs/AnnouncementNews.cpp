#include "client/ui/dialogs/AnnouncementNews.h"

#include <algorithm>

#include "client/framework/GameContext.h"
#include "client/ui/dialogs/UIAnnouncementModel.h"
#include "client/ui/dialogs/UIAnnouncementView.h"
#include "client/ui/framework/UISystem.h"
#include "client/ui/screens/login/UILoginModel.h"
#include "engine/assets/AssetCatalogue.h"
#include "engine/net/HttpClient.h"
#include "engine/platform/Digest.h"
#include "engine/platform/Preferences.h"
#include "engine/platform/WebView.h"

namespace Brisko {

namespace {

// The page's words as a reader sees them, without the white space around them.
std::string Words(const std::string& html) {
  std::string text = Engine::WebView::HtmlToText(html);
  const auto blank = [](unsigned char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t'; };
  while (!text.empty() && blank(static_cast<unsigned char>(text.back()))) text.pop_back();
  const auto first = std::find_if_not(text.begin(), text.end(),
                                      [&](char c) { return blank(static_cast<unsigned char>(c)); });
  return std::string(first, text.end());
}

}  // namespace

std::filesystem::path AnnouncementNews::PackagedLog() {
  return Engine::AssetCatalogue::Shared().Root() / "web" / "brisko" / "UpdateLog.html";
}

int32_t AnnouncementNews::Fingerprint(const std::string& text) {
  const Engine::Digest::Md5Bytes md5 = Engine::Digest::Md5(text.data(), text.size());
  const uint32_t bits = (static_cast<uint32_t>(md5[0]) << 24 | static_cast<uint32_t>(md5[1]) << 16 |
                         static_cast<uint32_t>(md5[2]) << 8 | md5[3]) &
                        0x7FFFFFFFu;
  // 0 is what the preferences answer when nothing was ever seen.
  return bits == 0 ? 1 : static_cast<int32_t>(bits);
}

bool AnnouncementNews::IsNew(const std::string& html) {
  const std::string words = Words(html);
  return !words.empty() && Fingerprint(words) != Engine::Preferences::Shared().GetInt(kSeenKey, 0);
}

void AnnouncementNews::MarkSeen(const std::string& html) {
  const std::string words = Words(html);
  if (words.empty()) return;
  Engine::Preferences::Shared().SetInt(kSeenKey, Fingerprint(words));
}

Engine::Routine AnnouncementNews::ShowIfNew(std::shared_ptr<bool> done) {
  // However the check ends, it is over (and the notice, if any, is open) when this goes.
  struct Over {
    std::shared_ptr<bool> flag;
    ~Over() { *flag = true; }
  } over{std::move(done)};
  const std::filesystem::path file = PackagedLog();
  std::shared_ptr<Engine::HttpRequest> request = Engine::HttpClient::Shared().GetFile(file);
  co_await *request;
  if (!request->Succeeded()) {
    Velmora::Core::GameContext::LogWarningFormat("[UI] no update log to announce ({0}): {1}", file.string(),
                                                 request->Error());
    co_return;
  }
  const std::string html = request->Text();
  if (!IsNew(html)) co_return;
  // Once logged in, the login screen is gone and so is the moment for the notice.
  auto* ui = Velmora::Core::UI::UISystem::Instance();
  if (!ui || !ui->GetTop<UILoginModel>()) co_return;
  std::weak_ptr<Velmora::Core::UI::UIModel> shown = ui->Show<UIAnnouncementModel>()->weak_from_this();
  MarkSeen(html);
  // Its page goes in once its view is up (the layout loads in later frames). The wait is a local:
  // g++ 12 destroys a temporary awaited with a capture twice.
  Engine::WaitUntil viewUp{[shown] {
    auto model = shown.lock();
    return !model || model->GetView<UIAnnouncementView>() != nullptr;
  }};
  co_await viewUp;
  if (auto model = std::static_pointer_cast<UIAnnouncementModel>(shown.lock()))
    model->ShowNews(Engine::HttpClient::FileUrl(file), html);
}

}  // namespace Brisko
