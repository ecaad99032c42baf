#include <filesystem>
#include <utility>

#include "assets/WorkerPool.h"
#include "engine/net/HttpClient.h"

// Stands in for the browser's HTTP backend until it is built: every request fails, in a later frame as
// a real one would, and says why.
namespace Engine {

namespace {
constexpr const char* kUnavailable = "HTTP is not available in the browser yet";
}

struct HttpClient::Transfer {};
struct HttpClient::DecodeState {};

HttpClient::HttpClient() {
  _multi = nullptr;  // no transfer engine behind it
}

HttpClient::~HttpClient() = default;

HttpClient& Application::Http() {
  return Service<HttpClient>();
}

HttpClient& HttpClient::Shared() {
  return Application::CurrentOrDetached().Http();
}

void HttpClient::EnsureHooked() {
  Application* app = Application::Current();
  if (!app || (app == _hookedApp && _hook.Attached())) return;
  _hookedApp = app;
  _hook =
      app->AddHook<PlayerLoopSteps::UpdateAsyncOperations>(Delegate<void()>::Bind(this, &HttpClient::Poll));
}

std::shared_ptr<HttpRequest> HttpClient::Send(const std::string& url, const HttpOptions& /*options*/) {
  EnsureHooked();
  auto request = std::make_shared<HttpRequest>(url);
  _finished.emplace_back(_pollCount, [request] { request->Finish(request->Url() + ": " + kUnavailable); });
  return request;
}

std::shared_ptr<HttpRequest> HttpClient::GetImage(const std::string& url) {
  return Send(url);
}

std::shared_ptr<HttpRequest> HttpClient::GetFile(const std::filesystem::path& file) {
  return Send(FileUrl(file));
}

void HttpClient::Complete(Transfer& /*transfer*/, int /*result*/) {}

void HttpClient::Poll() {
  ++_pollCount;
  std::vector<std::pair<uint64_t, std::function<void()>>> due;
  due.swap(_finished);
  for (auto& [stamp, action] : due) {
    if (stamp >= _pollCount)
      _finished.emplace_back(stamp, std::move(action));
    else
      action();
  }
}

HttpResult HttpClient::GetBlocking(const std::string& /*url*/, const HttpOptions& /*options*/) {
  HttpResult out;
  out.Error = kUnavailable;
  return out;
}

HttpResult HttpClient::PostBlocking(const std::string& url, const std::string& /*body*/,
                                    const std::string& /*contentType*/, HttpOptions options) {
  return GetBlocking(url, options);
}

std::string HttpClient::FileUrl(const std::filesystem::path& file) {
  std::error_code ec;
  return "file://" + std::filesystem::absolute(file, ec).generic_string();
}

}  // namespace Engine
