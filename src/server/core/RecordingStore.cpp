/*
 * Stores one-seat match recordings under random tokens, as files in a folder or, when the folder
 * name is empty, in memory. Two indexes guarded by _mutex go with them: _owners maps a token to
 * its account, and _byAccount holds an account's summaries from oldest to newest. Open rebuilds
 * both from the file headers. Add stores the bytes first and indexes them after, then has Trim
 * drop the oldest beyond the limit. List answers from the index alone, while Read looks a token up
 * there before it fetches the bytes.
 */
#include "server/core/RecordingStore.h"

#include <openssl/rand.h>

#include <algorithm>
#include <fstream>
#include <iterator>

#include "server/core/Log.h"
#include "server/core/Store.h"

// Sections: tokens; opening the folder; adding; listing and reading.

namespace BriskoServer {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kExtension = ".brpl";
// Enough for the header of a one-seat recording, whose name is at most 256 bytes.
constexpr size_t kHeaderBytes = 1024;

std::optional<std::string> ReadFile(const fs::path& path, size_t limit = SIZE_MAX) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::string bytes;
  if (limit == SIZE_MAX) {
    bytes.assign(std::istreambuf_iterator<char>(in), {});
  } else {
    bytes.resize(limit);
    in.read(bytes.data(), static_cast<std::streamsize>(limit));
    // A file shorter than the limit is no failure: with a limit of 1024, one of 300 bytes comes
    // back as 300.
    bytes.resize(static_cast<size_t>(in.gcount()));
  }
  return bytes;
}

// Ties on the start time fall back to the token, so the order does not depend on how the folder
// was listed.
bool Older(const ReplaySummary& a, const ReplaySummary& b) {
  return a.startUnix != b.startUnix ? a.startUnix < b.startUnix : a.token < b.token;
}

}  // namespace

// --- tokens ---

std::string RecordingStore::NewToken() {
  unsigned char raw[16];
  if (RAND_bytes(raw, sizeof raw) != 1) return "";
  static constexpr char kHex[] = "0123456789abcdef";
  std::string token;
  for (unsigned char b : raw) {
    // High half first: the byte 0xA7 becomes "a7", and 16 bytes make the 32 characters IsToken
    // asks for.
    token += kHex[b >> 4];
    token += kHex[b & 0xF];
  }
  return token;
}

// Lower-case hex only, so a text that passes holds no dot or separator and PathOf can only name an
// entry directly in the folder.
bool RecordingStore::IsToken(std::string_view text) {
  return text.size() == 32 && std::all_of(text.begin(), text.end(), [](char c) {
           return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
         });
}

// --- opening the folder ---

std::string RecordingStore::FolderFor(const std::string& dbPath) {
  // A server on a shared database has no file of its own to keep them beside: they stay in memory,
  // lost with the process, until the processes share their recordings as well.
  if (Store::IsPostgresAddress(dbPath)) return "";
  // "game.db" keeps its recordings in "game.db.replays".
  return dbPath == ":memory:" || dbPath.empty() ? "" : dbPath + ".replays";
}

std::unique_ptr<RecordingStore> RecordingStore::Open(const std::string& folder, int32_t keepPerAccount,
                                                     std::string& error) {
  // A negative limit becomes 0 here, since Trim casts it to size_t, where -1 would mean
  // practically no limit.
  std::unique_ptr<RecordingStore> store(new RecordingStore(folder, std::max(keepPerAccount, 0)));
  if (folder.empty()) return store;
  std::error_code ec;
  fs::create_directories(folder, ec);
  if (ec || !fs::is_directory(folder, ec)) {
    error = "cannot make the recordings folder " + folder + ": " + (ec ? ec.message() : "not a folder");
    return nullptr;
  }
  size_t skipped = 0;
  // A listing that breaks off ends the loop with ec set; the check below then fails the whole open
  // instead of going on with part of the index.
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const fs::path& path = it->path();
    std::string stem = path.stem().string();
    if (path.extension() == ".tmp") {
      // A write that a stop or a crash cut short: never listed, so never served.
      fs::remove(path, ec);
      continue;
    }
    if (path.extension() != kExtension || !IsToken(stem)) continue;
    std::string why;
    // Only the start of each file is read, so the cost of opening grows with the number of
    // recordings and not with their length.
    std::optional<std::string> head = ReadFile(path, kHeaderBytes);
    std::optional<MatchRecording> r = head ? DecodeRecording(*head, why, true) : std::nullopt;
    if (!r || r->seats.size() != 1) {
      LogWarning("recording " + path.string() + " is not readable (" + (head ? why : "cannot open") +
                 "); left alone, not served");
      ++skipped;
      continue;
    }
    const RecordedSeat& seat = r->seats.front();
    store->Index({stem, seat.uid, r->roomId, r->roomType, r->startUnix, r->durationMs, seat.score, seat.rank,
                  r->players});
  }
  if (ec) {
    error = "cannot read the recordings folder " + folder + ": " + ec.message();
    return nullptr;
  }
  // Taken only after the scan, because Index locks the same mutex for each file.
  std::lock_guard lock(store->_mutex);
  for (auto& [uid, list] : store->_byAccount) {
    std::sort(list.begin(), list.end(), Older);
    store->Trim(uid);
  }
  LogInfo("recordings: " + std::to_string(store->_owners.size()) + " kept in " + folder +
          (skipped ? ", " + std::to_string(skipped) + " unreadable" : ""));
  return store;
}

void RecordingStore::Index(ReplaySummary summary) {
  std::lock_guard lock(_mutex);
  // The token is copied before the move below empties the summary. Entries arrive in folder order;
  // Open sorts them afterwards.
  _owners[summary.token] = summary.uid;
  _byAccount[summary.uid].push_back(std::move(summary));
}

// The caller holds _mutex, and the list must already run from oldest to newest, since entries go
// from the front.
void RecordingStore::Trim(uint32_t uid) {
  std::vector<ReplaySummary>& list = _byAccount[uid];
  while (list.size() > static_cast<size_t>(_keep)) {
    // A reference into the front entry, so that entry must be erased last. A file that cannot be
    // removed still leaves the index and is no longer served, though a later Open would find it
    // again.
    const std::string& token = list.front().token;
    if (_folder.empty()) {
      _memory.erase(token);
    } else {
      std::error_code ec;
      fs::remove(PathOf(token), ec);
    }
    _owners.erase(token);
    list.erase(list.begin());
  }
  if (list.empty()) _byAccount.erase(uid);
}

fs::path RecordingStore::PathOf(std::string_view token) const {
  return _folder / (std::string(token) + std::string(kExtension));
}

// --- adding ---

std::string RecordingStore::Add(const MatchRecording& oneSeat) {
  if (_keep == 0 || oneSeat.seats.size() != 1) return "";
  std::string token = NewToken();
  if (token.empty()) {
    LogError("recordings: no random token to be had; the recording is dropped");
    return "";
  }
  std::string bytes = EncodeRecording(oneSeat);
  if (!_folder.empty()) {
    // Written aside and renamed, so a file under its token is always whole.
    fs::path tmp = _folder / (token + ".tmp");
    {
      std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
      out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
      out.flush();
      if (!out) {
        std::error_code ec;
        fs::remove(tmp, ec);
        LogWarning("recordings: cannot write " + tmp.string() + "; the recording is dropped");
        return "";
      }
    }
    std::error_code ec;
    // The block above has closed the stream by now. The token enters the index only after this
    // succeeds, so List never shows a recording whose file failed to be written.
    fs::rename(tmp, PathOf(token), ec);
    if (ec) {
      fs::remove(tmp, ec);
      LogWarning("recordings: cannot keep " + PathOf(token).string() + ": " + ec.message());
      return "";
    }
  }
  const RecordedSeat& seat = oneSeat.seats.front();
  std::lock_guard lock(_mutex);
  if (_folder.empty()) _memory[token] = std::move(bytes);
  _owners[token] = seat.uid;
  std::vector<ReplaySummary>& list = _byAccount[seat.uid];
  // Appended without sorting: Older decides the order only when Open rebuilds the lists.
  list.push_back({token, seat.uid, oneSeat.roomId, oneSeat.roomType, oneSeat.startUnix, oneSeat.durationMs,
                  seat.score, seat.rank, oneSeat.players});
  // The newest is the one just played, whatever the clock said of the ones before.
  Trim(seat.uid);
  return token;
}

// --- listing and reading ---

std::vector<ReplaySummary> RecordingStore::List(uint32_t uid, size_t limit) const {
  std::lock_guard lock(_mutex);
  std::vector<ReplaySummary> out;
  auto it = _byAccount.find(uid);
  if (it == _byAccount.end()) return out;
  // Walks from the back, so the newest come first; the result is a copy and stays valid after the
  // lock is gone.
  for (auto r = it->second.rbegin(); r != it->second.rend() && out.size() < limit; ++r) out.push_back(*r);
  return out;
}

std::optional<std::string> RecordingStore::Read(std::string_view token) const {
  if (!IsToken(token)) return std::nullopt;
  {
    std::lock_guard lock(_mutex);
    if (_owners.find(token) == _owners.end()) return std::nullopt;
    // Copied under the lock, as a Trim for the same account could erase the bytes.
    if (_folder.empty()) {
      auto it = _memory.find(token);
      return it == _memory.end() ? std::nullopt : std::optional<std::string>(it->second);
    }
  }
  // Read without the lock so a slow disk does not hold up the other calls. If Trim removes the
  // file in between, the open fails and the caller gets nothing, as for an unknown token.
  return ReadFile(PathOf(token));
}

}  // namespace BriskoServer
