/*
 * Hands account records from the calling threads to one writer thread through two maps keyed by
 * uid. Queue fills _queued; Run swaps it into _inFlight and commits that with the mutex released,
 * so callers wait only for map work and never for the database. A failed batch goes back to
 * _queued for another try. _wake signals work or stopping to the writer, _idle signals progress to
 * the flushing callers.
 */
#include "core/StoreWriter.h"

#include <chrono>

namespace BriskoServer {

namespace {
constexpr auto kRetryPause = std::chrono::milliseconds(500);

// Steady time, so a change of the wall clock cannot disturb the spacing of the log; only
// differences between values mean anything.
int64_t NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}
}  // namespace

StoreWriter::StoreWriter(CommitBatch commit, Problem problem)
    : _commit(std::move(commit)), _problem(std::move(problem)) {
  // Started in the body, once every member Run uses has been constructed.
  _thread = std::thread([this] { Run(); });
}

StoreWriter::~StoreWriter() {
  {
    std::lock_guard<std::mutex> lock(_mutex);
    _stop = true;
  }
  _wake.notify_all();
  _thread.join();
}

void StoreWriter::Queue(const UserRecord& record) {
  {
    std::lock_guard<std::mutex> lock(_mutex);
    _queued[record.uid] = record;
  }
  _wake.notify_one();
}

void StoreWriter::Queue(const std::vector<UserRecord>& records) {
  {
    std::lock_guard<std::mutex> lock(_mutex);
    // One lock spans the whole loop, so the writer cannot swap the map halfway and split the group
    // over two batches.
    for (const UserRecord& record : records) _queued[record.uid] = record;
  }
  _wake.notify_one();
}

std::optional<UserRecord> StoreWriter::UnsavedByName(const std::string& name) const {
  std::lock_guard<std::mutex> lock(_mutex);
  // _queued is searched first: if uid 7 is in both maps, its queued record is the later one.
  for (const auto* batch : {&_queued, &_inFlight}) {
    for (const auto& [uid, record] : *batch) {
      if (record.name == name) return record;
    }
  }
  return std::nullopt;
}

void StoreWriter::Flush() {
  std::unique_lock<std::mutex> lock(_mutex);
  _idle.wait(lock, [&] { return _queued.empty() && _inFlight.empty(); });
}

bool StoreWriter::FlushWithin(std::chrono::milliseconds limit) {
  std::unique_lock<std::mutex> lock(_mutex);
  _idle.wait_for(lock, limit, [&] { return _failing || (_queued.empty() && _inFlight.empty()); });
  // Checked again because the wait also ends on _failing or at the limit.
  return _queued.empty() && _inFlight.empty();
}

void StoreWriter::Run() {
  std::unique_lock<std::mutex> lock(_mutex);
  for (;;) {
    _wake.wait(lock, [&] { return _stop || !_queued.empty(); });
    if (_queued.empty()) return;  // stopping with nothing left
    // _inFlight is empty here, so the swap also leaves _queued empty for new records. While
    // unlocked, _inFlight is only read, by Commit and UnsavedByName alike.
    _inFlight.swap(_queued);
    lock.unlock();
    bool committed = Commit(_inFlight);
    lock.lock();
    _failing = !committed;
    if (!committed) {
      _idle.notify_all();
      // Kept for the next attempt unless a newer record came meanwhile; a store that is stopping
      // tries once more and then gives up, so that it never hangs on a disk that stays broken.
      for (auto& [uid, record] : _inFlight) _queued.emplace(uid, std::move(record));
      _inFlight.clear();
      if (_stop) {
        std::map<uint32_t, UserRecord> last;
        last.swap(_queued);
        lock.unlock();
        // Said whatever was reported before: these records are gone for good.
        if (!Commit(last)) {
          std::optional<std::string> problem = _problem();
          LogError("accounts not saved at stop: " + std::to_string(last.size()) +
                   " (their latest changes are lost" + (problem ? ": " + *problem : std::string()) + ")");
        }
        lock.lock();
        _idle.notify_all();
        return;
      }
      // New records do not shorten this pause; only stopping does.
      _wake.wait_for(lock, kRetryPause, [&] { return _stop; });
      continue;
    }
    _inFlight.clear();
    if (_queued.empty()) _idle.notify_all();
  }
}

bool StoreWriter::Commit(const std::map<uint32_t, UserRecord>& batch) {
  if (std::optional<std::string> problem = _problem()) {
    _failures.Note(NowMs(), "could not save " + std::to_string(batch.size()) + " accounts: " + *problem +
                                "; trying again");
    return false;
  }
  std::string reason;
  bool ok = _commit(batch, reason);
  if (!ok) {
    _failures.Note(NowMs(), "could not save " + std::to_string(batch.size()) + " accounts: " + reason +
                                "; trying again");
  }
  return ok;
}

}  // namespace BriskoServer
