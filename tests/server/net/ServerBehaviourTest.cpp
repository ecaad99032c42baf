// Behaviour at the edges: notice pages, refusals, floods, lost connections, chat, modes.

#include <gtest/gtest.h>

#include <boost/asio/ip/tcp.hpp>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <thread>

#include "support/TempDir.h"
#include "support/server/ServerHarness.h"
#include "support/server/WireValue.h"

namespace BriskoServer::Testing {
namespace {

using namespace std::chrono_literals;

// Sends raw request bytes and returns everything the server answers until it closes.
std::string HttpExchange(uint16_t port, const std::string& request) {
  // If the connection fails, the stream goes into its failed state, the write and the read do
  // nothing, and the caller gets an empty string. Every check for a status at the start then
  // fails, so a dead server can't pass for an answer.
  boost::asio::ip::tcp::iostream s("127.0.0.1", std::to_string(port));
  // The stream buffers its output. The flush puts the whole request on the wire before the read
  // below starts waiting for an answer.
  s << request << std::flush;
  std::ostringstream all;
  // Copying the buffer runs until end of stream and has no timeout of its own, so this returns
  // only once the server has closed the connection.
  all << s.rdbuf();
  return all.str();
}

std::string HttpGet(uint16_t port, const std::string& target) {
  // "Connection: close" makes the server end the connection after one answer, which HttpExchange
  // needs in order to return. The target goes in as it is, without escaping or normalising, so
  // that tests can send "..", "%2e" and broken escapes.
  return HttpExchange(port, "GET " + target + " HTTP/1.1\r\nHost: localhost\r\nConnection: close\r\n\r\n");
}

TEST(NoticePages, AreServedOnTheGamePortAndNothingOutsideTheWebRoot) {
  ServerHarness harness;
  std::string log = HttpGet(harness.Port(), "/brisko/UpdateLog.html");
  // rfind with position 0 can match only at index 0 and gives npos otherwise, so comparing with 0
  // tests for a prefix without searching the whole answer. The same form is used for every status
  // in these tests.
  EXPECT_EQ(log.rfind("HTTP/1.1 200", 0), 0u) << log.substr(0, 80);
  EXPECT_NE(log.find("text/html"), std::string::npos);
  EXPECT_NE(log.find("更新日志"), std::string::npos);
  // The query is not part of the file name: with "?v=2" the page is still found.
  EXPECT_EQ(HttpGet(harness.Port(), "/brisko/privacy.html?v=2").rfind("HTTP/1.1 200", 0), 0u);
  // Among these are plain and percent-encoded climbs, a path that leaves the web root and comes
  // back into it, bare directories, an invalid escape and an absolute system path. All get the
  // same 404, so the status doesn't tell a forbidden path from a missing one.
  for (const char* target : {"/brisko/../../../CMakeLists.txt", "/brisko/%2e%2e/%2e%2e/CMakeLists.txt",
                             "/../web/brisko/privacy.html", "/brisko/missing.html", "/", "/brisko",
                             "/brisko/%zz", "/etc/passwd"}) {
    EXPECT_EQ(HttpGet(harness.Port(), target).rfind("HTTP/1.1 404", 0), 0u) << target;
  }
}

TEST(NoticePages, DotFilesAreNeverServedNorReachedThroughALink) {
  // Declared before the server, so it is destroyed after it and the directory object outlives the
  // server that reads from it.
  BriskoTestSupport::TempDir root;
  std::filesystem::create_directories(root.Path() / "notes" / ".git");
  // Each file holds a known phrase that the checks below look for in the answers. The temporary
  // stream closes at the end of its statement, so the text is written out before the server
  // starts.
  for (const char* file : {"page.html", ".secret", "notes/.git/config", "notes/.env"})
    std::ofstream(root.Path() / file) << "contents of " << file;
  // The link has a harmless name and only its target is a dot file. A check of the requested path
  // alone would let it through; the resolved file has to be checked too.
  std::filesystem::create_symlink(root.Path() / ".secret", root.Path() / "link.html");
  ServerOptions options;
  options.webRoot = root.Path().string();
  Server server(options);
  std::string error;
  uint16_t port = server.Start(error);
  ASSERT_NE(port, 0) << error;
  // This shows that the temporary root is the one being served. Without it, the 404s below could
  // come merely from a wrong root.
  EXPECT_EQ(HttpGet(port, "/page.html").rfind("HTTP/1.1 200", 0), 0u);
  // "/%2esecret" decodes to "/.secret", so the dot has to be looked for after decoding.
  for (const char* target : {"/.secret", "/%2esecret", "/notes/.git/config", "/notes/.env", "/link.html"}) {
    std::string answer = HttpGet(port, target);
    EXPECT_EQ(answer.rfind("HTTP/1.1 404", 0), 0u) << target;
    // The status alone isn't enough: a 404 whose body carried the file would still give it away.
    EXPECT_EQ(answer.find("contents of"), std::string::npos) << target;
  }
}

TEST(NoticePages, OverLongRequestsAreAnsweredWithTheirStatus) {
  ServerHarness harness;
  struct Case {
    std::string request;
    // Only the start of the status line, up to the code; the reason phrase is left open.
    const char* status;
  };
  const std::string host = "Host: localhost\r\n";
  // The fields come to 18,890 bytes: 10 of 17 bytes, 90 of 18 and 900 of 19. No single one is
  // long, so a limit on the length of one field would not catch them.
  std::string smallFields;
  for (int i = 0; i < 1000; ++i)
    smallFields += "X-" + std::to_string(i) + ": " + std::string(10, 'f') + "\r\n";
  // The three statuses tell the client which part was too long: 414 for the target, 431 for the
  // header fields, 413 for the body.
  const std::vector<Case> cases = {
      {"GET /" + std::string(9000, 'a') + " HTTP/1.1\r\n" + host + "\r\n", "HTTP/1.1 414"},
      {"GET /" + std::string(3000, 'a') + " HTTP/1.1\r\n" + host + "\r\n", "HTTP/1.1 414"},
      {"GET /brisko/privacy.html HTTP/1.1\r\n" + host + "X-Big: " + std::string(10000, 'b') + "\r\n\r\n",
       "HTTP/1.1 431"},
      // About the same size in a thousand small fields.
      {"GET /brisko/privacy.html HTTP/1.1\r\n" + host + smallFields + "\r\n", "HTTP/1.1 431"},
      {"GET /brisko/privacy.html HTTP/1.1\r\n" + host + "Content-Length: 5000\r\n\r\n" +
           std::string(5000, 'c'),
       "HTTP/1.1 413"},
  };
  // Each case has a connection of its own. These requests don't ask for a close, so HttpExchange
  // comes back only because the server closes by itself after such an error.
  for (const Case& c : cases) {
    std::string answer = HttpExchange(harness.Port(), c.request);
    EXPECT_EQ(answer.rfind(c.status, 0), 0u) << c.status << ": " << answer.substr(0, 60);
  }
  // The server is still serving.
  EXPECT_EQ(HttpGet(harness.Port(), "/brisko/privacy.html").rfind("HTTP/1.1 200", 0), 0u);
}

TEST(Login, RefusesBadNamesWithATextAndKeepsOneAccountPerName) {
  ServerHarness harness;
  ProtocolClient client(harness.Loop());
  std::string error;
  ASSERT_TRUE(client.Connect("127.0.0.1", harness.Port(), error));
  // An empty name, one of 200 characters, one with a line break, bytes that are not UTF-8, and
  // U+0085, which is valid UTF-8 but a control character. All five go over one connection, so a
  // refused login must leave it open for another try.
  for (const std::string& bad : {std::string(), std::string(200, 'a'), std::string("a\nb"),
                                 std::string("\xff\xfe"), std::string("next\xc2\x85line")}) {
    quarn::PBLoginREQ login;
    login.set_user_name(bad);
    client.Send(login, 1);
    auto ack = client.Wait<quarn::PBLoginACK>();
    ASSERT_TRUE(ack);
    // A refusal is a text without account info; the answer must never carry both.
    EXPECT_FALSE(ack->error_msg().empty());
    EXPECT_FALSE(ack->has_info());
  }
  // Nothing but a login works before one is accepted.
  client.Send(quarn::PBAddQueueREQ(), 1);
  auto refused = client.Wait<quarn::PBAddQueueACK>();
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->ret(), Wire(ResultCode::kNotLoggedIn));

  TestPlayer first(harness, "同名");
  TestPlayer again(harness, "同名");
  // An equal uid shows that the second login found the existing account instead of making a new
  // one.
  EXPECT_EQ(first.Uid(), again.Uid());
  // The newer connection takes the account over; the older one is closed.
  EXPECT_TRUE(first.Client().WaitClosed(2000ms));
  EXPECT_TRUE(again.Client().Connected());
}

TEST(Login, ARepeatedLoginOnTheSameConnectionStartsOver) {
  ServerHarness harness;
  TestPlayer p(harness, "again"), other(harness, "other");
  // The room gets a second member because only someone else in it can observe that the player's
  // seat was given up.
  p.Send(quarn::PBCreateRoomREQ());
  uint32_t room = p.Client().Wait<quarn::PBCreateRoomACK>()->room_id();
  quarn::PBJoinRoomREQ join;
  join.set_room_id(room);
  other.Send(join);
  ASSERT_EQ(other.Client().Wait<quarn::PBJoinRoomACK>()->ret(), Wire(ResultCode::kOk));
  // The client re-logs in when it believes the connection lost, and drops its room: so does the server.
  quarn::PBLoginREQ login;
  login.set_user_name("again");
  login.set_sdk_user_name("");
  p.Client().Send(login, 1);
  auto ack = p.Client().Wait<quarn::PBLoginACK>();
  ASSERT_TRUE(ack);
  EXPECT_EQ(ack->info().uid(), p.Uid());
  // The other member is told at once, without the clock moving: a repeated login gives the seat up
  // and does not start a grace period.
  auto left = other.Client().Wait<quarn::PBLeaveRoomNotify>();
  ASSERT_TRUE(left);
  EXPECT_EQ(left->uid(), p.Uid());
  // Queueing is refused with kAlreadyInRoom while the server still has the player in a room, so
  // kOk here proves that the old room is forgotten on the server's side as well.
  p.Send(quarn::PBAddQueueREQ());
  EXPECT_EQ(p.Client().Wait<quarn::PBAddQueueACK>()->ret(), Wire(ResultCode::kOk));
  // A login under another name on a logged-in connection is refused.
  login.set_user_name("someone else");
  p.Client().Send(login, 1);
  auto refused = p.Client().Wait<quarn::PBLoginACK>();
  ASSERT_TRUE(refused);
  EXPECT_FALSE(refused->error_msg().empty());
}

TEST(Rooms, OneConnectionCannotActInAnotherPlayersRoom) {
  ServerHarness harness;
  TestPlayer owner(harness, "owner"), stranger(harness, "stranger");
  quarn::PBCreateRoomREQ create;
  owner.Send(create);
  auto created = owner.Client().Wait<quarn::PBCreateRoomACK>();
  ASSERT_TRUE(created);
  // The stranger names the owner's room in the envelope and in the requests: the server goes by the
  // connection's own state.
  stranger.SetRoomId(created->room_id());
  quarn::PBPlayerStateREQ ready;
  ready.set_room_id(created->room_id());
  // State 2 is the one that counts as ready; a round starts when everyone in the room has sent it.
  ready.set_state(2);
  stranger.Send(ready);
  auto readyAck = stranger.Client().Wait<quarn::PBPlayerStateACK>();
  ASSERT_TRUE(readyAck);
  EXPECT_EQ(readyAck->ret(), Wire(ResultCode::kNotInRoom));
  quarn::PBLeaveRoomREQ leave;
  leave.set_room_id(created->room_id());
  stranger.Send(leave);
  auto leaveAck = stranger.Client().Wait<quarn::PBLeaveRoomACK>();
  ASSERT_TRUE(leaveAck);
  EXPECT_EQ(leaveAck->ret(), Wire(ResultCode::kNotInRoom));
  quarn::PBSendMsgREQ chat;
  chat.set_msg("hi");
  stranger.Send(chat);
  auto chatAck = stranger.Client().Wait<quarn::PBSendMsgACK>();
  ASSERT_TRUE(chatAck);
  EXPECT_EQ(chatAck->ret(), Wire(ResultCode::kNotInRoom));
  // The refused line must not have been delivered either. That nothing arrives can only be shown
  // by waiting, and the stranger's refusal is already in, so a short wait is enough.
  EXPECT_FALSE(owner.Client().WaitFor("PBUserMsgNotify", 100ms));
}

// The ready players have no prepare button any more, so the one who held the round up leaving must
// start it.
TEST(Rooms, WhenTheLastPlayerWhoIsNotReadyLeavesTheRoundStarts) {
  ServerHarness harness;
  TestPlayer a(harness, "ready1"), b(harness, "ready2"), c(harness, "dawdler");
  a.Send(quarn::PBCreateRoomREQ());
  auto created = a.Client().Wait<quarn::PBCreateRoomACK>();
  ASSERT_TRUE(created);
  quarn::PBJoinRoomREQ join;
  join.set_room_id(created->room_id());
  // Both join before anyone is ready, so the room holds three when the first ready arrives and
  // can't start early.
  for (TestPlayer* p : {&b, &c}) {
    p->Send(join);
    ASSERT_EQ(p->Client().Wait<quarn::PBJoinRoomACK>()->ret(), Wire(ResultCode::kOk));
  }
  quarn::PBPlayerStateREQ ready;
  ready.set_room_id(created->room_id());
  ready.set_state(2);
  for (TestPlayer* p : {&a, &b}) {
    p->SetRoomId(created->room_id());
    p->Send(ready);
    ASSERT_EQ(p->Client().Wait<quarn::PBPlayerStateACK>()->ret(), Wire(ResultCode::kOk));
  }
  // Two ready out of three must not start the round; otherwise the start seen further down would
  // prove nothing about the leaving.
  EXPECT_FALSE(a.Client().WaitFor("PBRoomStartNotify", 100ms));
  c.SetRoomId(created->room_id());
  // The body names no room. The player leaves the one the server has for this connection.
  c.Send(quarn::PBLeaveRoomREQ());
  ASSERT_EQ(c.Client().Wait<quarn::PBLeaveRoomACK>()->ret(), Wire(ResultCode::kOk));
  for (TestPlayer* p : {&a, &b}) {
    auto start = p->Client().Wait<quarn::PBRoomStartNotify>();
    ASSERT_TRUE(start);
    EXPECT_EQ(start->room_id(), created->room_id());
    EXPECT_GT(start->pos_size(), 0);
  }
  // The one who left must not be counted into the round his leaving started.
  EXPECT_FALSE(c.Client().WaitFor("PBRoomStartNotify", 100ms));
}

TEST(Rooms, RefusalsCarryResultCodes) {
  ServerHarness harness;
  TestPlayer a(harness, "a"), b(harness, "b");
  quarn::PBCreateRoomREQ longPassword;
  // 33 characters are too many for a password. The refusal must leave the player free, since the
  // next request creates the room that the rest of the test uses.
  longPassword.set_password(std::string(33, 'p'));
  a.Send(longPassword);
  EXPECT_EQ(a.Client().Wait<quarn::PBCreateRoomACK>()->ret(), Wire(ResultCode::kInvalidRequest));
  a.Send(quarn::PBCreateRoomREQ());
  uint32_t room = a.Client().Wait<quarn::PBCreateRoomACK>()->room_id();
  a.SetRoomId(room);
  a.Send(quarn::PBCreateRoomREQ());
  EXPECT_EQ(a.Client().Wait<quarn::PBCreateRoomACK>()->ret(), Wire(ResultCode::kAlreadyInRoom));
  a.Send(quarn::PBAddQueueREQ());
  EXPECT_EQ(a.Client().Wait<quarn::PBAddQueueACK>()->ret(), Wire(ResultCode::kAlreadyInRoom));
  quarn::PBPlayerStateREQ weird;
  weird.set_room_id(room);
  // An unknown state is refused as an invalid request even though the player does sit in the room,
  // so the code is not kNotInRoom.
  weird.set_state(4);
  a.Send(weird);
  EXPECT_EQ(a.Client().Wait<quarn::PBPlayerStateACK>()->ret(), Wire(ResultCode::kInvalidRequest));
  // With nobody else queueing and the clock standing still, this player stays in the queue for all
  // the requests that follow.
  b.Send(quarn::PBAddQueueREQ());
  EXPECT_EQ(b.Client().Wait<quarn::PBAddQueueACK>()->ret(), Wire(ResultCode::kOk));
  b.Send(quarn::PBAddQueueREQ());
  EXPECT_EQ(b.Client().Wait<quarn::PBAddQueueACK>()->ret(), Wire(ResultCode::kAlreadyQueued));
  quarn::PBJoinRoomREQ join;
  join.set_room_id(room);
  // The room exists and the player could otherwise join it; being queued is what rules it out.
  // Queue and room exclude each other in both directions, as the refused queueing above shows for
  // the other one.
  b.Send(join);
  EXPECT_EQ(b.Client().Wait<quarn::PBJoinRoomACK>()->ret(), Wire(ResultCode::kAlreadyQueued));
  quarn::PBPickCardREQ pick;
  // Waiting in the queue is not being in a room, so even an empty pick is answered with
  // kNotInRoom.
  b.Send(pick);
  EXPECT_EQ(b.Client().Wait<quarn::PBPickCardACK>()->ret(), Wire(ResultCode::kNotInRoom));
}

TEST(Chat, ReachesTheWholeRoomAndRefusesBadText) {
  ServerHarness harness;
  TestPlayer a(harness, "talker"), b(harness, "listener");
  a.Send(quarn::PBCreateRoomREQ());
  uint32_t room = a.Client().Wait<quarn::PBCreateRoomACK>()->room_id();
  a.SetRoomId(room);
  quarn::PBJoinRoomREQ join;
  join.set_room_id(room);
  b.Send(join);
  ASSERT_EQ(b.Client().Wait<quarn::PBJoinRoomACK>()->ret(), Wire(ResultCode::kOk));
  quarn::PBSendMsgREQ chat;
  chat.set_msg("你好 Brisko");
  a.Send(chat);
  EXPECT_EQ(a.Client().Wait<quarn::PBSendMsgACK>()->ret(), Wire(ResultCode::kOk));
  // The speaker gets his own line back like everyone else. The name comes from the server's
  // record, as the request carries only the text.
  for (TestPlayer* p : {&a, &b}) {
    auto line = p->Client().Wait<quarn::PBUserMsgNotify>();
    ASSERT_TRUE(line);
    EXPECT_EQ(line->name(), "talker");
    EXPECT_EQ(line->msg(), "你好 Brisko");
  }
  // Empty, 61 characters, an ASCII control character, and U+009B, a control character that is
  // valid UTF-8. The last literal is in two pieces because a hex escape takes in every hex digit
  // that follows: "\x9b31" would be read as one number.
  for (const std::string& bad : {std::string(), std::string(61, 'x'), std::string("bell\a"),
                                 std::string("c1 \xc2\x9b"
                                             "31m")}) {
    chat.set_msg(bad);
    a.Send(chat);
    EXPECT_EQ(a.Client().Wait<quarn::PBSendMsgACK>()->ret(), Wire(ResultCode::kBadChatText));
  }
  // Each listener's copy of the good line was taken above, so any notice arriving now would be one
  // of the refused texts.
  EXPECT_FALSE(b.Client().WaitFor("PBUserMsgNotify", 100ms));
}

// A heartbeat every five seconds is what the client sends; a burst of them is answered only in part,
// and the rest count as dropped requests.
TEST(Flood, HeartbeatsBeyondAFewASecondAreNotAnswered) {
  ServerHarness harness;
  TestPlayer p(harness, "beats");
  // Sends the given number of heartbeats and counts the answers up to the marker's. Should the
  // marker's answer never come, the loop ends after three seconds of silence with the count so
  // far.
  auto answeredOf = [&](int sent) {
    for (int i = 0; i < sent; ++i) p.Send(quarn::PBHeartbeatREQ());
    // Answers leave in order: the profile's answer comes after every heartbeat's that was answered.
    p.Send(quarn::PBGetUserInfoREQ());
    int answered = 0;
    while (auto e = p.Client().Next(3000ms)) {
      if (e->proto == "PBGetUserInfoACK") break;
      answered += e->proto == "PBHeartbeatACK" ? 1 : 0;
    }
    return answered;
  };
  // Twenty at once get five answers. Two seconds of the server's clock later two more are allowed,
  // so the allowance grows back by one a second and the 15 dropped ones are not made up for.
  EXPECT_EQ(answeredOf(20), 5);
  harness.Advance(2000, 1000);
  EXPECT_EQ(answeredOf(20), 2);
  // By now 15 + 18 = 33 heartbeats went unanswered, which under the default options is not enough
  // to be thrown out.
  EXPECT_TRUE(p.Client().Connected());
}

TEST(Flood, AClientThatFloodsIsSlowedThenDropped) {
  GameOptions options;
  options.rateBurst = 10;
  options.ratePerSecond = 5;
  options.floodDropLimit = 20;
  ServerHarness harness(7, options);
  TestPlayer flooder(harness, "flooder"), calm(harness, "calm");
  // The login took one token; the clock does not move, so no tokens come back.
  for (int i = 0; i < 15; ++i) flooder.Send(quarn::PBAddQueueREQ());
  int ok = 0, slowed = 0;
  for (int i = 0; i < 15; ++i) {
    auto ack = flooder.Client().Wait<quarn::PBAddQueueACK>();
    ASSERT_TRUE(ack);
    // Counts whatever was let through to the game, not successes: the first request queues the
    // player and the later ones are answered with kAlreadyQueued. A burst of 10 less the login
    // leaves 9, and the other 6 of the 15 are slowed.
    ok += ack->ret() != Wire(ResultCode::kTooManyRequests) ? 1 : 0;
    slowed += ack->ret() == Wire(ResultCode::kTooManyRequests) ? 1 : 0;
  }
  EXPECT_EQ(ok, 9);
  EXPECT_EQ(slowed, 6);
  // At most five heartbeats of a burst are answered, so at least 25 of these 30 are dropped. That
  // passes the limit of 20 even without the six refusals before.
  for (int i = 0; i < 30; ++i) flooder.Send(quarn::PBHeartbeatREQ());
  EXPECT_TRUE(flooder.Client().WaitClosed(2000ms));
  // The allowance belongs to each connection: one player's flood neither uses up another's nor
  // stops the server.
  calm.Send(quarn::PBHeartbeatREQ());
  EXPECT_TRUE(calm.Client().Wait<quarn::PBHeartbeatACK>());
}

TEST(Disconnect, APlayerWhoDropsMidMatchIsMarkedOutOnceTheGraceIsOverAndTheMatchGoesOn) {
  GameOptions options;
  options.rejoinGraceSec = 10;
  ServerHarness harness(7, options);
  TestPlayer a(harness, "stays1"), b(harness, "stays2"), gone(harness, "leaves");
  a.Send(quarn::PBCreateRoomREQ());
  uint32_t room = a.Client().Wait<quarn::PBCreateRoomACK>()->room_id();
  for (TestPlayer* p : {&b, &gone}) {
    quarn::PBJoinRoomREQ join;
    join.set_room_id(room);
    p->Send(join);
    ASSERT_EQ(p->Client().Wait<quarn::PBJoinRoomACK>()->ret(), Wire(ResultCode::kOk));
  }
  for (TestPlayer* p : {&a, &b, &gone}) {
    p->SetRoomId(room);
    quarn::PBPlayerStateREQ ready;
    ready.set_room_id(room);
    ready.set_state(2);
    p->Send(ready);
  }
  // Either sign will do: the start notice arriving now, or the player object having taken it in
  // already.
  ASSERT_TRUE(a.Client().WaitFor("PBRoomStartNotify", 3000ms).has_value() || a.Started());
  // Notices from before the drop are thrown away, so the waits below can only be met by what
  // follows it.
  a.Client().Clear();
  gone.Client().Close();
  // Once the server has seen the connection go, the seat waits 10 s of its clock, in vain.
  for (int i = 0; i < 400 && harness.GetServer().Stats().players != 2; ++i) std::this_thread::sleep_for(5ms);
  ASSERT_EQ(harness.GetServer().Stats().players, 2u);
  EXPECT_FALSE(a.Client().WaitFor("PBLeaveRoomNotify", 200ms)) << "the others see the seat as it was";
  // Half a second more than the grace of 10 s.
  harness.Advance(10'500);
  bool sawOut = false;
  // State notices about other players may come first, so up to 20 are looked through. A wait that
  // times out gives no state and counts as one of the tries.
  for (int i = 0; i < 20 && !sawOut; ++i) {
    auto state = a.Client().Wait<quarn::PBUserStateNotify>(500ms);
    sawOut = state && state->info().uid() == gone.Uid() && state->info().state() == Wire(PlayerState::kOut);
  }
  EXPECT_TRUE(sawOut);
  auto left = a.Client().Wait<quarn::PBLeaveRoomNotify>();
  ASSERT_TRUE(left);
  EXPECT_EQ(left->uid(), gone.Uid());
  // Two players are left, so the match is not decided by the drop and must still be running.
  EXPECT_EQ(harness.GetServer().Stats().runningMatches, 1u);
}

TEST(Idle, SilentConnectionsAreClosedAndHeartbeatsKeepOthersOpen) {
  GameOptions options;
  options.idleTimeoutSec = 30;
  ServerHarness harness(7, options, true);
  // One silent player will be in the queue and the other only logged in; the limit has to catch
  // both.
  TestPlayer quiet1(harness, "quiet1"), quiet2(harness, "quiet2"), alive(harness, "alive");
  quiet1.Send(quarn::PBAddQueueREQ());
  ASSERT_TRUE(quiet1.Client().Wait<quarn::PBAddQueueACK>());
  // 35 steps of one second go past the limit of 30. Waiting for each answer before moving the
  // clock makes sure that the server has registered the heartbeat at that second; otherwise the
  // clock could outrun it and the live connection would look silent.
  for (int second = 0; second < 35; ++second) {
    alive.Send(quarn::PBHeartbeatREQ());
    ASSERT_TRUE(alive.Client().Wait<quarn::PBHeartbeatACK>());
    harness.Advance(1000, 1000);
  }
  EXPECT_TRUE(quiet1.Client().WaitClosed(2000ms));
  EXPECT_TRUE(quiet2.Client().WaitClosed(2000ms));
  EXPECT_TRUE(alive.Client().Connected());
  EXPECT_EQ(harness.GetServer().Stats().queued, 0u);  // the silent player left the queue
}

// A reader too far behind is dropped while the game is still sending to it (here: in the middle of
// starting a match); the game must finish what it was doing and only then see the connection end.
TEST(SlowReader, IsClosedWithoutBreakingTheGameThatWasSendingToIt) {
  ServerOptions options;
  // Shared with the server, so the test can carry it past the grace period without waiting.
  auto clock = std::make_shared<ManualClock>();
  options.clock = clock;
  options.seed = 7;
  options.tickMs = 5;
  options.game.idleTimeoutSec = 0;
  options.maxQueuedFrames = 1;  // more than one frame from one turn overflows
  Server server(options);
  std::string error;
  uint16_t port = server.Start(error);
  ASSERT_NE(port, 0) << error;
  ClientLoop loop;
  // A failed ASSERT in here leaves only the lambda: the test is marked as failed but goes on with
  // its next line. The lambda has to return nothing for ASSERT to compile.
  auto login = [&](ProtocolClient& client, const std::string& name) {
    ASSERT_TRUE(client.Connect("127.0.0.1", port, error)) << error;
    quarn::PBLoginREQ req;
    req.set_user_name(name);
    req.set_sdk_user_name("");
    client.Send(req, 1);
    ASSERT_TRUE(client.Wait<quarn::PBLoginACK>());
  };
  ProtocolClient slow(loop);
  login(slow, "slow");
  slow.Send(quarn::PBSoloRoomREQ(), 1);  // a profile, the room notice, the pile, states: at once
  EXPECT_TRUE(slow.WaitClosed(3000ms));
  GameStats stats = server.Stats();
  // The count is of connected players. It drops at once, while the room with the waiting seat
  // lives on until the grace is over.
  EXPECT_EQ(stats.players, 0u);
  // A reader that cannot keep up may be on a poor network: its seat waits out the grace period.
  clock->Advance((options.game.rejoinGraceSec + 1) * 1000LL);
  // The clock has moved, but the server has to run a turn before it acts on that, hence the
  // polling in real time.
  for (int i = 0; i < 400 && server.Stats().rooms != 0; ++i) std::this_thread::sleep_for(5ms);
  EXPECT_EQ(server.Stats().rooms, 0u);
  ProtocolClient other(loop);
  // A fresh login and heartbeat show that the game came through the overflow intact and still
  // answers.
  login(other, "other");
  other.Send(quarn::PBHeartbeatREQ(), 1);
  EXPECT_TRUE(other.Wait<quarn::PBHeartbeatACK>());
}

TEST(Modes, HellNeedsTodaysGoldAndTheTutorialDealsItsSmallPile) {
  ServerHarness harness;
  TestPlayer p(harness, "newcomer");
  p.Send(quarn::PBTryHellModeREQ());
  auto sync = p.Client().Wait<quarn::PBSyncUserInfoNotify>();
  ASSERT_TRUE(sync);  // refused: the profile comes back, no room
  // No score today, which is why hell mode is refused; the solo test at the end shows it open
  // after a score of at least 100.
  EXPECT_EQ(sync->info().win_score(), 0);
  EXPECT_FALSE(p.Client().WaitFor("PBRoomStateNotify", 100ms));

  p.Send(quarn::PBGuideRoomREQ());
  auto state = p.Client().Wait<quarn::PBRoomStateNotify>();
  ASSERT_TRUE(state);
  EXPECT_EQ(state->room_type(), Wire(RoomType::kGuide));
  // The player is alone here, so the server fills the second seat itself.
  EXPECT_EQ(state->players_size(), 2);
  auto start = p.Client().Wait<quarn::PBRoomStartNotify>();
  ASSERT_TRUE(start);
  EXPECT_EQ(start->all_height(), 2u);
  // The tutorial costs no vigor.
  p.Send(quarn::PBGetUserInfoREQ());
  auto profile = p.Client().Wait<quarn::PBSyncUserInfoNotify>();
  ASSERT_TRUE(profile);
  // Still the full five of the day; a solo match, by contrast, leaves four.
  EXPECT_EQ(profile->info().now_vigor(), 5);
  // The request has two answers: the profile as a notice, and this acknowledgement.
  EXPECT_TRUE(p.Client().Wait<quarn::PBGetUserInfoACK>());
}

TEST(Modes, WinningTheTutorialShowsItemsInTurnAndFinishesIt) {
  ServerHarness harness;
  TestPlayer p(harness, "pupil");
  p.Send(quarn::PBGuideRoomREQ());
  ASSERT_TRUE(PlayToEnd(harness, {&p}));
  // Checked with ASSERT so that the test stops here instead of reading past the end of a shorter
  // list.
  ASSERT_GE(p.ItemsSeen().size(), 3u);
  EXPECT_EQ(p.ItemsSeen()[0], 1);
  EXPECT_EQ(p.ItemsSeen()[1], 4);
  EXPECT_EQ(p.ItemsSeen()[2], 7);
  ASSERT_GE(p.EndNotice().info_size(), 1);
  // The first entry of the end notice is the winner's.
  EXPECT_EQ(p.EndNotice().info(0).uid(), p.Uid());
  // The match's result reaches the profile after the end notice. The small step lets the server
  // work on, and PumpAll then takes in the profile that LastProfile reads.
  harness.Advance(100, 100);
  p.PumpAll();
  EXPECT_EQ(p.LastProfile().finish_guide(), 1);
  EXPECT_EQ(p.LastProfile().all_score(), 0);  // the tutorial counts for nothing
}

TEST(Modes, ASoloGoldOpensHellModeWithThreeBots) {
  ServerHarness harness;
  TestPlayer p(harness, "climber");
  p.Send(quarn::PBSoloRoomREQ());
  ASSERT_TRUE(PlayToEnd(harness, {&p}));
  harness.Advance(100, 100);
  p.PumpAll();
  ASSERT_GE(p.LastProfile().win_score(), 100) << "the careful player should clear most of the solo pile";
  // One of the day's five is spent on the solo match.
  EXPECT_EQ(p.LastProfile().now_vigor(), 4);
  p.SetRoomId(1);
  p.Send(quarn::PBTryHellModeREQ());
  auto state = p.Client().Wait<quarn::PBRoomStateNotify>();
  ASSERT_TRUE(state);
  EXPECT_EQ(state->room_type(), Wire(RoomType::kHell));
  // The player and three bots.
  EXPECT_EQ(state->players_size(), 4);
  auto start = p.Client().Wait<quarn::PBRoomStartNotify>();
  ASSERT_TRUE(start);
  std::set<int32_t> kinds;
  for (const auto& q : start->pos()) kinds.insert(q.id());
  // The set is sorted, so its last element is the highest kind in the deal. One card above 1016 is
  // enough to show that the extra kinds are in play.
  EXPECT_GT(*kinds.rbegin(), 1016);  // hell deals use the four extra kinds
}

}  // namespace
}  // namespace BriskoServer::Testing
