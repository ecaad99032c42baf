#pragma once

// How many connections the server holds: in all, and from one address.

#include <boost/asio/ip/address.hpp>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>

#include "server/Server.h"
#include "server/core/RepeatedLog.h"

namespace BriskoServer {

// The descriptors this process may still open for connections: the soft descriptor limit less a
// reserve for the database, the listener, the event loop and standard streams.
size_t DescriptorBudget();

class ConnectionLimits : public std::enable_shared_from_this<ConnectionLimits> {
 public:
  // A connection's place, given back when the slot is destroyed.
  class Slot {
   public:
    Slot(std::shared_ptr<ConnectionLimits> owner, boost::asio::ip::address address)
        : _owner(std::move(owner)), _address(address) {}
    Slot(Slot&& other) noexcept = default;
    Slot& operator=(Slot&& other) noexcept;
    Slot(const Slot&) = delete;
    Slot& operator=(const Slot&) = delete;
    ~Slot();
    // The peer as the caps count it ("192.0.2.7", "2001:db8::/64" for an IPv6 network).
    std::string CountedAddress() const;

   private:
    std::shared_ptr<ConnectionLimits> _owner;
    boost::asio::ip::address _address;
  };

  // cap: connections in all; perAddress: from one address, 0 = no such cap.
  ConnectionLimits(size_t cap, size_t perAddress) : _cap(cap), _perAddress(perAddress) {}

  // A place for a connection from address, or nothing when a cap is reached; a refusal is counted and
  // logged once per flood. Safe from any thread.
  std::optional<Slot> TryAdmit(const boost::asio::ip::address& address, int64_t nowMs);
  // Counts a failed accept (out of descriptors or memory), logged once per flood.
  void NoteAcceptFailure(int64_t nowMs, const std::string& reason);
  ConnectionStats Stats() const;

 private:
  void Release(const boost::asio::ip::address& address);

  const size_t _cap;
  const size_t _perAddress;
  mutable std::mutex _mutex;
  size_t _open = 0;
  std::map<boost::asio::ip::address, size_t> _byAddress;
  RepeatedLog _overCap{LogLevel::kWarning, 60'000};
  RepeatedLog _overAddressCap{LogLevel::kWarning, 60'000};
  RepeatedLog _acceptFailures{LogLevel::kError, 60'000};
};

}  // namespace BriskoServer
