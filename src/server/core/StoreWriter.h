#pragma once

// Writes account records behind the game's back: the game queues a record and goes on, a thread of
// the store's own commits what is queued in batches on a connection of its own, so that a slow or
// locked disk (or a database that is gone for a moment) holds up neither a room nor a login. Until a
// record is committed the store's reads take it from here. A batch is committed whole or not at all;
// records queued together always travel in one batch.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "server/core/RepeatedLog.h"
#include "server/core/UserRecord.h"

namespace BriskoServer {

class StoreWriter {
 public:
  // Commits the batch in one transaction; false with the reason when nothing of it was committed.
  using CommitBatch = std::function<bool(const std::map<uint32_t, UserRecord>& batch, std::string& why)>;
  // Why the database cannot be written now, or nothing; commit is not called while it cannot.
  using Problem = std::function<std::optional<std::string>()>;

  StoreWriter(CommitBatch commit, Problem problem);
  // Commits everything queued, then stops.
  ~StoreWriter();
  StoreWriter(const StoreWriter&) = delete;
  StoreWriter& operator=(const StoreWriter&) = delete;

  // Queues the record; a later record of the same account replaces it.
  void Queue(const UserRecord& record);
  // Queues the records together: they are committed in the same transaction.
  void Queue(const std::vector<UserRecord>& records);
  // The newest record of this name not yet committed, if any.
  std::optional<UserRecord> UnsavedByName(const std::string& name) const;
  // Returns once everything queued before the call is committed (or has failed for good).
  void Flush();
  // The same, waiting no longer than limit, and not at all while commits fail; whether everything was
  // committed.
  bool FlushWithin(std::chrono::milliseconds limit);

 private:
  void Run();
  bool Commit(const std::map<uint32_t, UserRecord>& batch);

  CommitBatch _commit;
  Problem _problem;
  mutable std::mutex _mutex;
  std::condition_variable _wake;
  std::condition_variable _idle;
  std::map<uint32_t, UserRecord> _queued;
  std::map<uint32_t, UserRecord> _inFlight;
  bool _stop = false;
  bool _failing = false;  // the last commit failed
  RepeatedLog _failures{LogLevel::kError, 60'000};
  std::thread _thread;
};

}  // namespace BriskoServer
