#pragma once

// A small WebSocket peer on 127.0.0.1 for tests and benchmarks: it accepts connections on an ephemeral
// port, records every frame it receives, sends binary frames and closes connections on request, and
// can speak TLS with a self-signed certificate made at start. It runs on its own I/O thread.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace BriskoTestSupport {

class TestWebSocketServer {
 public:
  struct Options {
    bool tls = false;
    // Names and addresses the TLS certificate is made for.
    std::vector<std::string> certificateDnsNames = {"localhost"};
    std::vector<std::string> certificateIps = {"127.0.0.1"};
    // Sends every received frame back without its first two bytes (the client's length prefix).
    bool echoWithoutPrefix = false;
  };
  using Frame = std::vector<uint8_t>;

  // Listens at once on 127.0.0.1 with a port chosen by the system.
  TestWebSocketServer();
  explicit TestWebSocketServer(Options options);
  ~TestWebSocketServer();
  TestWebSocketServer(const TestWebSocketServer&) = delete;
  TestWebSocketServer& operator=(const TestWebSocketServer&) = delete;

  uint16_t Port() const;
  // ws://127.0.0.1:PORT/ (wss:// with TLS).
  std::string Url() const;
  // With TLS: a PEM file holding the server's self-signed certificate, removed with the server.
  std::filesystem::path CaFile() const;

  // Every frame received so far on any connection, in arrival order.
  std::vector<Frame> Frames() const;
  size_t FrameCount() const;
  // Waits until at least count frames have arrived; false on timeout.
  bool WaitForFrames(size_t count, std::chrono::milliseconds timeout = std::chrono::seconds(20)) const;

  // Connections whose WebSocket handshake succeeded, and those of them still open.
  int Accepted() const;
  int OpenConnections() const;
  // Waits until pred() holds, checking whenever the server's state changes; false on timeout.
  bool WaitUntil(const std::function<bool()>& pred,
                 std::chrono::milliseconds timeout = std::chrono::seconds(20)) const;

  // Sends one binary frame on the newest open connection (waiting up to 20 s for one to be open).
  void SendBinary(Frame bytes);
  // Starts a normal close of the newest open connection (waiting up to 20 s for one to be open).
  void CloseConnection();

 private:
  class Impl;
  std::unique_ptr<Impl> _impl;
};

}  // namespace BriskoTestSupport
