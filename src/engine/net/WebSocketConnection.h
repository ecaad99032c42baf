#pragma once

// What the owner's side of WebSocketClient shares with a connection on the I/O thread: the parsed
// address, the notification queue and the connection's interface. The Beast sessions behind the
// interface are made in files of their own (one per stream type), so that no single file has to
// instantiate both and this header stays free of Beast.

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "engine/net/WebSocketClient.h"

namespace boost::asio {
class io_context;
namespace ssl {
class context;
}  // namespace ssl
}  // namespace boost::asio

namespace Engine::WebSocketDetail {

inline constexpr uint16_t kNormalClosure = 1000;

struct Address {
  bool secure = false;
  std::string host;
  std::string port;
  std::string target;
};

std::optional<Address> ParseAddress(const std::string& url);

// --- notifications, handed from the I/O thread to the owner's thread ---

// --- notifications, handed from the I/O thread to the owner's thread ---

struct Notification {
  enum class Kind { kOpen, kError, kClose, kMessage };
  Kind kind = Kind::kOpen;
  std::string text;
  uint16_t code = 0;
  std::vector<uint8_t> bytes;
};

struct Shared {
  std::atomic<WebSocketState> state{WebSocketState::Closed};
  mutable std::mutex mutex;
  std::vector<Notification> queue;

  void Push(Notification n) {
    std::lock_guard lock(mutex);
    queue.push_back(std::move(n));
  }
  std::vector<Notification> TakeAll() {
    std::lock_guard lock(mutex);
    std::vector<Notification> out;
    out.swap(queue);
    return out;
  }
  size_t Size() const {
    std::lock_guard lock(mutex);
    return queue.size();
  }
};

// --- one connection, on the I/O thread only ---

// --- one connection, on the I/O thread only ---

class WebSocketConnection {
 public:
  virtual ~WebSocketConnection() = default;
  virtual void Start() = 0;
  virtual void Write(std::vector<uint8_t> bytes) = 0;
  virtual void Close() = 0;
};

std::shared_ptr<WebSocketConnection> MakePlainConnection(boost::asio::io_context& io, std::shared_ptr<Shared> shared,
                                                         Address address);
// The context outlives the stream that refers to it: the connection keeps it.
std::shared_ptr<WebSocketConnection> MakeTlsConnection(boost::asio::io_context& io, std::shared_ptr<Shared> shared,
                                                       Address address,
                                                       std::unique_ptr<boost::asio::ssl::context> tls);

}  // namespace Engine::WebSocketDetail
