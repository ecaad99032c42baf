// What the desktop's HttpClient (libcurl) and the browser's (fetch) have alike: where the client lives,
// its hook into the frame loop, and the requests made of other requests.

#include "engine/net/HttpClient.h"

#include <filesystem>
#include <string>

#include "engine/core/Application.h"

namespace Engine {

HttpClient& Application::Http() {
  return Service<HttpClient>();
}

HttpClient& HttpClient::Shared() {
  return Application::CurrentOrDetached().Http();
}

// Send comes here each time, so Poll joins the frame loop at the first request made while an
// application exists. An attached hook on the same application is kept; a different application,
// or a hook that has come off, leads to a new one. With no application nothing is hooked, yet Send
// still queues its transfer.
void HttpClient::EnsureHooked() {
  Application* app = Application::Current();
  if (!app || (app == _hookedApp && _hook.Attached())) return;
  _hookedApp = app;
  _hook =
      app->AddHook<PlayerLoopSteps::UpdateAsyncOperations>(Delegate<void()>::Bind(this, &HttpClient::Poll));
}

std::shared_ptr<HttpRequest> HttpClient::GetImage(const std::string& url) {
  HttpOptions options;
  options.DecodeImage = true;
  return Send(url, options);
}

std::shared_ptr<HttpRequest> HttpClient::GetFile(const std::filesystem::path& file) {
  HttpOptions options;
  options.Protocols = "file";
  return Send(FileUrl(file), options);
}

std::string HttpClient::FileUrl(const std::filesystem::path& file) {
  std::error_code ec;
  const std::string path = std::filesystem::absolute(file, ec).generic_string();
  static const char kHex[] = "0123456789ABCDEF";
  std::string url = "file://";
  // Bytes are read as unsigned so that c >> 4 stays within 0 to 15. A space, 0x20, becomes %20,
  // and a UTF-8 é becomes its two bytes, %C3%A9.
  for (unsigned char c : path) {
    const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                       c == '/' || c == '-' || c == '_' || c == '.' || c == '~';
    if (plain) {
      url.push_back(static_cast<char>(c));
    } else {
      url.push_back('%');
      url.push_back(kHex[c >> 4]);
      url.push_back(kHex[c & 0x0F]);
    }
  }
  return url;
}

}  // namespace Engine
