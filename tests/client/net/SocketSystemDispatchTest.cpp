// Receiving without a network: frames are handed to OnMessage directly, as the transport does.

#include <gtest/gtest.h>

#include <stdexcept>

#include "client/net/SocketTestHarness.h"
#include "support/net/CapturedLog.h"

namespace {

using Brisko::SocketSystem;
using BriskoTestSupport::CapturedLog;
using BriskoTestSupport::ServerFrame;
using Engine::LogLevel;

// Checks how received server frames become calls on typed listeners, by passing the bytes straight
// to the socket system's OnMessage. The tests register handlers, build frames with ServerFrame,
// and compare what the handlers recorded or what the log captured with an expected result. One
// manual clock, started at kNow, is shared with the harness, so answer times and the per-second
// allowance of log lines move only when a test advances it. No connection is opened here, so
// delivery happens inside Receive and the results can be checked as soon as it returns.
constexpr int64_t kNow = 1'700'000'000;

// Gives each test its own clock and freshly booted client. The game context behind the harness is
// reached through static calls and destroyed by the harness destructor, so two harnesses must not
// overlap.
class SocketSystemDispatchTest : public ::testing::Test {
 protected:
  SocketSystemDispatchTest() : clock(std::make_shared<Engine::ManualClock>()) {
    // Set before the harness boots the systems, so whatever they read from the clock while
    // starting is already based on kNow.
    clock->SetUnixSeconds(kNow);
    harness = std::make_unique<BriskoTestSupport::SocketTestHarness>(clock);
    socket = harness->socket;
  }
  void Receive(const std::vector<uint8_t>& frame) { socket->OnMessage(frame); }

  std::shared_ptr<Engine::ManualClock> clock;
  std::unique_ptr<BriskoTestSupport::SocketTestHarness> harness;
  // Borrowed from the current harness. It has to be fetched again whenever the harness is
  // replaced, as the RemoveListener cases do.
  SocketSystem* socket = nullptr;
};

// Records the calls of several handlers of one message type.
struct Calls {
  std::vector<std::string> log;
  // The handler captures this, so the Calls object must stay in place and alive for as long as
  // frames can still reach the handler. An entry reads name:code:text, for example "a:0:hi", with
  // "null" as the text when the frame had no payload.
  SocketSystem::Handler<quarn::PBUserMsgNotify> Named(const std::string& name) {
    return SocketSystem::Handler<quarn::PBUserMsgNotify>::FromCallable(
        [this, name](int code, const quarn::PBUserMsgNotify* m) {
          log.push_back(name + ":" + std::to_string(code) + ":" + (m ? m->msg() : "null"));
        });
  }
};

quarn::PBUserMsgNotify Chat(const std::string& text) {
  quarn::PBUserMsgNotify m;
  m.set_msg(text);
  return m;
}

// Two frames are sent so that the order is shown to hold per frame: both handlers finish with "hi"
// before either one sees "again".
TEST_F(SocketSystemDispatchTest, HandlersOfOneTypeRunInTheOrderAddedWithCodeZero) {
  Calls calls;
  socket->AddListener(calls.Named("a"));
  socket->AddListener(calls.Named("b"));
  Receive(ServerFrame(Chat("hi")));
  Receive(ServerFrame(Chat("again")));
  EXPECT_EQ(calls.log, (std::vector<std::string>{"a:0:hi", "b:0:hi", "a:0:again", "b:0:again"}));
}

TEST_F(SocketSystemDispatchTest, RemoveListenerTakesTheLatestOccurrenceAndKeepsTheEntry) {
  struct Case {
    const char* name;
    std::function<void(SocketSystem&, Calls&)> setUp;
    std::vector<std::string> expected;
  };
  const std::vector<Case> cases = {
      {"removing a handler never added changes nothing",
       [](SocketSystem& s, Calls& c) {
         s.AddListener(c.Named("a"));
         // The stranger wraps the same kind of lambda as "a" but comes from a separate
         // FromCallable call, so it must not match the handler already added.
         s.RemoveListener(c.Named("stranger"));
       },
       {"a:0:x"}},
      {"a handler added twice and removed once runs once",
       [](SocketSystem& s, Calls& c) {
         // The handler is kept in a variable because removal needs the same handler again; a
         // second c.Named("a") would make another one.
         auto a = c.Named("a");
         s.AddListener(a);
         s.AddListener(c.Named("b"));
         s.AddListener(a);
         // The list is a, b, a at this point. Taking the latest occurrence leaves a, b, which
         // gives the expected order; taking the first would leave b, a, and the comparison would
         // fail.
         s.RemoveListener(a);
       },
       {"a:0:x", "b:0:x"}},
      {"removing the last handler leaves a type that reaches nobody",
       [](SocketSystem& s, Calls& c) {
         auto a = c.Named("a");
         s.AddListener(a);
         s.RemoveListener(a);
       },
       {}},
      {"a handler added after the entry emptied is called",
       [](SocketSystem& s, Calls& c) {
         auto a = c.Named("a");
         s.AddListener(a);
         s.RemoveListener(a);
         // The type's list was emptied just before, so this shows that an emptied entry still
         // accepts handlers and still delivers to them.
         s.AddListener(c.Named("b"));
       },
       {"b:0:x"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The old harness has to go before the new one is built. Assigning directly would construct
    // the new harness first, and the old one's destructor would then destroy the context that had
    // just been booted.
    harness.reset();
    harness = std::make_unique<BriskoTestSupport::SocketTestHarness>(clock);
    socket = harness->socket;
    Calls calls;
    c.setUp(*socket, calls);
    Receive(ServerFrame(Chat("x")));
    EXPECT_EQ(calls.log, c.expected);
  }
}

TEST_F(SocketSystemDispatchTest, MemberHandlersAreRemovedByBindingThemAgain) {
  struct Listener {
    int count = 0;
    void OnChat(int, const quarn::PBUserMsgNotify*) { ++count; }
  } listener;
  using H = SocketSystem::Handler<quarn::PBUserMsgNotify>;
  socket->AddListener(H::Bind(&listener, &Listener::OnChat));
  Receive(ServerFrame(Chat("x")));
  // This Bind result is a new object, unlike the stored copies used with FromCallable. It matches
  // because it names the same target and the same method, so a listener need not keep its handler
  // in order to unsubscribe.
  socket->RemoveListener(H::Bind(&listener, &Listener::OnChat));
  Receive(ServerFrame(Chat("x")));
  EXPECT_EQ(listener.count, 1);
}

TEST_F(SocketSystemDispatchTest, AnEmptyPayloadGivesAMessageAndNoPayloadGivesNone) {
  std::vector<std::string> seen;
  socket->AddListener(SocketSystem::Handler<quarn::PBGetUserInfoACK>::FromCallable(
      [&](int, const quarn::PBGetUserInfoACK* m) { seen.push_back(m ? "message" : "null"); }));
  // An empty string still sets the payload field in the envelope, while nullopt leaves the field
  // out. The listener can tell the two apart: the first gives a message with default values, the
  // second a null pointer.
  Receive(ServerFrame("PBGetUserInfoACK", std::string()));
  Receive(ServerFrame("PBGetUserInfoACK", std::nullopt));
  EXPECT_EQ(seen, (std::vector<std::string>{"message", "null"}));
}

// The stamp must not depend on the frame being understood: no listener is registered, and two of
// the three frames cannot be turned into a message at all.
TEST_F(SocketSystemDispatchTest, EveryFrameStampsTheLastAnswerTimeEvenWithoutAListener) {
  const struct {
    const char* name;
    std::vector<uint8_t> frame;
  } cases[] = {
      {"heartbeat answer", ServerFrame("PBHeartbeatACK", std::string())},
      {"not an envelope", {0xFF, 0xFF, 0xFF}},
      {"unknown name", ServerFrame("PBNoSuchThing", std::string())},
  };
  CapturedLog log;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    harness->account->lastAckTime = 0;
    // Moving the clock makes the expected stamp differ from the boot time and from the previous
    // case: kNow + 3, then + 6, then + 9.
    clock->AdvanceSeconds(3);
    Receive(c.frame);
    EXPECT_EQ(harness->account->lastAckTime, clock->UnixSeconds());
  }
}

TEST_F(SocketSystemDispatchTest, BadFramesAreDroppedWithTheirReason) {
  const struct {
    const char* name;
    std::vector<uint8_t> frame;
    const char* reason;
  } cases[] = {
      {"bytes that are not an envelope", {0x0A, 0x10, 'P'}, "it is not an envelope"},
      {"a name without a parser", ServerFrame("PBUnknown\nforged line", std::string()),
       "no parser for the message name \"PBUnknown?forged line\""},
      {"a payload that does not parse",
       ServerFrame("PBUserMsgNotify", std::string("\x0A\x05"
                                                  "ab",
                                                  4)),
       "dropped a PBUserMsgNotify: its payload of 4 bytes does not parse"},
  };
  int delivered = 0;
  socket->AddListener(SocketSystem::Handler<quarn::PBUserMsgNotify>::FromCallable(
      [&](int, const quarn::PBUserMsgNotify*) { ++delivered; }));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new capture for each case, so that a reason logged for an earlier frame cannot satisfy
    // this check.
    CapturedLog log;
    Receive(c.frame);
    EXPECT_TRUE(log.Contains(LogLevel::kError, c.reason)) << (log.Lines().empty() ? "" : log.Lines()[0].text);
  }
  EXPECT_EQ(delivered, 0);
  // Proves that the zero above means the bad frames were dropped, and not that the listener was
  // unreachable.
  Receive(ServerFrame(Chat("fine")));
  EXPECT_EQ(delivered, 1);
}

TEST_F(SocketSystemDispatchTest, AFloodOfBadFramesWritesTenLinesASecondAndCountsTheRest) {
  CapturedLog log;
  auto count = [&log](const char* text) {
    size_t n = 0;
    // Adds 1 for each line containing the text, since the comparison converts to 0 or 1.
    for (const std::string& line : log.Texts(LogLevel::kError)) n += line.find(text) != std::string::npos;
    return n;
  };
  // The clock stands still, so all 500 frames fall into the same second: 10 get their own line and
  // the other 490 are only counted. The summary is absent until time moves on, because the total
  // is not yet known.
  for (int i = 0; i < 500; ++i) Receive({0x0A, 0x10, 'P'});
  EXPECT_EQ(count("it is not an envelope"), 10u);
  EXPECT_EQ(count("more bad frames"), 0u);

  // 1'000'000 / 60 is 16'666 in whole microseconds, so 60 frames would reach only 999'960, just
  // short of a second. 70 frames make 1'166'620 and cross it.
  for (int frame = 0; frame < 70; ++frame) {
    clock->AdvanceMicros(1'000'000 / 60);
    harness->app->RunFrame();
  }
  Receive(ServerFrame(Chat("fine")));
  // 500 - 10 = 490, and one line reports them all. By this point both the frames run above and a
  // good message have had their turn, so the summary does not need another bad frame to bring it
  // out.
  EXPECT_EQ(count("490 more bad frames dropped without a line of their own"), 1u);
  Receive({0x0A, 0x10, 'P'});
  EXPECT_EQ(count("it is not an envelope"), 11u) << "a new second has lines again";
}

TEST_F(SocketSystemDispatchTest, RequiredFieldsAreNotEnforcedAndUnknownFieldsAreKept) {
  // Copies are taken because the pointer a listener gets refers to a message that is parsed into
  // again for later frames. Both listeners dereference it without a null check, which holds as
  // long as the frames in this test carry a payload.
  std::optional<quarn::PBJoinRoomACK> join;
  std::optional<quarn::PBRemoveCardNotify> removed;
  socket->AddListener(SocketSystem::Handler<quarn::PBJoinRoomACK>::FromCallable(
      [&](int, const quarn::PBJoinRoomACK* m) { join = *m; }));
  socket->AddListener(SocketSystem::Handler<quarn::PBRemoveCardNotify>::FromCallable(
      [&](int, const quarn::PBRemoveCardNotify* m) { removed = *m; }));

  quarn::PBJoinRoomACK noRet;
  noRet.set_room_id(12);
  // ServerFrame serializes with the partial variant, which accepts a message whose required ret is
  // missing. On the receiving side has_ret() is then the only way to tell a missing ret from a
  // real 0.
  Receive(ServerFrame(noRet));
  ASSERT_TRUE(join);
  EXPECT_FALSE(join->has_ret());
  EXPECT_EQ(join->ret(), 0);
  EXPECT_EQ(join->room_id(), 12u);

  // card_id = 5, then field 4 (not in the schema) as varint 9.
  Receive(ServerFrame("PBRemoveCardNotify", std::string("\x18\x05\x20\x09", 4)));
  ASSERT_TRUE(removed);
  EXPECT_EQ(removed->card_id(), 5);
  std::string again;
  removed->SerializePartialToString(&again);
  EXPECT_EQ(again, std::string("\x18\x05\x20\x09", 4)) << "the undefined field is written again";
}

// Each name's message is kept and parsed into again: what a listener sees must be the frame's alone.
TEST_F(SocketSystemDispatchTest, AFrameCarriesNothingOfTheFrameBeforeIt) {
  quarn::PBRoomCardUpdateNotify full;
  full.set_room_id(7);
  full.set_remove_index(3);
  // Four cards with ids 0 to 3, so that stale elements would be visible in the shorter frames that
  // follow.
  for (int i = 0; i < 4; ++i) full.add_pos()->set_id(i);
  quarn::PBRoomCardUpdateNotify bare;
  bare.set_remove_index(4);
  quarn::PBRoomCardUpdateNotify twoCards;
  // The first card has only an id and the second only a height. If the second reused an element
  // from the full message without clearing it, its id would show as 1 and not as the default 0.
  twoCards.add_pos()->set_id(9);
  twoCards.add_pos()->set_height(2);
  const std::string unknownField("\x58\x01", 2);  // field 11 (not in the schema), varint 1

  std::vector<std::string> seen;
  socket->AddListener(SocketSystem::Handler<quarn::PBRoomCardUpdateNotify>::FromCallable(
      [&](int, const quarn::PBRoomCardUpdateNotify* m) {
        // The null frame is part of the sequence on purpose: it sits between two filled ones and
        // must neither show the earlier message nor disturb the next.
        if (!m) return seen.push_back("null");
        std::string line = m->has_room_id() ? "room " + std::to_string(m->room_id()) : "no room";
        line += ", remove " + (m->has_remove_index() ? std::to_string(m->remove_index()) : "unset");
        for (const auto& pos : m->pos())
          line += ", card " + std::to_string(pos.id()) + (pos.has_height() ? " high" : "");
        if (!m->GetReflection()->GetUnknownFields(*m).empty()) line += ", unknown field";
        seen.push_back(line);
      }));
  std::string fullBytes, twoBytes;
  full.SerializePartialToString(&fullBytes);
  twoCards.SerializePartialToString(&twoBytes);
  // Serialized fields may simply be appended to a message, so adding the two bytes gives a valid
  // payload with one field the schema lacks. The later frames must not report it.
  Receive(ServerFrame("PBRoomCardUpdateNotify", fullBytes + unknownField));
  Receive(ServerFrame(bare));
  Receive(ServerFrame(full));
  Receive(ServerFrame("PBRoomCardUpdateNotify", std::nullopt));
  Receive(ServerFrame(twoCards));
  Receive(ServerFrame("PBRoomCardUpdateNotify", std::string()));
  EXPECT_EQ(seen, (std::vector<std::string>{
                      "room 7, remove 3, card 0, card 1, card 2, card 3, unknown field",
                      "no room, remove 4",
                      "room 7, remove 3, card 0, card 1, card 2, card 3",
                      "null",
                      "no room, remove unset, card 9, card 0 high",
                      "no room, remove unset",
                  }));
}

// A listener that pumps frames itself (a wait inside a handler) must not find its own message changed.
TEST_F(SocketSystemDispatchTest, AFrameHandedInDuringADeliveryLeavesTheOuterMessageIntact) {
  std::vector<std::string> seen;
  socket->AddListener(
      SocketSystem::Handler<quarn::PBUserMsgNotify>::FromCallable([&](int, const quarn::PBUserMsgNotify* m) {
        // Only the "outer" text triggers the nested frames, so the recursion ends after one level.
        // Both nested deliveries reach both listeners before this one records anything, which is
        // why "outer" comes fifth in the expected list.
        if (m && m->msg() == "outer") {
          Receive(ServerFrame(Chat("inner")));
          Receive(ServerFrame("PBUserMsgNotify", std::nullopt));
        }
        seen.push_back(m ? m->msg() : "null");
      }));
  socket->AddListener(
      SocketSystem::Handler<quarn::PBUserMsgNotify>::FromCallable([&](int, const quarn::PBUserMsgNotify* m) {
        seen.push_back("second sees " + (m ? m->msg() : "null"));
      }));
  Receive(ServerFrame(Chat("outer")));
  // Sent after the nesting has unwound, to show that ordinary delivery works again.
  Receive(ServerFrame(Chat("after")));
  EXPECT_EQ(seen, (std::vector<std::string>{"inner", "second sees inner", "null", "second sees null", "outer",
                                            "second sees outer", "after", "second sees after"}));
}

TEST_F(SocketSystemDispatchTest, EveryTypeOfTheSchemaHasAParserInDeclarationOrder) {
  // The comparison covers content, length and order, so a message type added, removed or moved in
  // the schema needs the same change in this list.
  const std::vector<std::string> expected = {"PBMessage",           "PBLoginREQ",
                                             "PBProvinceInfo",      "PBGetVigorREQ",
                                             "PBUserInfo",          "PBSendMsgREQ",
                                             "PBSendMsgACK",        "PBUserMsgNotify",
                                             "PBLoginACK",          "PBSyncUserInfoNotify",
                                             "PBSetUserWxInfoREQ",  "PBHeartbeatREQ",
                                             "PBHeartbeatACK",      "PBSoloRoomREQ",
                                             "PBGuideRoomREQ",      "PBTryHellModeREQ",
                                             "PBCreateRoomREQ",     "PBCreateRoomACK",
                                             "PBBuffInfo",          "PBItemInfo",
                                             "PBCardInfo",          "PBEndInfo",
                                             "PBPlayerInfo",        "PBPosInfo",
                                             "PBJoinRoomREQ",       "PBJoinRoomACK",
                                             "PBAddQueueREQ",       "PBAddQueueACK",
                                             "PBDelQueueREQ",       "PBDelQueueACK",
                                             "PBQueueStateNotify",  "PBGetFriendInfoREQ",
                                             "PBGetFriendInfoACK",  "PBGetUserInfoREQ",
                                             "PBGetUserInfoACK",    "PBLeaveRoomREQ",
                                             "PBLeaveRoomACK",      "PBPlayerStateREQ",
                                             "PBPlayerStateACK",    "PBRoomStateNotify",
                                             "PBLeaveRoomNotify",   "PBRoomStartNotify",
                                             "PBRoomEndNotify",     "PBUserStateNotify",
                                             "PBPickCardREQ",       "PBUseItemREQ",
                                             "PBPickCardACK",       "PBRoomCardUpdateNotify",
                                             "PBUserUseItemNotify", "PBRemoveCardNotify",
                                             "PBWatchRoomREQ",      "PBWatchRoomACK",
                                             "PBReplayListREQ",     "PBReplayInfo",
                                             "PBReplayListACK"};
  EXPECT_EQ(socket->ParserNames(), expected);
}

TEST_F(SocketSystemDispatchTest, AFailingListenerDoesNotCostTheOthers) {
  CapturedLog log;
  std::vector<std::string> seen;
  socket->AddListener(
      SocketSystem::Handler<quarn::PBUserMsgNotify>::FromCallable([&](int, const quarn::PBUserMsgNotify* m) {
        // The exception must not leave Receive, or the test would end here. It is logged, and the
        // same listener is still registered for the next frame.
        if (m->msg() == "boom") throw std::runtime_error("listener failed");
        seen.push_back(m->msg());
      }));
  Receive(ServerFrame(Chat("boom")));
  Receive(ServerFrame(Chat("next")));
  EXPECT_EQ(seen, std::vector<std::string>{"next"});
  EXPECT_TRUE(log.Contains(LogLevel::kError, "listener failed"));
}

TEST_F(SocketSystemDispatchTest, SendBeforeAnyConnectionIsDroppedWithoutARelogin) {
  CapturedLog log;
  // With no connection ever opened there is nothing to restore, so the request is only logged.
  // After an established connection has closed, the same call starts a login.
  socket->Send(quarn::PBHeartbeatREQ(), 1);
  EXPECT_EQ(harness->account->PostLoginCount(), 0);
  EXPECT_TRUE(log.Contains(LogLevel::kWarning, "PBHeartbeatREQ dropped: no connection has been opened"));
}

TEST(NetCallbackTest, TheBridgeChecksTheTypeAndReadsTheHandlersAtTheMomentOfTheCall) {
  using Entry = SocketSystem::NetCallback;
  using H = SocketSystem::Handler<quarn::PBUserMsgNotify>;
  std::vector<std::string> seen;
  H first = H::FromCallable([&](int code, const quarn::PBUserMsgNotify* m) {
    seen.push_back("first:" + std::to_string(code) + ":" + (m ? m->msg() : "null"));
  });
  // The entry is created from the first handler, but it must not hold on to that list: after the
  // addition and the removal only the second handler may run, for a message as well as for null.
  Entry entry = Entry::Create<quarn::PBUserMsgNotify>(first);
  entry += H::FromCallable([&](int, const quarn::PBUserMsgNotify*) { seen.push_back("second"); });
  entry -= first;
  const quarn::PBUserMsgNotify chat = Chat("x");
  entry.Invoke(0, &chat);
  entry.Invoke(3, nullptr);
  EXPECT_EQ(seen, (std::vector<std::string>{"second", "second"}));

  CapturedLog log;
  seen.clear();
  const quarn::PBLoginACK other;
  // The entry takes the general message type, so the bridge has to compare the actual type before
  // it casts. A mismatch is logged with both names and reaches no listener.
  entry.Invoke(0, &other);
  EXPECT_TRUE(seen.empty());
  EXPECT_TRUE(log.Contains(LogLevel::kError, "a PBLoginACK cannot reach listeners of PBUserMsgNotify"));
  EXPECT_FALSE(Entry().HasBridge());
}

}  // namespace
