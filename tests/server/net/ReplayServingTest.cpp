// Recorded matches on the real server: listed only to the account that played, served by their
// token over HTTP, and 404 for anything else.

#include <gtest/gtest.h>

#include <algorithm>
#include <boost/asio/ip/tcp.hpp>
#include <sstream>

#include "server/core/Deal.h"
#include "recording/MatchRecording.h"
#include "server/core/Rng.h"
#include "server/core/Wire.h"
#include "support/server/ServerHarness.h"

namespace BriskoServer::Testing {
namespace {

// The status line and the body of one GET.
std::pair<std::string, std::string> HttpGet(uint16_t port, const std::string& target,
                                            const std::string& method = "GET") {
  // The read below runs until the server closes the stream, so the request asks for Connection:
  // close; on a connection kept open it would go on waiting.
  boost::asio::ip::tcp::iostream s("127.0.0.1", std::to_string(port));
  s << method << " " << target << " HTTP/1.1\r\nHost: localhost\r\nConnection: close\r\n\r\n" << std::flush;
  std::ostringstream all;
  all << s.rdbuf();
  std::string text = all.str();
  size_t headEnd = text.find("\r\n\r\n");
  return {text.substr(0, text.find("\r\n")), headEnd == std::string::npos ? "" : text.substr(headEnd + 4)};
}

// Clears what the client has already received before asking, so that the answer waited for belongs
// to this request. The result is also empty when no answer comes.
std::vector<quarn::PBReplayInfo> ListOf(TestPlayer& player) {
  player.Client().Clear();
  player.Send(quarn::PBReplayListREQ());
  auto ack = player.Client().Wait<quarn::PBReplayListACK>();
  if (!ack) return {};
  return {ack->replays().begin(), ack->replays().end()};
}

// Plays by picking whenever a pick is possible and moves the harness clock on by 500 only when
// none is. The 4000 rounds bound a match that never ends. The assertion at the end returns from
// this helper alone, so a caller's test runs on after a failure here.
void PlaySolo(ServerHarness& harness, TestPlayer& player) {
  player.Send(quarn::PBSoloRoomREQ());
  for (int i = 0; i < 4000 && !player.Ended(); ++i) {
    player.Pump();
    if (!player.PickOne()) harness.Advance(500);
  }
  ASSERT_TRUE(player.Ended());
}

TEST(ReplayServing, TheAccountThatPlayedGetsItsTokenAndTheRecordingAndNobodyElseDoes) {
  ServerHarness harness;
  TestPlayer alice(harness, "alice");
  TestPlayer bob(harness, "bob");
  PlaySolo(harness, alice);

  std::vector<quarn::PBReplayInfo> list = ListOf(alice);
  ASSERT_EQ(list.size(), 1u);
  const quarn::PBReplayInfo& entry = list[0];
  EXPECT_EQ(entry.room_type(), 1) << "the solo challenge is a match room of one seat";
  EXPECT_EQ(entry.players(), 1);
  EXPECT_EQ(entry.rank(), 1);
  EXPECT_EQ(entry.score(), alice.EndNotice().info(0).score());
  EXPECT_GT(entry.duration_ms(), 0);
  EXPECT_TRUE(ListOf(bob).empty()) << "another account hears of no recording but its own";

  auto [status, body] = HttpGet(harness.Port(), "/replay/" + entry.token());
  ASSERT_EQ(status, "HTTP/1.1 200 OK");
  std::string error;
  std::optional<MatchRecording> r = DecodeRecording(body, error);
  ASSERT_TRUE(r) << error;
  ASSERT_EQ(r->seats.size(), 1u);
  EXPECT_EQ(r->seats[0].uid, alice.Uid());
  EXPECT_EQ(r->roomId, entry.room_id());
  // What the seat received, in order: the room first, the end among the last, times never going back.
  const std::vector<RecordedFrame>& frames = r->seats[0].frames;
  // A full match leaves far more than a handful of frames; stopping here on a short list also
  // keeps front() below off an empty vector.
  ASSERT_GT(frames.size(), 100u);
  EXPECT_EQ(DecodeServerFrame(frames.front().envelope)->proto, "PBRoomStateNotify");
  bool ended = false;
  // Once the end notice is seen the flag stays set, so frames may follow it. Equal times are
  // allowed, since several frames can share a millisecond.
  for (size_t i = 0; i < frames.size(); ++i) {
    ended = ended || DecodeServerFrame(frames[i].envelope)->proto == "PBRoomEndNotify";
    if (i > 0) {
      EXPECT_GE(frames[i].atMs, frames[i - 1].atMs);
    }
  }
  EXPECT_TRUE(ended);
  // The seed deals the same pile again: the start notice shows the same uncovered quarters.
  quarn::PBRoomStartNotify start;
  // Without a start notice the message stays empty, which the check on pos_size() below catches
  // before the comparison could pass over nothing.
  for (const RecordedFrame& f : frames) {
    auto e = DecodeServerFrame(f.envelope);
    if (e->proto == "PBRoomStartNotify") start.ParseFromString(e->payload);
  }
  // The seed alone does not fix the pile: the shape must be the one the solo match was dealt with,
  // here 120 cards and at most 5 held, or the same seed gives other cards.
  DealShape solo;
  solo.cardCount = 120;
  solo.maxHeld = 5;
  Rng seeded(r->dealSeed);
  Deal again = DealPile(solo, seeded);
  ASSERT_GT(start.pos_size(), 0);
  // Cards are matched by their index, not by their place in the list, and the notice may show only
  // part of the pile. Its id is the card's kind and its height the card's layer.
  for (const quarn::PBPosInfo& q : start.pos()) {
    auto card = std::find_if(again.cards.begin(), again.cards.end(),
                             [&](const Card& c) { return c.index == q.index(); });
    ASSERT_NE(card, again.cards.end()) << q.index();
    EXPECT_EQ(card->kind, q.id());
    EXPECT_EQ(card->layer, q.height());
  }

  // Anything but a kept token is one and the same 404.
  const std::string unknown = "/replay/" + std::string(32, '0');
  // This answer is the yardstick: an empty token, one a character short, a path leading upwards
  // and a real token with a query must all give the same body, so a reply does not tell why it
  // missed.
  auto [missStatus, missBody] = HttpGet(harness.Port(), unknown);
  for (const std::string& target :
       {std::string("/replay/"), "/replay/" + entry.token().substr(1), std::string("/replay/../brisko.db"),
        "/replay/" + entry.token() + "?x=1"}) {
    auto [s, b] = HttpGet(harness.Port(), target);
    EXPECT_EQ(s, "HTTP/1.1 404 Not Found") << target;
    EXPECT_EQ(b, missBody) << target;
  }
  EXPECT_EQ(missStatus, "HTTP/1.1 404 Not Found");
  EXPECT_NE(HttpGet(harness.Port(), "/replay/" + entry.token(), "POST").first, "HTTP/1.1 200 OK");
}

// Each seat of a private room's round gets a recording of its own; the tutorial gets none.
TEST(ReplayServing, EverySeatOfAPrivateRoundIsRecordedAndTheTutorialIsNot) {
  ServerHarness harness;
  TestPlayer host(harness, "host"), guest(harness, "guest"), learner(harness, "learner");
  host.Send(quarn::PBCreateRoomREQ());
  auto created = host.Client().Wait<quarn::PBCreateRoomACK>();
  ASSERT_TRUE(created);
  quarn::PBJoinRoomREQ join;
  join.set_room_id(created->room_id());
  guest.Send(join);
  // Waiting for the join here means both seats are taken before either player reports ready.
  ASSERT_TRUE(guest.Client().Wait<quarn::PBJoinRoomACK>());
  quarn::PBPlayerStateREQ ready;
  ready.set_room_id(created->room_id());
  ready.set_state(2);
  for (TestPlayer* p : {&host, &guest}) {
    p->SetRoomId(created->room_id());
    p->Send(ready);
  }
  learner.Send(quarn::PBGuideRoomREQ());
  // The private round and the tutorial run side by side on one clock, so the loop goes on until
  // all three players have ended.
  for (int i = 0; i < 4000 && !(host.Ended() && guest.Ended() && learner.Ended()); ++i) {
    bool picked = false;
    for (TestPlayer* p : {&host, &guest, &learner}) {
      p->Pump();
      // PickOne() stands before picked in the expression on purpose: the other way round, one
      // player's pick would short-circuit the rest, and they would get no turn in this pass.
      picked = (!p->Ended() && p->PickOne()) || picked;
    }
    if (!picked) harness.Advance(500);
  }
  ASSERT_TRUE(host.Ended() && guest.Ended() && learner.Ended());

  std::vector<quarn::PBReplayInfo> hosts = ListOf(host), guests = ListOf(guest);
  ASSERT_EQ(hosts.size(), 1u);
  ASSERT_EQ(guests.size(), 1u);
  for (const auto& entry : {hosts[0], guests[0]}) {
    EXPECT_EQ(entry.room_type(), 2);
    EXPECT_EQ(entry.room_id(), created->room_id());
    EXPECT_EQ(entry.players(), 2);
  }
  EXPECT_NE(hosts[0].token(), guests[0].token()) << "one recording, and one token, per seat";
  std::string error;
  // at(0) throws on a recording without seats, where an index would read past the end.
  auto guestsOwn = DecodeRecording(HttpGet(harness.Port(), "/replay/" + guests[0].token()).second, error);
  ASSERT_TRUE(guestsOwn) << error;
  EXPECT_EQ(guestsOwn->seats.at(0).uid, guest.Uid()) << "the guest's token holds the guest's frames only";
  EXPECT_TRUE(ListOf(learner).empty()) << "the tutorial is not recorded";
}

TEST(ReplayServing, NothingIsRecordedWhenTheServerKeepsNone) {
  ServerOptions options;
  // Zero recordings per account turns the list off but not the game: PlaySolo still has to reach
  // the end of its match.
  options.replaysPerAccount = 0;
  ServerHarness harness(options);
  TestPlayer alice(harness, "alice");
  PlaySolo(harness, alice);
  EXPECT_TRUE(ListOf(alice).empty());
}

}  // namespace
}  // namespace BriskoServer::Testing
