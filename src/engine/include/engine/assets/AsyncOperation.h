#pragma once

#include <string>

namespace Engine {

class AssetCatalogue;
class HttpClient;

// Work that finishes in a later frame. Completed only on the main thread, while the engine polls
// asynchronous operations (EarlyUpdate, UpdateAsyncOperations); `co_await` works on it in routines.
class AsyncOperation {
 public:
  virtual ~AsyncOperation() = default;

  bool IsDone() const { return _done; }
  // True once done without error.
  bool Succeeded() const { return _done && _error.empty(); }
  // Why it failed (names the key or address, the file and the reason); empty on success.
  const std::string& Error() const { return _error; }
  // 0 to 1; 1 once done.
  virtual float Progress() const { return _done ? 1.0f : 0.0f; }

 protected:
  friend class AssetCatalogue;
  friend class HttpClient;
  void Finish(std::string error) {
    _error = std::move(error);
    _done = true;
  }

 private:
  bool _done = false;
  std::string _error;
};

}  // namespace Engine
