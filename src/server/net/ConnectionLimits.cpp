/*
 * Decides whether a new connection gets a place, under one cap for the whole server and one per
 * counted address. TryAdmit hands out a Slot that stands for the place, and destroying or
 * overwriting that Slot gives the place back through Release. Until Proven is called, a place with
 * an evictor may be taken for a newer connection when the server is full. One mutex guards the
 * maps and counts, and evictors run after it is let go.
 */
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
  // Clears the lower 64 bits, so 2001:db8:1:2:aaaa::1 and 2001:db8:1:2:bbbb::7 both become
  // 2001:db8:1:2:: and share one map key.
  std::fill(bytes.begin() + 8, bytes.end(), 0);
  return boost::asio::ip::address_v6(bytes);
}

}  // namespace

boost::asio::ip::address CountedAddress(const boost::asio::ip::address& peer) {
  return CountedAs(peer);
}

namespace {
std::string Shown(const boost::asio::ip::address& countedAs) {
  return countedAs.is_v6() ? countedAs.to_string() + "/64" : countedAs.to_string();
}
}  // namespace

// Keeps some descriptors back from the soft limit: 32, or half of a small limit. A limit of 1024
// gives 992, and one of 40 gives 20. An unreadable or unlimited one gives 1,048,576.
size_t DescriptorBudget() {
  rlimit limit{};
  if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return 1 << 20;
  auto soft = static_cast<size_t>(limit.rlim_cur);
  return soft - std::min<size_t>(32, soft / 2);
}

// Gives back the place held so far before taking the other's. The move empties the other's _owner,
// so its destructor releases nothing.
ConnectionLimits::Slot& ConnectionLimits::Slot::operator=(Slot&& other) noexcept {
  if (this != &other) {
    if (_owner) _owner->Release(_id);
    _owner = std::move(other._owner);
    _id = other._id;
  }
  return *this;
}

std::string ConnectionLimits::Slot::CountedAddress() const {
  if (!_owner) return {};
  std::lock_guard<std::mutex> lock(_owner->_mutex);
  auto it = _owner->_held.find(_id);
  return it == _owner->_held.end() ? std::string() : Shown(it->second.address);
}

ConnectionLimits::Slot::~Slot() {
  if (_owner) _owner->Release(_id);
}

// Does nothing once the place is gone, for instance after an eviction.
void ConnectionLimits::Slot::SetEvictor(Evictor evict) {
  if (!_owner) return;
  std::lock_guard<std::mutex> lock(_owner->_mutex);
  auto it = _owner->_held.find(_id);
  if (it != _owner->_held.end()) it->second.evict = std::move(evict);
}

// Takes the connection out of the candidates for eviction. It still counts towards both caps.
void ConnectionLimits::Slot::Proven() {
  if (!_owner) return;
  std::lock_guard<std::mutex> lock(_owner->_mutex);
  auto it = _owner->_held.find(_id);
  if (it == _owner->_held.end()) return;
  it->second.proven = true;
  it->second.evict = nullptr;
  _owner->_unproven.erase(_id);
}

std::optional<ConnectionLimits::Slot> ConnectionLimits::TryAdmit(const boost::asio::ip::address& peer,
                                                                 int64_t nowMs) {
  boost::asio::ip::address address = CountedAs(peer);
  Evictor evict;
  std::optional<Slot> slot;
  {
    std::lock_guard<std::mutex> lock(_mutex);
    auto counted = _byAddress.find(address);
    // Checked before the server's cap, so a peer at its own cap is refused without costing another
    // connection its place. A _perAddress of 0 turns this check off.
    if (_perAddress != 0 && counted != _byAddress.end() && counted->second >= _perAddress) {
      _overAddressCap.Note(nowMs, "connections refused: " + Shown(address) + " holds the cap of " +
                                      std::to_string(_perAddress) + " connections per address");
      return std::nullopt;
    }
    if (_open >= _cap) {
      evict = EvictOldest(nowMs);
      if (!evict) {
        _overCap.Note(nowMs, "connections refused: the server holds its cap of " + std::to_string(_cap) +
                                 " connections, all of them logged in");
        return std::nullopt;
      }
    }
    uint64_t id = _nextId++;
    ++_byAddress[address];
    ++_open;
    _held.emplace(id, Held{address, nullptr, false});
    _unproven.insert(id);
    slot.emplace(shared_from_this(), id);
  }
  // Run without the lock: an evictor that ends in destroying a Slot calls Release, which locks the
  // same mutex.
  if (evict) evict();
  return slot;
}

// The caller holds _mutex. Ids only grow, so the first hit is the oldest as long as _unproven
// iterates in ascending order. Entries without an evictor are passed over.
ConnectionLimits::Evictor ConnectionLimits::EvictOldest(int64_t nowMs) {
  for (uint64_t id : _unproven) {
    auto it = _held.find(id);
    if (it == _held.end() || !it->second.evict) continue;
    // Moved out first, because Forget erases the entry that holds it.
    Evictor evict = std::move(it->second.evict);
    Forget(it);
    ++_evicted;
    _evictions.Note(nowMs, "connections evicted: at the cap of " + std::to_string(_cap) +
                               " connections, the oldest that had not logged in made room for a new one");
    return evict;
  }
  return nullptr;
}

void ConnectionLimits::NoteAcceptFailure(int64_t nowMs, const std::string& reason) {
  std::lock_guard<std::mutex> lock(_mutex);
  _acceptFailures.Note(nowMs, "accepting connections paused: " + reason);
}

// The caller holds _mutex. An address whose count falls to zero is erased, so past peers do not
// pile up. The entry itself goes last, as the lines before it still read it.
void ConnectionLimits::Forget(std::unordered_map<uint64_t, Held>::iterator it) {
  auto counted = _byAddress.find(it->second.address);
  if (counted != _byAddress.end() && --counted->second == 0) _byAddress.erase(counted);
  --_open;
  _unproven.erase(it->first);
  _held.erase(it);
}

void ConnectionLimits::Release(uint64_t id) {
  std::lock_guard<std::mutex> lock(_mutex);
  // An evicted connection's place was given back when it was evicted.
  auto it = _held.find(id);
  if (it != _held.end()) Forget(it);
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
  s.evicted = _evicted;
  return s;
}

}  // namespace BriskoServer
