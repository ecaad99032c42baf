#include "server/net/ConnectionLimits.h"

#include <sys/resource.h>

#include <algorithm>

namespace BriskoServer {

namespace {
// An IPv4 peer reached over an IPv6 socket counts as that IPv4 address. An IPv6 peer counts as its /64
// network: one host or one home gets a whole /64 and picks its addresses from it at will.
boost::asio::ip::address CountedAs(const boost::asio::ip::address& address) {
  if (!address.is_v6()) return address;
  boost::asio::ip::address_v6 v6 = address.to_v6();
  if (v6.is_v4_mapped()) return boost::asio::ip::make_address_v4(boost::asio::ip::v4_mapped, v6);
  boost::asio::ip::address_v6::bytes_type bytes = v6.to_bytes();
  std::fill(bytes.begin() + 8, bytes.end(), 0);
  return boost::asio::ip::address_v6(bytes);
}

std::string Shown(const boost::asio::ip::address& countedAs) {
  return countedAs.is_v6() ? countedAs.to_string() + "/64" : countedAs.to_string();
}
}  // namespace

size_t DescriptorBudget() {
  rlimit limit{};
  if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return 1 << 20;
  auto soft = static_cast<size_t>(limit.rlim_cur);
  return soft - std::min<size_t>(32, soft / 2);
}

ConnectionLimits::Slot& ConnectionLimits::Slot::operator=(Slot&& other) noexcept {
  if (this != &other) {
    if (_owner) _owner->Release(_address);
    _owner = std::move(other._owner);
    _address = other._address;
  }
  return *this;
}

std::string ConnectionLimits::Slot::CountedAddress() const {
  return Shown(_address);
}

ConnectionLimits::Slot::~Slot() {
  if (_owner) _owner->Release(_address);
}

std::optional<ConnectionLimits::Slot> ConnectionLimits::TryAdmit(const boost::asio::ip::address& peer,
                                                                 int64_t nowMs) {
  boost::asio::ip::address address = CountedAs(peer);
  std::lock_guard<std::mutex> lock(_mutex);
  if (_open >= _cap) {
    _overCap.Note(
        nowMs, "connections refused: the server holds its cap of " + std::to_string(_cap) + " connections");
    return std::nullopt;
  }
  size_t& fromAddress = _byAddress[address];
  if (_perAddress != 0 && fromAddress >= _perAddress) {
    _overAddressCap.Note(nowMs, "connections refused: " + Shown(address) + " holds the cap of " +
                                    std::to_string(_perAddress) + " connections per address");
    return std::nullopt;
  }
  ++fromAddress;
  ++_open;
  return Slot(shared_from_this(), address);
}

void ConnectionLimits::NoteAcceptFailure(int64_t nowMs, const std::string& reason) {
  std::lock_guard<std::mutex> lock(_mutex);
  _acceptFailures.Note(nowMs, "accepting connections paused: " + reason);
}

void ConnectionLimits::Release(const boost::asio::ip::address& address) {
  std::lock_guard<std::mutex> lock(_mutex);
  auto it = _byAddress.find(address);
  if (it != _byAddress.end() && --it->second == 0) _byAddress.erase(it);
  --_open;
}

ConnectionStats ConnectionLimits::Stats() const {
  std::lock_guard<std::mutex> lock(_mutex);
  ConnectionStats s;
  s.open = _open;
  s.cap = _cap;
  s.capPerAddress = _perAddress;
  s.refusedOverCap = _overCap.Total();
  s.refusedOverAddressCap = _overAddressCap.Total();
  s.acceptFailures = _acceptFailures.Total();
  return s;
}

}  // namespace BriskoServer
