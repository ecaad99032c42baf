#pragma once

// What TestWebSocketServer shares with its connections: the state the test thread reads and the
// interface of one accepted connection. The Beast sessions behind it are made in files of their own
// (one per stream type), so that no single file instantiates both and the server's file stays free
// of Beast.

#include <boost/asio/ip/tcp.hpp>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

#include "support/net/TestWebSocketServer.h"

namespace boost::asio::ssl {
class context;
}  // namespace boost::asio::ssl

namespace BriskoTestSupport::TestWebSocketDetail {

struct State {
  mutable std::mutex mutex;
  mutable std::condition_variable changed;
  std::vector<TestWebSocketServer::Frame> frames;
  int accepted = 0;
  int open = 0;

  template <typename F>
  void Update(F&& f) {
    {
      std::lock_guard lock(mutex);
      f();
    }
    changed.notify_all();
  }
};

class SessionBase {
 public:
  virtual ~SessionBase() = default;
  virtual void Start() = 0;
  virtual void Send(TestWebSocketServer::Frame bytes) = 0;
  virtual void Close() = 0;
  virtual void Cut() = 0;
  bool IsOpen() const { return _open; }

 protected:
  bool _open = false;
};

std::shared_ptr<SessionBase> MakePlainSession(boost::asio::ip::tcp::socket socket, State& state, bool echo);
std::shared_ptr<SessionBase> MakeTlsSession(boost::asio::ip::tcp::socket socket, boost::asio::ssl::context& tls,
                                            State& state, bool echo);

}  // namespace BriskoTestSupport::TestWebSocketDetail
