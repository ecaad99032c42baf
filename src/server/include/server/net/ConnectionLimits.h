#pragma once

// How many connections the server holds: in all, and from one address.

#include <boost/asio/ip/address.hpp>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <unordered_map>

#include "server/Server.h"
#include "server/core/RepeatedLog.h"

namespace BriskoServer {

// The descriptors this process may still open for connections: the soft descriptor limit less a
// reserve for the database, the listener, the event loop and standard streams.
size_t DescriptorBudget();

// The address a peer counts as: an IPv4 peer as itself however it reached the listener, an IPv6 peer
// as its /64 network.
boost::asio::ip::address CountedAddress(const boost::asio::ip::address& peer);

class ConnectionLimits : public std::enable_shared_from_this<ConnectionLimits> {
 public:
  // How a connection that has not logged in is made to go when a newer one needs its place: called
  // once, from the thread that admits the newer one, without the limits' lock held.
  using Evictor = std::function<void()>;

  // A connection's place, given back when the slot is destroyed (or when it is evicted).
  class Slot {
   public:
    Slot(std::shared_ptr<ConnectionLimits> owner, uint64_t id) : _owner(std::move(owner)), _id(id) {}
    Slot(Slot&& other) noexcept : _owner(std::move(other._owner)), _id(other._id) {}
    Slot& operator=(Slot&& other) noexcept;
    Slot(const Slot&) = delete;
    Slot& operator=(const Slot&) = delete;
    ~Slot();
    // Until the connection logs in its place may go to a newer connection: evict says how.
    void SetEvictor(Evictor evict);
    // The connection logged in: it keeps its place.
    void Proven();
    // The peer as the caps count it ("192.0.2.7", "2001:db8::/64" for an IPv6 network).
    std::string CountedAddress() const;

   private:
    std::shared_ptr<ConnectionLimits> _owner;
    uint64_t _id = 0;
  };

  // cap: connections in all; perAddress: from one address, 0 = no such cap.
  ConnectionLimits(size_t cap, size_t perAddress) : _cap(cap), _perAddress(perAddress) {}

  // A place for a connection from address, or nothing when a cap is reached; a refusal is counted and
  // logged once per flood. At the cap in all, the oldest connection that has not logged in (and has an
  // evictor) gives its place up instead, so that idle connections cannot keep players out. Safe from
  // any thread.
  std::optional<Slot> TryAdmit(const boost::asio::ip::address& address, int64_t nowMs);
  // Counts a failed accept (out of descriptors or memory), logged once per flood.
  void NoteAcceptFailure(int64_t nowMs, const std::string& reason);
  ConnectionStats Stats() const;

 private:
  struct Held {
    boost::asio::ip::address address;
    Evictor evict;
    bool proven = false;
  };
  void Release(uint64_t id);
  // The lock held: takes the oldest evictable connection's place back; its evictor, or nothing.
  Evictor EvictOldest(int64_t nowMs);
  void Forget(std::unordered_map<uint64_t, Held>::iterator it);

  const size_t _cap;
  const size_t _perAddress;
  mutable std::mutex _mutex;
  size_t _open = 0;
  uint64_t _nextId = 1;
  uint64_t _evicted = 0;
  std::map<boost::asio::ip::address, size_t> _byAddress;
  std::unordered_map<uint64_t, Held> _held;
  std::set<uint64_t> _unproven;  // ids in the order they came, oldest first
  RepeatedLog _overCap{LogLevel::kWarning, 60'000};
  RepeatedLog _overAddressCap{LogLevel::kWarning, 60'000};
  RepeatedLog _acceptFailures{LogLevel::kError, 60'000};
  RepeatedLog _evictions{LogLevel::kWarning, 60'000};
};

}  // namespace BriskoServer
