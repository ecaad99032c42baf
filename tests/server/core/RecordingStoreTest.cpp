// Keeping recordings: a bounded number per account, newest first, kept across restarts, and nothing
// read for a token that is not a kept one.

#include <gtest/gtest.h>

#include <fstream>

#include "server/core/RecordingStore.h"
#include "support/TempDir.h"

namespace BriskoServer {
namespace {

// Builds the smallest recording the tests need: one account, one seat, one frame. The room id is
// taken from the start time, so 1003 gives 2000003, and the score lets a test tell which recording
// a summary came from.
MatchRecording OneSeat(uint32_t uid, int64_t startUnix, int32_t score) {
  MatchRecording r;
  r.roomId = 2'000'000 + static_cast<uint32_t>(startUnix % 1000);
  r.roomType = 1;
  r.startUnix = startUnix;
  r.players = 10;
  r.seats.push_back({uid, "p" + std::to_string(uid), score, 1, {{0, "frame"}}});
  return r;
}

// Counts regular files directly in the folder, without descending. The iterator throws if the
// folder does not exist, so call it only for a store that has one.
size_t FilesIn(const std::filesystem::path& folder) {
  size_t n = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) n += entry.is_regular_file() ? 1 : 0;
  return n;
}

TEST(RecordingStore, KeepsTheNewestOfEachAccountUpToTheBound) {
  // The same expectations hold with and without a folder on disk; only the file count at the end
  // needs a folder.
  for (bool inMemory : {true, false}) {
    BriskoTestSupport::TempDir dir;
    const std::string folder = inMemory ? "" : (dir.Path() / "db.replays").string();
    std::string error;
    auto store = RecordingStore::Open(folder, 3, error);
    ASSERT_TRUE(store) << error;
    std::vector<std::string> tokens;
    // Starts run from 1000 to 1004. With a bound of 3, the recordings at index 0 and 1 must go and
    // 2 to 4 stay.
    for (int i = 0; i < 5; ++i) tokens.push_back(store->Add(OneSeat(1, 1000 + i, i)));
    // This one is older than all five above, yet it must survive, because the bound counts per
    // account and not over the whole store.
    const std::string other = store->Add(OneSeat(2, 999, 50));
    for (const std::string& t : tokens) EXPECT_TRUE(RecordingStore::IsToken(t)) << t;

    std::vector<ReplaySummary> mine = store->List(1, 10);
    ASSERT_EQ(mine.size(), 3u) << inMemory;
    EXPECT_EQ(mine[0].token, tokens[4]);
    EXPECT_EQ(mine[2].token, tokens[2]);
    EXPECT_EQ(mine[0].score, 4);
    EXPECT_EQ(store->List(1, 2).size(), 2u);
    EXPECT_FALSE(store->Read(tokens[0])) << "dropped beyond the bound";
    EXPECT_FALSE(store->Read(tokens[1]));
    std::string error2;
    auto read = store->Read(tokens[3]);
    ASSERT_TRUE(read);
    EXPECT_EQ(DecodeRecording(*read, error2)->seats.at(0).uid, 1u);
    ASSERT_EQ(store->List(2, 10).size(), 1u);
    EXPECT_EQ(store->List(2, 10)[0].token, other);
    if (!inMemory) {
      // Three files for account 1 and one for account 2.
      EXPECT_EQ(FilesIn(folder), 4u) << "the dropped files are deleted";
    }
  }
}

TEST(RecordingStore, FindsItsFilesAgainAfterARestartAndSkipsWhatIsNotARecording) {
  BriskoTestSupport::TempDir dir;
  const std::string folder = RecordingStore::FolderFor((dir.Path() / "brisko.db").string());
  std::string error;
  std::string older, newer;
  {
    // The inner scope destroys this store before the folder is opened again, so the second one can
    // know only what the files tell it.
    auto store = RecordingStore::Open(folder, 5, error);
    ASSERT_TRUE(store) << error;
    older = store->Add(OneSeat(7, 100, 1));
    newer = store->Add(OneSeat(7, 200, 2));
  }
  // Each temporary stream closes at the end of its statement, so both files are complete on disk
  // before the store opens the folder.
  std::ofstream(std::filesystem::path(folder) / (std::string(32, 'a') + ".brpl")) << "not a recording";
  std::ofstream(std::filesystem::path(folder) / (std::string(32, 'b') + ".tmp")) << "cut short";
  // A lower bound at the next start drops the oldest.
  auto store = RecordingStore::Open(folder, 1, error);
  ASSERT_TRUE(store) << error;
  std::vector<ReplaySummary> list = store->List(7, 10);
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].token, newer);
  EXPECT_EQ(list[0].startUnix, 200);
  EXPECT_TRUE(store->Read(newer));
  EXPECT_FALSE(store->Read(older));
  EXPECT_FALSE(store->Read(std::string(32, 'a'))) << "an unreadable file is not served";
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(folder) / (std::string(32, 'b') + ".tmp")));
}

TEST(RecordingStore, ReadsNothingForWhatIsNotAKeptToken) {
  std::string error;
  auto store = RecordingStore::Open("", 5, error);
  const std::string token = store->Add(OneSeat(1, 1, 1));
  std::string upper = token;
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  // Each probe misses in its own way: empty, one character short, one too long, in the wrong case,
  // with a path in front, and well formed but never added.
  for (const std::string& probe : {std::string(""), token.substr(0, 31), token + "0", upper, "../" + token,
                                   RecordingStore::NewToken()}) {
    EXPECT_FALSE(store->Read(probe)) << probe;
  }
  // The real token still reads, so the refusals above come from the probes and not from a store
  // that lost its recording.
  EXPECT_TRUE(store->Read(token));
  EXPECT_TRUE(RecordingStore::Open("", 0, error)->Add(OneSeat(1, 1, 1)).empty()) << "a bound of 0 keeps none";
}

}  // namespace
}  // namespace BriskoServer
