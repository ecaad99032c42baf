#pragma once

// The stand-in for an embedded web view: it fetches a page over HTTP(S), turns its HTML into plain
// text and shows that text in a label inside a scroll area. Placed by a layout on the scroll area:
//   {"type": "WebView", "label": "Content/Text", "startPage": "", "lineHeight": 1.45}
// Pages are cached by address until ClearCache.

#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "engine/scene/Component.h"

namespace Engine {

class HttpRequest;

class WebView final : public ClonableComponent<WebView> {
 public:
  static constexpr const char* kFailedText = "网页加载失败，请检查网络后重试。";

  WebView() = default;
  // A copy has its settings, not its pages or its transfer.
  WebView(const WebView& other)
      : ClonableComponent<WebView>(other),
        LabelPath(other.LabelPath),
        StartPage(other.StartPage),
        LineHeight(other.LineHeight) {}

  std::string TypeName() const override { return "WebView"; }
  void Configure(const nlohmann::json& entry, LayoutReader& reader) override;
  void Start() override;
  void Update() override;

  // Shows the page at url: from the cache, else fetched (the text appears when it arrives).
  void LoadUrl(const std::string& url);
  void ClearCache() { _cache.clear(); }
  // Shows a page the caller already holds (a packaged one) as if it had been fetched from url.
  void ShowPage(const std::string& url, const std::string& html);
  // The address last asked for, and whether its page is still on its way.
  const std::string& Url() const { return _url; }
  bool Loading() const { return _request != nullptr; }
  // Pages fetched over the network so far (not counting cache hits).
  int Fetches() const { return _fetches; }
  // The text shown now.
  std::string ShownText() const;

  // Plain text of an HTML page: no head, scripts or styles; block elements on lines of their own;
  // entities decoded; white space collapsed as a browser would.
  static std::string HtmlToText(std::string_view html);

  std::string LabelPath = "Content/Text";
  std::string StartPage;
  float LineHeight = 1.45f;

 private:
  void Show(const std::string& text);

  std::map<std::string, std::string> _cache;
  std::shared_ptr<HttpRequest> _request;
  std::string _url;
  int _fetches = 0;
};

}  // namespace Engine
