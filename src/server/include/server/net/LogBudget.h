#pragma once

// How many log lines one connection, and all the connections of one address, may write: a few at
// once, then a trickle. Lines beyond are counted, not written, and the count comes out in one line
// ("… N more lines suppressed") once the connection writes again, when it ends, or now and then for
// its address, so that a flood of bad frames costs the log a line a second, not a line a frame.

#include <boost/asio/ip/address.hpp>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <unordered_map>

#include "server/core/Game.h"
#include "server/core/Log.h"

namespace BriskoServer {

class LogBudget {
 public:
  struct Limits {
    int32_t connectionBurst = 10;          // lines one connection writes at once
    int32_t connectionLinesPerMinute = 6;  // and then
    int32_t addressBurst = 30;             // lines the connections of one address write at once
    int32_t addressLinesPerMinute = 60;    // and then
  };

  LogBudget() = default;
  explicit LogBudget(Limits limits) : _limits(limits) {}

  // A connection opened from address (an IPv6 peer counts as its /64 network, as for the caps).
  void Open(SessionId session, const boost::asio::ip::address& address, int64_t nowMs);
  // Writes "session N: line" unless the connection's or its address's budget is spent.
  void Write(SessionId session, LogLevel level, const std::string& line, int64_t nowMs);
  // The connection ended: what it had held back is told, on its address's budget. Lines about it that
  // come later (the game may still be reading what it sent) stay within the same budgets.
  void Close(SessionId session, int64_t nowMs);
  // Tells what the addresses held back, for those whose flood has paused; forgets quiet addresses.
  void Flush(int64_t nowMs);

 private:
  struct Bucket {
    int64_t milliLines = 0;
    int64_t refilledMs = 0;
    bool Take(int64_t nowMs, int32_t burst, int32_t perMinute);
  };
  struct Address {
    Bucket bucket;
    size_t open = 0;
    uint64_t heldBack = 0;  // lines of ended connections not yet told
    int64_t toldMs = 0;
  };
  struct Connection {
    boost::asio::ip::address address;
    Bucket bucket;
    uint64_t heldBack = 0;
    int64_t endedMs = -1;  // ended: kept a moment for the lines about it still on their way
  };

  Address& AddressOf(const boost::asio::ip::address& address, int64_t nowMs);

  Limits _limits;
  std::mutex _mutex;
  std::unordered_map<SessionId, Connection> _connections;
  std::map<boost::asio::ip::address, Address> _addresses;
};

}  // namespace BriskoServer
