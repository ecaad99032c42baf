/*
 * Rations log lines per connection and per counted address, with token buckets that refill as time
 * passes. Write spends a token from both buckets or counts the line as held back. That count is
 * told later, by the connection's next allowed line, by Close, or by Flush for an address. The
 * caller passes the time in, one mutex guards both maps, and lines are logged after it is
 * released.
 */
#include "server/net/LogBudget.h"

#include <algorithm>
#include <vector>

#include "server/net/ConnectionLimits.h"

namespace BriskoServer {

namespace {
// A bucket's tokens are 1/60,000 of a line: a minute's refill at any rate stays whole.
constexpr int64_t kLine = 60'000;
// The least time between two summary lines for the same address.
constexpr int64_t kFlushEveryMs = 1'000;
// An ended connection stays known this long, so that its late lines still meet a budget.
constexpr int64_t kKeepEndedMs = 10'000;

void WriteAt(LogLevel level, const std::string& text) {
  if (level == LogLevel::kInfo) {
    LogInfo(text);
  } else if (level == LogLevel::kWarning) {
    LogWarning(text);
  } else {
    LogError(text);
  }
}

std::string Suppressed(uint64_t lines) {
  return "\u2026 " + std::to_string(lines) + " more line" + (lines == 1 ? "" : "s") + " suppressed";
}
}  // namespace

// A line costs 60,000 units and a minute has 60,000 ms, so elapsed ms times lines per minute is
// the refill: at 30 a minute, 2,000 ms add 60,000 units, one line. The total stops at the burst,
// and a clock that steps back adds nothing.
bool LogBudget::Bucket::Take(int64_t nowMs, int32_t burst, int32_t perMinute) {
  milliLines =
      std::min<int64_t>(burst * kLine, milliLines + std::max<int64_t>(0, nowMs - refilledMs) * perMinute);
  refilledMs = nowMs;
  if (milliLines < kLine) return false;
  milliLines -= kLine;
  return true;
}

// The caller holds _mutex. An address seen for the first time starts with a full bucket.
LogBudget::Address& LogBudget::AddressOf(const boost::asio::ip::address& address, int64_t nowMs) {
  auto [it, added] = _addresses.try_emplace(address);
  if (added) {
    it->second.bucket.milliLines = _limits.addressBurst * kLine;
    it->second.bucket.refilledMs = nowMs;
  }
  return it->second;
}

void LogBudget::Open(SessionId session, const boost::asio::ip::address& peer, int64_t nowMs) {
  std::lock_guard<std::mutex> lock(_mutex);
  Connection c;
  c.address = CountedAddress(peer);
  c.bucket.milliLines = _limits.connectionBurst * kLine;
  c.bucket.refilledMs = nowMs;
  // The address keeps the bucket it has, so reconnecting brings a new connection budget but no new
  // address budget. The open count keeps Flush from forgetting the address.
  ++AddressOf(c.address, nowMs).open;
  _connections[session] = c;
}

void LogBudget::Write(SessionId session, LogLevel level, const std::string& line, int64_t nowMs) {
  // A line of a disabled level spends no tokens.
  if (!LogEnabled(level)) return;
  const std::string who = "session " + std::to_string(session) + ": ";
  uint64_t heldBack = 0;
  {
    std::lock_guard<std::mutex> lock(_mutex);
    auto it = _connections.find(session);
    if (it != _connections.end()) {
      Connection& c = it->second;
      Address& a = AddressOf(c.address, nowMs);
      // Both budgets must allow it; the connection's is asked first, so that one loud connection spends
      // its own and not its neighbours'.
      if (!c.bucket.Take(nowMs, _limits.connectionBurst, _limits.connectionLinesPerMinute) ||
          !a.bucket.Take(nowMs, _limits.addressBurst, _limits.addressLinesPerMinute)) {
        // An ended connection writes no more lines that could carry its count: its address tells it.
        ++(c.endedMs >= 0 ? a.heldBack : c.heldBack);
        return;
      }
      // The notice costs no token of its own. If three lines were held back, the next allowed one
      // is preceded by "3 more lines suppressed".
      heldBack = c.heldBack;
      c.heldBack = 0;
    }
  }
  if (heldBack > 0) WriteAt(level, who + Suppressed(heldBack));
  WriteAt(level, who + line);
}

void LogBudget::Close(SessionId session, int64_t nowMs) {
  uint64_t told = 0;
  {
    std::lock_guard<std::mutex> lock(_mutex);
    auto it = _connections.find(session);
    // A second Close changes nothing, so the address's open count falls once per connection.
    if (it == _connections.end() || it->second.endedMs >= 0) return;
    Address& a = AddressOf(it->second.address, nowMs);
    --a.open;
    if (it->second.heldBack > 0) {
      // Telling the count costs the address a token. Without one, the count moves to the address
      // and waits for Flush.
      if (a.bucket.Take(nowMs, _limits.addressBurst, _limits.addressLinesPerMinute)) {
        told = it->second.heldBack;
      } else {
        a.heldBack += it->second.heldBack;
      }
      it->second.heldBack = 0;
    }
    it->second.endedMs = nowMs;
  }
  if (told > 0) LogWarning("session " + std::to_string(session) + ": " + Suppressed(told));
}

void LogBudget::Flush(int64_t nowMs) {
  std::vector<std::string> lines;
  {
    std::lock_guard<std::mutex> lock(_mutex);
    std::erase_if(_connections, [&](const auto& entry) {
      return entry.second.endedMs >= 0 && nowMs - entry.second.endedMs >= kKeepEndedMs;
    });
    for (auto it = _addresses.begin(); it != _addresses.end();) {
      Address& a = it->second;
      // Take comes last, so no token is spent when there is nothing to tell or the last summary is
      // too recent.
      if (a.heldBack > 0 && nowMs - a.toldMs >= kFlushEveryMs &&
          a.bucket.Take(nowMs, _limits.addressBurst, _limits.addressLinesPerMinute)) {
        lines.push_back("connections from " + it->first.to_string() + ": " + Suppressed(a.heldBack));
        a.heldBack = 0;
        a.toldMs = nowMs;
      }
      // An address with nothing open and nothing to tell is forgotten once its budget is full again.
      Bucket probe = a.bucket;
      probe.Take(nowMs, _limits.addressBurst, _limits.addressLinesPerMinute);
      // The probe is a copy, refilled and then charged one line, which is added back here: with a
      // burst of 20, 1,140,000 + 60,000 reaches 1,200,000. Forgetting an address sooner would hand
      // it a fresh full bucket on its return.
      bool full = probe.milliLines + kLine >= _limits.addressBurst * kLine;
      it = a.open == 0 && a.heldBack == 0 && full ? _addresses.erase(it) : std::next(it);
    }
  }
  for (const std::string& line : lines) LogWarning(line);
}

}  // namespace BriskoServer
