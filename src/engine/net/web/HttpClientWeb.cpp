// HttpClient over the browser's fetch (emscripten_fetch, link with -sFETCH=1), for the browser build.
//
// Implements: GET and POST with a body and its type; the body limit; the schemes allowed per request;
// file:// read from the page's own file system (the packaged files); pictures decoded on the main thread
// in the poll (the browser build has no worker threads); answers complete in a later frame's poll, as on
// the desktop.
//
// What the browser decides and not we: redirects (followed, never to a local file), the connect timeout
// (only the whole request's), CORS (a picture from another host must allow this page). The blocking
// transfers do not exist here: a page's main thread may not wait for the network.

#include <emscripten/fetch.h>

#include <fstream>
#include <iterator>
#include <sstream>

#include "assets/WorkerPool.h"
#include "engine/core/EngineConfig.h"
#include "engine/net/HttpClient.h"
#include "log/Log.h"

namespace Engine {

namespace {

// libcurl's codes where the desktop reports one, so a caller reads TransferResult alike on both.
constexpr int kTransferFailed = 7;       // CURLE_COULDNT_CONNECT: the browser says no more than that
constexpr int kUnsupportedProtocol = 1;  // CURLE_UNSUPPORTED_PROTOCOL
constexpr int kTooLarge = 23;            // CURLE_WRITE_ERROR, as the desktop's body limit stops it
constexpr int kFileMissing = 37;         // CURLE_FILE_COULDNT_READ_FILE

std::string SchemeOf(const std::string& url) {
  const size_t colon = url.find("://");
  return colon == std::string::npos ? std::string() : url.substr(0, colon);
}

bool Allowed(const std::string& protocols, const std::string& scheme) {
  std::stringstream list(protocols);
  std::string item;
  while (std::getline(list, item, ','))
    if (!scheme.empty() && item == scheme) return true;
  return false;
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The path of a file:// address, percent-decoded; "" when malformed.
std::string FilePath(const std::string& url) {
  std::string encoded = url.substr(7);
  if (!encoded.empty() && encoded.front() != '/') encoded.erase(0, encoded.find('/'));  // file://host/path
  std::string path;
  for (size_t i = 0; i < encoded.size(); ++i) {
    if (encoded[i] != '%') {
      path.push_back(encoded[i]);
      continue;
    }
    if (i + 2 >= encoded.size() || HexValue(encoded[i + 1]) < 0 || HexValue(encoded[i + 2]) < 0) return {};
    path.push_back(static_cast<char>(HexValue(encoded[i + 1]) * 16 + HexValue(encoded[i + 2])));
    i += 2;
  }
  return path;
}

}  // namespace

// One request on its way. Fetches report from the browser's event loop, outside any frame; what they bring
// waits in _finished for the next poll.
struct HttpClient::Transfer {
  HttpClient* client = nullptr;
  std::shared_ptr<HttpRequest> request;
  HttpOptions options;
  emscripten_fetch_t* fetch = nullptr;
  std::vector<std::string> headerStrings;
  std::vector<const char*> headers;
  uint64_t stamp = 0;
  // What arrived, for Complete.
  long status = 0;
  std::vector<uint8_t> body;
  std::string failure;

  // The fetch's end, from the browser's event loop.
  static void Fetched(emscripten_fetch_t* fetch, bool ok);
};

void HttpClient::Transfer::Fetched(emscripten_fetch_t* fetch, bool ok) {
  auto* self = static_cast<Transfer*>(fetch->userData);
  if (!self) return;  // closed by the client's destructor
  HttpClient& client = *self->client;
  auto it = client._transfers.find(self);
  if (it == client._transfers.end()) return;
  std::unique_ptr<Transfer> owned = std::move(it->second);
  client._transfers.erase(it);
  // A status of 400 or more arrives as an error with its status; a network failure has none (0, or the
  // 65535 of an abort).
  const long status = fetch->status;
  const bool network = !ok && (status == 0 || status >= 0xFFFF);
  owned->status = network ? 0 : status;
  if (fetch->data && fetch->numBytes > 0)
    owned->body.assign(reinterpret_cast<const uint8_t*>(fetch->data),
                       reinterpret_cast<const uint8_t*>(fetch->data) + fetch->numBytes);
  if (network) owned->failure = "the browser could not fetch it";
  client.Complete(*owned, network ? kTransferFailed : 0);
  fetch->userData = nullptr;
  emscripten_fetch_close(fetch);
}

struct HttpClient::DecodeState {};

// The browser runs the transfers and the decoding happens in the poll: no libcurl handle, no decode worker.
HttpClient::HttpClient() {
  _multi = nullptr;
  _decodeState.reset();
  _pool.reset();
}

HttpClient::~HttpClient() {
  for (auto& [key, transfer] : _transfers) {
    // Closing a fetch in flight calls its error handler at once: it must find nobody there.
    transfer->fetch->userData = nullptr;
    emscripten_fetch_close(transfer->fetch);
  }
  _transfers.clear();
}

// Completes the request with what arrived: the body limit, then (for a picture) the decoding, in the next
// poll.
void HttpClient::Complete(Transfer& transfer, int result) {
  _finished.emplace_back(
      transfer.stamp, [request = transfer.request, options = transfer.options, status = transfer.status,
                       body = std::move(transfer.body), failure = transfer.failure, result]() mutable {
        request->_responseCode = status;
        request->_transferResult = result;
        std::string error = failure;
        if (error.empty() && body.size() > options.MaxBodyBytes) {
          request->_transferResult = kTooLarge;
          error = "the answer is larger than " + std::to_string(options.MaxBodyBytes) + " bytes";
          body.resize(options.MaxBodyBytes);
        }
        if (error.empty() && status >= 400) error = "HTTP " + std::to_string(status);
        request->_body = std::move(body);
        if (error.empty() && options.DecodeImage) {
          std::string reason;
          request->_picture = Image::Decode(request->_body, &reason, options.MaxImagePixels);
          if (!request->_picture) error = reason;
        }
        request->Finish(error.empty() ? std::string() : request->Url() + ": " + error);
      });
}

std::shared_ptr<HttpRequest> HttpClient::Send(const std::string& url, const HttpOptions& options) {
  EnsureHooked();
  auto request = std::make_shared<HttpRequest>(url);
  auto transfer = std::make_unique<Transfer>();
  transfer->client = this;
  transfer->request = request;
  transfer->options = options;
  transfer->stamp = _pollCount;
  const std::string scheme = SchemeOf(url);
  if (!Allowed(options.Protocols, scheme)) {
    transfer->failure = "the scheme is not allowed here";
    Complete(*transfer, kUnsupportedProtocol);
    return request;
  }
  // The packaged files are in the page's own file system: read at once, handed over in the next poll.
  if (scheme == "file") {
    std::ifstream in(FilePath(url), std::ios::binary);
    if (!in) transfer->failure = "no such file";
    if (in) transfer->body.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    Complete(*transfer, in ? 0 : kFileMissing);
    return request;
  }
  if (!options.ContentType.empty()) transfer->headerStrings = {"Content-Type", options.ContentType};
  for (const std::string& h : transfer->headerStrings) transfer->headers.push_back(h.c_str());
  transfer->headers.push_back(nullptr);

  emscripten_fetch_attr_t attr;
  emscripten_fetch_attr_init(&attr);
  const std::string method = options.Method == "POST" ? "POST" : "GET";
  method.copy(attr.requestMethod, sizeof(attr.requestMethod) - 1);
  // REPLACE: straight to the network; without it a fetch looks in IndexedDB for an earlier copy first.
  attr.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY | EMSCRIPTEN_FETCH_REPLACE;
  attr.timeoutMSecs = static_cast<unsigned long>(std::max<long>(0, options.TimeoutSeconds) * 1000);
  attr.requestHeaders = transfer->headers.data();
  if (method == "POST") {
    // Not copied by the fetch: the transfer's own copy lives as long as it does.
    attr.requestData = transfer->options.PostBody.data();
    attr.requestDataSize = transfer->options.PostBody.size();
  }
  attr.userData = transfer.get();
  attr.onsuccess = [](emscripten_fetch_t* fetch) { Transfer::Fetched(fetch, true); };
  attr.onerror = [](emscripten_fetch_t* fetch) { Transfer::Fetched(fetch, false); };
  Transfer* raw = transfer.get();
  _transfers.emplace(raw, std::move(transfer));
  // The browser may report a refusal before emscripten_fetch returns; the transfer is in the map by then.
  emscripten_fetch_t* fetch = emscripten_fetch(&attr, url.c_str());
  if (auto it = _transfers.find(raw); it != _transfers.end()) {
    if (fetch) {
      it->second->fetch = fetch;
    } else {
      std::unique_ptr<Transfer> refused = std::move(it->second);
      _transfers.erase(it);
      refused->failure = "the browser refused the request";
      Complete(*refused, kTransferFailed);
    }
  }
  return request;
}

void HttpClient::Poll() {
  ++_pollCount;
  // Finish only what was asked for before this poll, so an answer always arrives in a later frame.
  std::vector<std::pair<uint64_t, std::function<void()>>> due;
  due.swap(_finished);
  for (auto& [stamp, action] : due) {
    if (stamp >= _pollCount)
      _finished.emplace_back(stamp, std::move(action));
    else
      action();
  }
}

HttpResult HttpClient::GetBlocking(const std::string& url, const HttpOptions&) {
  HttpResult out;
  out.Error = url + ": a page cannot wait for the network (no blocking transfers in the browser)";
  return out;
}

HttpResult HttpClient::PostBlocking(const std::string& url, const std::string&, const std::string&,
                                    HttpOptions options) {
  return GetBlocking(url, options);
}

}  // namespace Engine
