#pragma once

// HTTP client over libcurl's multi interface, driven once per frame from the engine's
// UpdateAsyncOperations step: nothing blocks the main thread, and answers complete in a later
// frame. file:// addresses read packaged files the same way. Image requests are decoded on a worker.

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Application.h"
#include "engine/net/HttpRequest.h"

namespace Engine {

class WorkerPool;

struct HttpOptions {
  // Schemes the address (and any redirect) may use. Addresses that come from other players must
  // never reach local files, so file:// is allowed only where a caller asks for it.
  std::string Protocols = "http,https";
  long ConnectTimeoutSeconds = 10;
  long TimeoutSeconds = 30;
  size_t MaxBodyBytes = 32u << 20;
  bool DecodeImage = false;
  // With DecodeImage: a picture whose header declares more pixels than this is refused undecoded
  // (0: no limit). For pictures from outside, where a small file could declare an enormous size.
  int64_t MaxImagePixels = 0;
  std::string Method = "GET";  // or "POST"
  std::string PostBody;
  std::string ContentType;
};

// The outcome of a blocking request.
struct HttpResult {
  bool Ok = false;
  long ResponseCode = 0;
  std::string Body;
  std::string Error;
};

class HttpClient {
 public:
  HttpClient();
  ~HttpClient();
  HttpClient(const HttpClient&) = delete;
  HttpClient& operator=(const HttpClient&) = delete;

  // The current application's client (Application::Http()).
  static HttpClient& Shared();

  // Starts a request; it completes during a later frame's poll.
  std::shared_ptr<HttpRequest> Send(const std::string& url, const HttpOptions& options = {});
  std::shared_ptr<HttpRequest> Get(const std::string& url) { return Send(url); }
  // A GET whose body is decoded as a picture (Picture()).
  std::shared_ptr<HttpRequest> GetImage(const std::string& url);
  // A GET of a packaged file.
  std::shared_ptr<HttpRequest> GetFile(const std::filesystem::path& file);

  // Blocking transfers for the few utilities that need an answer at once (never in the frame loop).
  static HttpResult GetBlocking(const std::string& url, const HttpOptions& options = {});
  static HttpResult PostBlocking(const std::string& url, const std::string& body,
                                 const std::string& contentType, HttpOptions options = {});

  // "file://" + the absolute path, percent-encoded (a raw space is not a valid address).
  static std::string FileUrl(const std::filesystem::path& file);

  // Advances transfers and completes finished ones: called once per frame by the engine.
  void Poll();
  size_t ActiveCount() const { return _transfers.size() + _decoding + _finished.size(); }

 private:
  struct Transfer;
  struct DecodeState;
  void EnsureHooked();
  void Complete(Transfer& transfer, int result);

  void* _multi = nullptr;
  std::map<void*, std::unique_ptr<Transfer>> _transfers;  // by easy handle
  std::vector<std::pair<uint64_t, std::function<void()>>> _finished;
  std::shared_ptr<DecodeState> _decodeState;
  size_t _decoding = 0;
  uint64_t _pollCount = 0;
  std::unique_ptr<WorkerPool> _pool;
  Application* _hookedApp = nullptr;
  ScopedHook _hook;
};

}  // namespace Engine
