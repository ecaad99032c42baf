/*
 * Checks how text from a client is made fit for a log line. The first tests call Printable
 * directly, for its escapes and for the cut at 64 bytes. The last one sends a hostile message name
 * through a real Game and reads what reaches stderr, so it also covers the place where the game
 * logs such a name.
 */
#include <gtest/gtest.h>

#include "protocol.pb.h"
#include "server/core/Game.h"
#include "server/core/Log.h"
#include "server/core/Printable.h"
#include "server/core/Store.h"
#include "server/core/Wire.h"

namespace BriskoServer {
namespace {

TEST(Printable, KeepsPrintableTextAndEscapesWhatCouldForgeOrBreakALine) {
  // The fields are std::string so that a NUL can be part of the input. Some literals are split
  // because a hex escape takes in all hex digits that follow, and a "b" or "e" would become part
  // of it.
  const struct {
    std::string wire;
    std::string shown;
  } cases[] = {
      {"PBLoginREQ", "PBLoginREQ"},
      {"同名玩家", "同名玩家"},
      {"a\nb\r", "a\\x0ab\\x0d"},
      {"\x1b[31mred", "\\x1b[31mred"},
      {std::string("nul\0x", 5), "nul\\x00x"},
      {"\x7f", "\\x7f"},
      {"\xc2\x85", "\\xc2\\x85"},  // next line (C1)
      {"a\xe2\x80\xa8"
       "b",
       "a\\xe2\\x80\\xa8b"},  // line separator
      {"\xe2\x80\xae"
       "evil",
       "\\xe2\\x80\\xaeevil"},  // right-to-left override
      {"\xff\xfe", "\\xff\\xfe"},
      {"\xe5\x90", "\\xe5\\x90"},  // a character cut short
      {"\xc0\xaf", "\\xc0\\xaf"},  // overlong
      {"back\\x0a", "back\\\\x0a"},
  };
  for (const auto& c : cases) EXPECT_EQ(Printable(c.wire), c.shown) << c.wire;
}

TEST(Printable, LongTextIsCutOnACharacterBoundaryAndSaysHowLongItWas) {
  EXPECT_EQ(Printable(std::string(64, 'a')), std::string(64, 'a'));
  EXPECT_EQ(Printable(std::string(65, 'a')), std::string(64, 'a') + "...(65 bytes)");
  // 22 three-byte characters are 66 bytes: only the 21 whole ones that fit in 64 are shown.
  std::string wide;
  for (int i = 0; i < 22; ++i) wide += "名";
  std::string shown;
  for (int i = 0; i < 21; ++i) shown += "名";
  // 21 characters take 63 bytes and one more would need 66, so the cut falls below the limit.
  EXPECT_EQ(Printable(wide), shown + "...(66 bytes)");
  // The limit counts input bytes, not output: 64 newlines become 64 escapes of four characters,
  // 256 in all, plus the suffix.
  EXPECT_EQ(Printable(std::string(100000, '\n')).size(), 64 * 4 + std::string("...(100000 bytes)").size());
}

class NullTransport final : public GameTransport {
 public:
  void Send(SessionId, std::string) override {}
  void Close(SessionId) override {}
};

// A client names a message with a line break and a terminal escape: the server's line about it stays
// one line and carries neither.
TEST(Printable, AnUnknownMessageNameCannotForgeAServerLogLine) {
  ManualClock clock;
  std::string error;
  auto store = Store::Open(":memory:", error);
  ASSERT_TRUE(store);
  NullTransport transport;
  Game game(GameOptions{}, clock, *store, transport);
  game.OnOpen(1);
  quarn::PBMessage envelope;
  // The 300 extra letters push the name past the limit, so the logged line must also carry the
  // length suffix.
  envelope.set_proto("X\n[brisko-server] info session 9: logged in as uid 1\x1b[2J" + std::string(300, 'y'));
  envelope.set_server_id(1);
  envelope.set_payload("");
  std::string body = envelope.SerializePartialAsString();
  std::string frame =
      std::string(1, static_cast<char>(body.size() >> 8)) + static_cast<char>(body.size() & 0xFF) + body;
  // A frame that failed to decode would never reach the unknown-name path, and the checks below
  // would test something else.
  ASSERT_TRUE(DecodeClientFrame(frame));
  SetLogLevel(LogLevel::kInfo);
  testing::internal::CaptureStderr();
  game.OnFrame(1, frame);
  std::string log = testing::internal::GetCapturedStderr();
  ASSERT_NE(log.find("unknown message 'X\\x0a[brisko-server]"), std::string::npos) << log;
  // The first newline found must be the last character, so the output is exactly one line.
  EXPECT_EQ(log.find('\n'), log.size() - 1) << log;
  EXPECT_EQ(log.find('\x1b'), std::string::npos) << log;
  EXPECT_NE(log.find("bytes)"), std::string::npos) << log;
}

}  // namespace
}  // namespace BriskoServer
