#pragma once

// Writes account records behind the game's back: the game queues a record and goes on, a thread of
// the store's own commits what is queued in batches on a connection of its own, so that a slow or
// locked disk holds up neither a room nor a login. Until a record is committed the store's reads
// take it from here.

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "server/core/RepeatedLog.h"
#include "server/core/UserRecord.h"

struct sqlite3;

namespace BriskoServer {

class StoreWriter {
 public:
  using WriteRow = std::function<bool(sqlite3*, const UserRecord&)>;
  // Why the database files cannot be written now, or nothing; SQLite is not touched while they cannot.
  using FilesProblem = std::function<std::optional<std::string>()>;

  // Takes over db (closed with the writer); write stores one record on it.
  StoreWriter(sqlite3* db, WriteRow write, FilesProblem problem);
  // Commits everything queued, then stops.
  ~StoreWriter();
  StoreWriter(const StoreWriter&) = delete;
  StoreWriter& operator=(const StoreWriter&) = delete;

  // Queues the record; a later record of the same account replaces it.
  void Queue(const UserRecord& record);
  // The newest record of this name not yet committed, if any.
  std::optional<UserRecord> UnsavedByName(const std::string& name) const;
  // Returns once everything queued before the call is committed (or has failed for good).
  void Flush();

 private:
  void Run();
  bool Commit(const std::map<uint32_t, UserRecord>& batch);

  sqlite3* _db;
  WriteRow _write;
  FilesProblem _problem;
  mutable std::mutex _mutex;
  std::condition_variable _wake;
  std::condition_variable _idle;
  std::map<uint32_t, UserRecord> _queued;
  std::map<uint32_t, UserRecord> _inFlight;
  bool _stop = false;
  RepeatedLog _failures{LogLevel::kError, 60'000};
  std::thread _thread;
};

}  // namespace BriskoServer
