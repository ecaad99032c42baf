/*
 * Carries out web and file requests through libcurl, either a step at a time from the frame loop
 * or in one blocking call. Send registers a transfer on the shared multi handle and returns its
 * request at once; Poll moves the bytes, passes completed transfers to Complete and runs the
 * queued finishing actions. Answers wanted as pictures go through a worker first, which leaves its
 * result under a lock for Poll to collect. Both routes share their setup, size limit and error
 * texts.
 */
#include "engine/net/HttpClient.h"

#include <curl/curl.h>

#include <mutex>

#include "assets/WorkerPool.h"
#include "engine/core/EngineConfig.h"
#include "log/Log.h"

namespace Engine {

namespace {

// The constructor and GetBlocking both come here before making a handle, so either may run first;
// concurrent first calls wait for the one doing the setup.
void GlobalInitOnce() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct Sink {
  std::vector<uint8_t>* body;
  size_t max;
  bool overflow = false;
};

// Takes a chunk whole or not at all. With max 10 and 8 bytes held, 2 more are stored, while 3 more
// set overflow and leave the body at 8.
size_t WriteBody(char* data, size_t size, size_t count, void* user) {
  auto* sink = static_cast<Sink*>(user);
  const size_t bytes = size * count;
  if (sink->body->size() + bytes > sink->max) {
    sink->overflow = true;
    return 0;  // makes libcurl stop with CURLE_WRITE_ERROR
  }
  sink->body->insert(sink->body->end(), data, data + bytes);
  return bytes;
}

void Configure(CURL* easy, const std::string& url, const HttpOptions& options, Sink* sink,
               char* errorBuffer) {
  curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
  curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, options.Protocols.c_str());
  // A redirect may change host, never scheme family: no redirect ever reaches a local file.
  curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(easy, CURLOPT_MAXREDIRS, 5L);
  curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT, options.ConnectTimeoutSeconds);
  curl_easy_setopt(easy, CURLOPT_TIMEOUT, options.TimeoutSeconds);
  curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &WriteBody);
  curl_easy_setopt(easy, CURLOPT_WRITEDATA, sink);
  curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, errorBuffer);
  curl_easy_setopt(easy, CURLOPT_USERAGENT, EngineConfig::Current().ProductId.c_str());
  if (options.Method == "POST") {
    curl_easy_setopt(easy, CURLOPT_POST, 1L);
    // The size must be set before the copy: libcurl then takes exactly that many bytes, embedded
    // NULs included, and no longer depends on options.PostBody.
    curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE, static_cast<long>(options.PostBody.size()));
    curl_easy_setopt(easy, CURLOPT_COPYPOSTFIELDS, options.PostBody.c_str());
  }
}

// Why a finished transfer failed, or "" when it worked.
std::string Failure(int result, long status, const Sink& sink, const char* errorBuffer) {
  // Checked first, since libcurl reports a refused chunk only as a general write error.
  if (sink.overflow) return "the answer is larger than " + std::to_string(sink.max) + " bytes";
  if (result != CURLE_OK)
    return std::string(curl_easy_strerror(static_cast<CURLcode>(result))) +
           (errorBuffer && *errorBuffer ? std::string(" (") + errorBuffer + ")" : "");
  // A file transfer has no HTTP status and leaves 0 here, so it passes.
  if (status >= 400) return "HTTP " + std::to_string(status);
  return {};
}

// libcurl does not copy a header list, so the list must last until the handle is cleaned up.
struct CurlSlist {
  curl_slist* list = nullptr;
  ~CurlSlist() { curl_slist_free_all(list); }
};

}  // namespace

// Lives on the heap, so the addresses of sink and errorBuffer given to libcurl hold while
// ownership moves from Send into _transfers and out again in Poll.
struct HttpClient::Transfer {
  std::shared_ptr<HttpRequest> request;
  HttpOptions options;
  CURL* easy = nullptr;
  Sink sink{nullptr, 0};
  CurlSlist headers;
  char errorBuffer[CURL_ERROR_SIZE] = {};
  uint64_t stamp = 0;
};

// Each decode job holds its own reference to this, so the mutex and the list exist for as long as
// a job may touch them.
struct HttpClient::DecodeState {
  std::mutex mutex;
  std::vector<std::function<void()>> done;
};

HttpClient::HttpClient() : _decodeState(std::make_shared<DecodeState>()) {
  GlobalInitOnce();
  _multi = curl_multi_init();
  _pool = std::make_unique<WorkerPool>(1, [] { Image::ReleaseThreadState(); });
}

HttpClient::~HttpClient() {
  _pool.reset();
  for (auto& [easy, transfer] : _transfers) {
    curl_multi_remove_handle(static_cast<CURLM*>(_multi), transfer->easy);
    curl_easy_cleanup(transfer->easy);
  }
  _transfers.clear();
  curl_multi_cleanup(static_cast<CURLM*>(_multi));
}

std::shared_ptr<HttpRequest> HttpClient::Send(const std::string& url, const HttpOptions& options) {
  EnsureHooked();
  auto request = std::make_shared<HttpRequest>(url);
  auto transfer = std::make_unique<Transfer>();
  transfer->request = request;
  transfer->options = options;
  transfer->stamp = _pollCount;
  transfer->easy = curl_easy_init();
  transfer->sink = Sink{&request->_body, options.MaxBodyBytes};
  if (!transfer->easy) {
    // Even this failure waits for Poll, so the caller has the request in hand before it finishes.
    _finished.emplace_back(_pollCount, [request] { request->Finish("cannot start a transfer"); });
    return request;
  }
  Configure(transfer->easy, url, options, &transfer->sink, transfer->errorBuffer);
  if (!options.ContentType.empty()) {
    transfer->headers.list = curl_slist_append(nullptr, ("Content-Type: " + options.ContentType).c_str());
    curl_easy_setopt(transfer->easy, CURLOPT_HTTPHEADER, transfer->headers.list);
  }
  curl_multi_add_handle(static_cast<CURLM*>(_multi), transfer->easy);
  _transfers.emplace(transfer->easy, std::move(transfer));
  return request;
}

void HttpClient::Complete(Transfer& transfer, int result) {
  std::shared_ptr<HttpRequest> request = transfer.request;
  long status = 0;
  curl_easy_getinfo(transfer.easy, CURLINFO_RESPONSE_CODE, &status);
  request->_responseCode = status;
  request->_transferResult = result;
  std::string error = Failure(result, status, transfer.sink, transfer.errorBuffer);
  if (!error.empty()) error = request->Url() + ": " + error;
  const uint64_t stamp = transfer.stamp;
  if (!error.empty() || !transfer.options.DecodeImage) {
    _finished.emplace_back(stamp, [request, error] { request->Finish(error); });
    return;
  }
  ++_decoding;
  // The job shares ownership of the request, so the body stays alive while it is decoded, and with
  // the transfer over nothing writes to it any more. The client's own members are changed only in
  // the queued action, which Poll runs.
  _pool->Post([request, stamp, state = _decodeState, maxPixels = transfer.options.MaxImagePixels, this] {
    std::string reason;
    auto picture = Image::Decode(request->_body, &reason, maxPixels);
    std::lock_guard lock(state->mutex);
    state->done.push_back([this, request, picture, reason, stamp] {
      --_decoding;
      request->_picture = picture;
      const std::string error = picture ? std::string() : request->Url() + ": " + reason;
      _finished.emplace_back(stamp, [request, error] { request->Finish(error); });
    });
  });
}

void HttpClient::Poll() {
  ++_pollCount;
  CURLM* multi = static_cast<CURLM*>(_multi);
  int running = 0;
  if (!_transfers.empty()) curl_multi_perform(multi, &running);
  int queued = 0;
  while (CURLMsg* message = curl_multi_info_read(multi, &queued)) {
    if (message->msg != CURLMSG_DONE) continue;
    CURL* easy = message->easy_handle;
    // Copied now, because the message is no longer valid once the handle is removed.
    const int result = message->data.result;
    auto it = _transfers.find(easy);
    if (it == _transfers.end()) continue;
    std::unique_ptr<Transfer> transfer = std::move(it->second);
    _transfers.erase(it);
    curl_multi_remove_handle(multi, easy);
    // Complete still reads the status from the handle, so the cleanup comes after it.
    Complete(*transfer, result);
    curl_easy_cleanup(easy);
  }
  std::vector<std::function<void()>> decoded;
  {
    std::lock_guard lock(_decodeState->mutex);
    decoded.swap(_decodeState->done);
  }
  // Run outside the lock; they only queue a finishing action, which the loop below can run in this
  // same poll.
  for (auto& action : decoded) action();
  // Finish only what was asked for before this poll, so an answer always arrives in a later frame.
  std::vector<std::pair<uint64_t, std::function<void()>>> due;
  // Swapped out first because a finishing action may call Send, which can append to _finished. A
  // request sent at count 7 is stamped 7; the next Poll raises the count to 8, so its action may
  // run then.
  due.swap(_finished);
  for (auto& [stamp, action] : due) {
    if (stamp >= _pollCount)
      _finished.emplace_back(stamp, std::move(action));
    else
      action();
  }
}

HttpResult HttpClient::GetBlocking(const std::string& url, const HttpOptions& options) {
  GlobalInitOnce();
  HttpResult out;
  CURL* easy = curl_easy_init();
  if (!easy) {
    out.Error = "cannot start a transfer";
    return out;
  }
  std::vector<uint8_t> body;
  Sink sink{&body, options.MaxBodyBytes};
  char errorBuffer[CURL_ERROR_SIZE] = {};
  Configure(easy, url, options, &sink, errorBuffer);
  CurlSlist headers;
  if (!options.ContentType.empty()) {
    headers.list = curl_slist_append(nullptr, ("Content-Type: " + options.ContentType).c_str());
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers.list);
  }
  const CURLcode result = curl_easy_perform(easy);
  curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &out.ResponseCode);
  curl_easy_cleanup(easy);
  // The body is handed over on failure too, so a 404 gives Ok false along with whatever the server
  // sent.
  out.Body.assign(body.begin(), body.end());
  out.Error = Failure(result, out.ResponseCode, sink, errorBuffer);
  out.Ok = out.Error.empty();
  return out;
}

HttpResult HttpClient::PostBlocking(const std::string& url, const std::string& body,
                                    const std::string& contentType, HttpOptions options) {
  options.Method = "POST";
  options.PostBody = body;
  options.ContentType = contentType;
  return GetBlocking(url, options);
}

}  // namespace Engine
