#pragma once

// A relay on loopback between a client and a server, as the network between them: it passes bytes
// both ways until told to cut every connection through it (both ends see the connection end, as
// after a dropped line, while the server keeps running), and it can refuse new connections for a
// while, as a network that stays down.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

namespace BriskoE2e {

class TcpRelay {
 public:
  // Listens on a port the system picks and passes every connection on to 127.0.0.1:serverPort.
  explicit TcpRelay(uint16_t serverPort);
  ~TcpRelay();
  TcpRelay(const TcpRelay&) = delete;
  TcpRelay& operator=(const TcpRelay&) = delete;

  bool Listening() const { return _listener >= 0; }
  // The address a client is given with --server.
  std::string Url() const;
  // Ends every connection through the relay now; returns how many there were.
  int Cut();
  // While refusing, a new connection is closed as soon as it is accepted.
  void Refuse(bool refuse) { _refusing = refuse; }
  // Connections accepted and passed on so far.
  int Passed() const { return _passed; }

 private:
  void Run();
  int _listener = -1;
  uint16_t _port = 0;
  uint16_t _serverPort = 0;
  std::atomic<bool> _stop{false};
  std::atomic<bool> _refusing{false};
  std::atomic<int> _passed{0};
  std::mutex _mutex;
  std::condition_variable _cutDone;
  int _cutsAsked = 0;
  int _cutsDone = 0;
  int _lastCut = 0;
  std::thread _thread;
};

}  // namespace BriskoE2e
