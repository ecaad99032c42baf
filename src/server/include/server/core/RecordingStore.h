#pragma once

// The recorded matches each account may watch again: one file per seat's recording in a folder next
// to the database (or memory, for a database in memory), named by its token, at most a bounded number
// per account (the oldest go first). Safe to call from any thread: the game adds and lists on its
// strand, the HTTP side reads on the connections' threads.

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "recording/MatchRecording.h"

namespace BriskoServer {

// What a list of recent matches shows of one recording.
struct ReplaySummary {
  std::string token;
  uint32_t uid = 0;
  uint32_t roomId = 0;
  int32_t roomType = 0;
  int64_t startUnix = 0;
  uint32_t durationMs = 0;
  int32_t score = 0;
  int32_t rank = 0;
  int32_t players = 0;
};

class RecordingStore {
 public:
  // Where the recordings of a database live: "<db>.replays", or "" (memory) for ":memory:".
  static std::string FolderFor(const std::string& dbPath);
  // Opens (creating) the folder and lists what it holds, dropping what is over the bound and files
  // that are not recordings (each said in a line); "" keeps everything in memory. Nothing, with the
  // reason, when the folder cannot be made or read.
  static std::unique_ptr<RecordingStore> Open(const std::string& folder, int32_t keepPerAccount,
                                              std::string& error);
  // A token of 128 bits from the machine's random source, as 32 lower-case hex digits.
  static std::string NewToken();
  // Whether text has the form of a token (nothing about whether one exists).
  static bool IsToken(std::string_view text);

  // Keeps a recording of exactly one seat under a new token and returns it; the account's oldest
  // beyond the bound are removed. "" (said in a line) when it could not be written.
  std::string Add(const MatchRecording& oneSeat);
  // The account's recordings, newest first, at most limit.
  std::vector<ReplaySummary> List(uint32_t uid, size_t limit) const;
  // The stored bytes of a token; nothing for a token that is not kept (whatever the reason).
  std::optional<std::string> Read(std::string_view token) const;
  int32_t KeepPerAccount() const { return _keep; }

 private:
  RecordingStore(std::filesystem::path folder, int32_t keep) : _folder(std::move(folder)), _keep(keep) {}
  void Index(ReplaySummary summary);
  // Drops the account's oldest beyond the bound (lock held).
  void Trim(uint32_t uid);
  std::filesystem::path PathOf(std::string_view token) const;

  std::filesystem::path _folder;  // empty: memory
  int32_t _keep;
  mutable std::mutex _mutex;
  // Per account, oldest first.
  std::map<uint32_t, std::vector<ReplaySummary>> _byAccount;
  std::map<std::string, uint32_t, std::less<>> _owners;
  std::map<std::string, std::string, std::less<>> _memory;
};

}  // namespace BriskoServer
