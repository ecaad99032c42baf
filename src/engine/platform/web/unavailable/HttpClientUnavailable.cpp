/*
 * Does all the work of a request inside Send, file reading and image decoding included, and puts
 * off only its completion. Completions wait in _finished, stamped with the poll count, until Poll
 * runs them from the application's loop. The blocking calls do not use the queue and return an
 * error at once.
 */
#include <filesystem>
#include <fstream>
#include <iterator>
#include <utility>

#include "assets/WorkerPool.h"
#include "engine/net/HttpClient.h"

// Stands in for the browser's HTTP backend until it is built: packaged files (file://) are read from the
// page's file system; every other request fails, in a later frame as a real one would, and says why.
namespace Engine {

namespace {
constexpr const char* kUnavailable = "HTTP is not available in the browser yet";
constexpr std::string_view kFileScheme = "file://";

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  // FilePath tests for this value before it decodes an escape.
  return -1;
}

// "file:///a%20b" -> "/a b"; false for a malformed escape.
bool FilePath(std::string_view url, std::string* path) {
  // The caller must already have checked that the address begins with the scheme.
  url.remove_prefix(kFileScheme.size());
  for (size_t i = 0; i < url.size(); ++i) {
    if (url[i] != '%') {
      path->push_back(url[i]);
      continue;
    }
    // Both digits must be there: an address ending in "%2" is refused. For "%20" the next line
    // computes 2 * 16 + 0 = 32, a space.
    if (i + 2 >= url.size() || HexValue(url[i + 1]) < 0 || HexValue(url[i + 2]) < 0) return false;
    path->push_back(static_cast<char>(HexValue(url[i + 1]) * 16 + HexValue(url[i + 2])));
    i += 2;
  }
  return true;
}
}  // namespace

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

// Called on every Send, so polling starts with the first request and is hooked again when the
// current application changes or the hook has come off. Without an application nothing is hooked;
// completions stay queued until a later Send finds one.
void HttpClient::EnsureHooked() {
  Application* app = Application::Current();
  if (!app || (app == _hookedApp && _hook.Attached())) return;
  _hookedApp = app;
  _hook =
      app->AddHook<PlayerLoopSteps::UpdateAsyncOperations>(Delegate<void()>::Bind(this, &HttpClient::Poll));
}

std::shared_ptr<HttpRequest> HttpClient::Send(const std::string& url, const HttpOptions& options) {
  EnsureHooked();
  auto request = std::make_shared<HttpRequest>(url);
  // Starts as the answer for everything that is not a file; the branches below replace it, and an
  // empty string means success.
  std::string error = kUnavailable;
  std::string path;
  const bool isFile = url.compare(0, kFileScheme.size(), kFileScheme) == 0;
  // Files are read only when the options name "file" among the protocols.
  if (isFile && options.Protocols.find("file") == std::string::npos) {
    error = "file:// is not allowed for this request";
  } else if (isFile && !FilePath(url, &path)) {
    error = "malformed file address";
  } else if (isFile) {
    std::ifstream in(path, std::ios::binary);
    request->_body.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    // The iterators read the buffer directly and do not set the stream's end or fail flags, so the
    // stream tests false here when the file could not be opened. An empty file is a success.
    error = in && !in.bad() ? "" : "cannot read the file";
    if (error.empty() && request->_body.size() > options.MaxBodyBytes) error = "the file is too large";
    if (error.empty() && options.DecodeImage) {
      std::string reason;
      request->_picture = Image::Decode(request->_body, &reason, options.MaxImagePixels);
      if (!request->_picture) error = reason;
    }
  }
  // The lambda shares ownership of the request, so it lives until Finish even when the caller lets
  // go of it.
  _finished.emplace_back(_pollCount, [request, error] {
    request->Finish(error.empty() ? std::string() : request->Url() + ": " + error);
  });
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
  // Counting first makes earlier stamps due: a request sent at count 5 completes when Poll raises
  // it to 6. One sent from inside an action is stamped 6 and waits for the next poll.
  ++_pollCount;
  std::vector<std::pair<uint64_t, std::function<void()>>> due;
  // Actions may call Send, which appends to _finished; swapping the list out keeps the loop below
  // from walking a vector that changes.
  due.swap(_finished);
  for (auto& [stamp, action] : due) {
    if (stamp >= _pollCount)
      _finished.emplace_back(stamp, std::move(action));
    else
      action();
  }
}

// Never in the frame loop, and never in the page: a page cannot wait.
HttpResult HttpClient::GetBlocking(const std::string& /*url*/, const HttpOptions& /*options*/) {
  HttpResult out;
  out.Error = kUnavailable;
  return out;
}

HttpResult HttpClient::PostBlocking(const std::string& url, const std::string& /*body*/,
                                    const std::string& /*contentType*/, HttpOptions options) {
  // The body is not sent; the outcome is the same error as for a blocking get.
  return GetBlocking(url, options);
}

std::string HttpClient::FileUrl(const std::filesystem::path& file) {
  std::error_code ec;
  const std::string path = std::filesystem::absolute(file, ec).generic_string();
  static const char kHex[] = "0123456789ABCDEF";
  std::string url(kFileScheme);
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
