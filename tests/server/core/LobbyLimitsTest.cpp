// What one account or one address may try in the lobby: guesses at rooms and passwords, new accounts,
// look-alike names and invisible text. The game runs in this process on a manual clock.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <map>
#include <set>
#include <vector>

#include "protocol.pb.h"
#include "server/core/Game.h"
#include "server/core/Log.h"
#include "server/core/Store.h"
#include "server/core/Wire.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

namespace BriskoServer {
namespace {

constexpr const char* kBadName = "用户名为空或无效，请重新登录";
constexpr const char* kTooMany = "操作过于频繁";

// Keeps each session's decoded frames in the order sent, and skips a frame that does not decode.
// Close does nothing, so what a session got stays readable after the game drops it.
class RecordingTransport final : public GameTransport {
 public:
  void Send(SessionId session, std::string frame) override {
    if (std::optional<Envelope> e = DecodeServerFrame(frame)) frames[session].push_back(*e);
  }
  void Close(SessionId) override {}
  std::map<SessionId, std::vector<Envelope>> frames;
};

// Runs a game on a manual clock and gives the tests a player's view of it. Send hands the frame
// straight to the game, and the helpers read the reply from the recorded frames right afterwards,
// so no waiting is needed. Time stands still until a test advances the clock.
class Lobby {
 public:
  explicit Lobby(GameOptions options = {}, const std::string& db = ":memory:") {
    std::string error;
    store = Store::Open(db, error);
    EXPECT_TRUE(store) << error;
    game = std::make_unique<Game>(options, clock, *store, transport);
  }
  SessionId Open(const std::string& address) {
    game->OnOpen(++_last, address);
    return _last;
  }
  template <typename T>
  void Send(SessionId s, const T& message, uint32_t room = 1) {
    game->OnFrame(s, EncodeClientFrame(message, room));
  }
  // The last message of type T the session got, if any.
  template <typename T>
  std::optional<T> Last(SessionId s) {
    // A session without frames gets an empty list here, so the search ends in nullopt. The newest
    // frame is looked at first, because a session that asks twice has two replies of the same
    // type.
    const std::vector<Envelope>& got = transport.frames[s];
    for (auto it = got.rbegin(); it != got.rend(); ++it) {
      T m;
      if (it->proto == T::descriptor()->name() && m.ParsePartialFromString(it->payload)) return m;
    }
    return std::nullopt;
  }
  quarn::PBLoginACK Login(SessionId s, const std::string& name) {
    quarn::PBLoginREQ login;
    login.set_user_name(name);
    Send(s, login);
    return Last<quarn::PBLoginACK>(s).value_or(quarn::PBLoginACK());
  }
  // A new connection from address, logged in as name; its uid (0 when refused).
  SessionId Player(const std::string& address, const std::string& name) {
    SessionId s = Open(address);
    EXPECT_NE(Login(s, name).info().uid(), 0u) << name;
    // Returns the session, not the uid, because Send, Join and CreateRoom take the session. A
    // refused login marks the test failed but lets it run on.
    return s;
  }
  uint32_t CreateRoom(SessionId s, const std::string& password) {
    quarn::PBCreateRoomREQ create;
    create.set_password(password);
    Send(s, create);
    return Last<quarn::PBCreateRoomACK>(s).value_or(quarn::PBCreateRoomACK()).room_id();
  }
  int32_t Join(SessionId s, uint32_t room, const std::string& password) {
    quarn::PBJoinRoomREQ join;
    join.set_room_id(room);
    join.set_password(password);
    Send(s, join);
    return Last<quarn::PBJoinRoomACK>(s).value_or(quarn::PBJoinRoomACK()).ret();
  }

  ManualClock clock;
  std::unique_ptr<Store> store;
  RecordingTransport transport;
  // Declared after the clock, store and transport so that it is destroyed before them, as it works
  // on all three.
  std::unique_ptr<Game> game;

 private:
  SessionId _last = 0;
};

TEST(LobbyLimits, FiveWrongGuessesMakeTheGuesserWaitAndWhileItWaitsEvenTheRightPasswordIsRefused) {
  BriskoTestSupport::LogCapture capture;
  SetLogLevel(LogLevel::kInfo);
  Lobby lobby;
  SessionId owner = lobby.Player("192.0.2.1", "owner");
  uint32_t room = lobby.CreateRoom(owner, "4321");
  SessionId guesser = lobby.Player("198.51.100.7", "guesser");
  // The fifth miss is still answered 1002, as a plain wrong password; the wait it starts is felt
  // from the sixth try on.
  for (const char* guess : {"0000", "0001", "0002", "0003", "0004"})
    EXPECT_EQ(lobby.Join(guesser, room, guess), 1002) << guess;
  EXPECT_EQ(lobby.Join(guesser, room, "4321"), 1010);
  EXPECT_EQ(lobby.Join(guesser, room + 1, "4321"), 1010) << "nor another room";
  lobby.clock.Advance(59'000);
  EXPECT_EQ(lobby.Join(guesser, room, "4321"), 1010);
  // 59,000 + 1,000 ms is exactly one minute after the fifth miss, so the joins refused meanwhile
  // have not made the wait longer.
  lobby.clock.Advance(1'000);
  EXPECT_EQ(lobby.Join(guesser, room, "4321"), 0);
  // One line for the burst, none for each guess.
  EXPECT_EQ(capture.Count(Engine::LogLevel::kWarning, "wrong room numbers or passwords within a minute"), 1u);
  EXPECT_FALSE(capture.Contains("0003"));
}

TEST(LobbyLimits, TheWaitHoldsEveryAccountOfTheAddressAndEveryAddressOfTheAccount) {
  Lobby lobby;
  SessionId owner = lobby.Player("192.0.2.1", "owner");
  uint32_t room = lobby.CreateRoom(owner, "pw");
  SessionId first = lobby.Player("198.51.100.7", "first");
  // Five numbers from 100,000 to 100,004 count as misses just as five wrong passwords do, and the
  // wait they start is kept for both the account and its address.
  for (int i = 0; i < 5; ++i)
    lobby.Join(first, 100'000 + static_cast<uint32_t>(i), "");  // numbers, not passwords
  SessionId sameAddress = lobby.Player("198.51.100.7", "second");
  EXPECT_EQ(lobby.Join(sameAddress, room, "pw"), 1010);
  SessionId sameAccount = lobby.Player("203.0.113.9", "first");
  EXPECT_EQ(lobby.Join(sameAccount, room, "pw"), 1010);
  // Being used by a waiting account does not hold up the address itself: another account joins
  // from it at once.
  SessionId elsewhere = lobby.Player("203.0.113.9", "third");
  EXPECT_EQ(lobby.Join(elsewhere, room, "pw"), 0);
}

TEST(LobbyLimits, RoomNumbersAreUnpredictableUniqueAndKeepTheirDigits) {
  std::vector<std::vector<uint32_t>> drawn;
  for (int game = 0; game < 2; ++game) {
    Lobby lobby;  // the same seed both times
    std::vector<uint32_t> numbers;
    for (int i = 0; i < 30; ++i) {
      // Thirty new accounts are more than the ten one address may make, so this relies on an empty
      // address not being counted.
      uint32_t room = lobby.CreateRoom(lobby.Player("", "host" + std::to_string(i)), "");
      EXPECT_GE(room, 100'000u);
      EXPECT_LE(room, 999'999u);
      numbers.push_back(room);
    }
    SessionId solo = lobby.Player("", "solo");
    lobby.Send(solo, quarn::PBSoloRoomREQ());
    uint32_t soloRoom =
        lobby.Last<quarn::PBRoomStateNotify>(solo).value_or(quarn::PBRoomStateNotify()).room_id();
    // Solo rooms have seven digits and the rooms players create have six, so the two kinds cannot
    // share a number.
    EXPECT_GE(soloRoom, 1'000'000u);
    EXPECT_LE(soloRoom, 9'999'999u);
    EXPECT_EQ(std::set<uint32_t>(numbers.begin(), numbers.end()).size(), numbers.size());
    drawn.push_back(numbers);
  }
  EXPECT_NE(drawn[0], drawn[1]) << "the seed does not give them away";
  GameOptions seeded;
  // Drawing from the seed makes the numbers repeatable: two games with the same options and the
  // same steps give their first room the same number.
  seeded.roomNumbering = RoomNumbering::kFromSeed;
  Lobby a(seeded), b(seeded);
  EXPECT_EQ(a.CreateRoom(a.Player("", "host"), ""), b.CreateRoom(b.Player("", "host"), ""));
}

TEST(LobbyLimits, AnAddressMakesTenNewAccountsAndThenWaitsWhileKnownAccountsLogIn) {
  Lobby lobby;
  for (int i = 0; i < 10; ++i) lobby.Player("198.51.100.7", "new" + std::to_string(i));
  quarn::PBLoginACK refused = lobby.Login(lobby.Open("198.51.100.7"), "new10");
  EXPECT_EQ(refused.info().uid(), 0u);
  EXPECT_EQ(refused.error_msg(), kTooMany);
  EXPECT_NE(lobby.Login(lobby.Open("198.51.100.7"), "new3").info().uid(), 0u) << "an account it has";
  EXPECT_NE(lobby.Login(lobby.Open("203.0.113.9"), "other").info().uid(), 0u) << "another address";
  // The clock has not moved since the first account was made, so this is ten minutes after all of
  // them.
  lobby.clock.Advance(600'000);
  EXPECT_NE(lobby.Login(lobby.Open("198.51.100.7"), "new10").info().uid(), 0u);
}

TEST(LobbyLimits, ALookAlikeNameLogsIntoTheSameAccountAndANameOfNothingIsRefused) {
  Lobby lobby;
  uint32_t bob = lobby.Login(lobby.Open(""), "bob").info().uid();
  ASSERT_NE(bob, 0u);
  // Some literals are split because a hex escape takes in every hex digit that follows: unsplit,
  // the first b of bob would become part of the last byte. Where an o follows, no split is needed.
  for (const char* same : {"bob ", "b\xe2\x80\x8bob",
                           "\xe2\x80\xae"
                           "bob",
                           "\xe3\x80\x80"
                           "bob"}) {
    quarn::PBLoginACK ack = lobby.Login(lobby.Open(""), same);
    EXPECT_EQ(ack.info().uid(), bob) << same;
    EXPECT_EQ(ack.info().name(), "bob") << same;
  }
  // Once the invisible parts are taken out, nothing is left to name an account, so the login is
  // refused.
  for (const char* nothing : {"\xe2\x80\x8b", " ", "\xe2\x80\xa8"})
    EXPECT_EQ(lobby.Login(lobby.Open(""), nothing).error_msg(), kBadName) << nothing;
}

TEST(LobbyLimits, ChatReachesTheRoomWithoutInvisibleCodePoints) {
  Lobby lobby;
  SessionId host = lobby.Player("", "host");
  SessionId guest = lobby.Player("", "guest");
  ASSERT_EQ(lobby.Join(guest, lobby.CreateRoom(host, ""), ""), 0);
  quarn::PBSendMsgREQ chat;
  chat.set_msg(
      "a\xe2\x80\xae"
      "b\xe2\x80\xa8"
      "c\xe2\x80\x8b"
      "d");
  lobby.Send(guest, chat);
  ASSERT_TRUE(lobby.Last<quarn::PBUserMsgNotify>(host));
  EXPECT_EQ(lobby.Last<quarn::PBUserMsgNotify>(host)->msg(), "abcd");
  chat.set_msg("\xe2\x80\x8b\xe2\x80\x8b");
  lobby.Send(guest, chat);
  EXPECT_EQ(lobby.Last<quarn::PBSendMsgACK>(guest)->ret(), 1013);
}

// Accounts stored before names were read this way: each is renamed to its reading where that is free,
// and the others keep their names and still log in under them exactly as before.
TEST(LobbyLimits, StoredNamesAreReadAgainAndTheirOwnersStillLogIn) {
  SetLogLevel(LogLevel::kSilent);
  // Declared before the lobby so that the folder outlives the store that has a file open in it.
  BriskoTestSupport::TempDir dir;
  const std::string path = (dir.Path() / "old.db").string();
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  // The old table is filled by plain SQL because logging in could no longer make these names: 'bob
  // ' would now read as 'bob'. The uids are given outright so that the cases below can name them.
  const char* sql =
      "CREATE TABLE users (uid INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT NOT NULL UNIQUE, head_url TEXT "
      "NOT "
      "NULL DEFAULT '', province TEXT NOT NULL DEFAULT '', create_time INTEGER NOT NULL, finish_guide "
      "INTEGER "
      "NOT NULL DEFAULT 0, day INTEGER NOT NULL DEFAULT 0, vigor INTEGER NOT NULL DEFAULT 5, vigor_grants "
      "INTEGER NOT NULL DEFAULT 0, score INTEGER NOT NULL DEFAULT 0, win_score INTEGER NOT NULL DEFAULT 0, "
      "hell_score INTEGER NOT NULL DEFAULT 0, win_times INTEGER NOT NULL DEFAULT 0, clear_times INTEGER NOT "
      "NULL DEFAULT 0, all_score INTEGER NOT NULL DEFAULT 0, all_win_score INTEGER NOT NULL DEFAULT 0, "
      "all_hell_score INTEGER NOT NULL DEFAULT 0, all_win_times INTEGER NOT NULL DEFAULT 0, all_clear_times "
      "INTEGER NOT NULL DEFAULT 0);"
      "CREATE TABLE account_secrets (uid INTEGER PRIMARY KEY REFERENCES users(uid), salt BLOB NOT NULL, "
      "digest BLOB NOT NULL, bound_time INTEGER NOT NULL); PRAGMA user_version = 1;"
      "INSERT INTO users (uid, name, create_time) VALUES (1, 'bob ', 0), (2, 'bob', 0), (3, 'e\xcc\x81', 0),"
      " (4, '\xe2\x80\x8b\xe2\x80\x8b', 0), (5, '\xe2\x80\xae"
      "evil', 0);";
  ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(db);
  Lobby lobby({}, path);
  // A name stored exactly as sent wins over its reading. 'bob ' therefore reaches account 1,
  // although it reads as 'bob', which is account 2; the variant with an invisible character inside
  // matches no stored name and goes by its reading to 2. Accounts 3 and 5 were renamed, so both
  // their old and new spellings lead to them.
  const struct {
    std::string sent;
    uint32_t uid;
    std::string name;
  } cases[] = {
      {"bob ", 1, "bob "},  // its reading is account 2's name: kept
      {"bob", 2, "bob"},
      {"b\xe2\x80\x8bob", 2, "bob"},
      {"e\xcc\x81", 3, "\xc3\xa9"},  // renamed to the composed form
      {"\xc3\xa9", 3, "\xc3\xa9"},
      {"\xe2\x80\x8b\xe2\x80\x8b", 4, "\xe2\x80\x8b\xe2\x80\x8b"},  // nothing visible: kept
      {"\xe2\x80\xae"
       "evil",
       5, "evil"},
      {"evil", 5, "evil"},
  };
  for (const auto& c : cases) {
    quarn::PBLoginACK ack = lobby.Login(lobby.Open(""), c.sent);
    EXPECT_EQ(ack.info().uid(), c.uid) << c.sent;
    EXPECT_EQ(ack.info().name(), c.name) << c.sent;
  }
  // Account 4 is named by two of these characters; a single one matches no stored name, so it is
  // refused like any new name without visible text.
  EXPECT_EQ(lobby.Login(lobby.Open(""), "\xe2\x80\x8b").error_msg(), kBadName) << "no new name of nothing";
}

}  // namespace
}  // namespace BriskoServer
