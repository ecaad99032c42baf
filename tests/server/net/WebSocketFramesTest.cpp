/*
 * Checks the WebSocket framing code at byte level, with no socket involved. ClientFrame builds the
 * bytes a client would send, well formed or deliberately broken, and Read runs them through a
 * fresh ClientFrameReader and returns the events it produced. The tests then compare the kind,
 * payload and close code of those events. Server frame headers and the handshake's accept key are
 * compared directly with expected bytes.
 */
#include <gtest/gtest.h>

#include "server/net/WebSocketFrames.h"

namespace BriskoServer::WebSocket {
namespace {

// A client frame: first byte (FIN, opcode), masked payload, with the length in the form asked for.
std::string ClientFrame(uint8_t first, const std::string& payload, int lengthBytes = 0, bool mask = true) {
  std::string f(1, static_cast<char>(first));
  size_t n = payload.size();
  char maskBit = mask ? static_cast<char>(0x80) : 0;
  // Zero picks the shortest form that fits; a test passes 2 or 8 to force a longer one. For 300
  // bytes the choice is 2, giving a length byte of 126 and then 0x01 0x2C.
  if (lengthBytes == 0) lengthBytes = n < 126 ? 1 : n <= 0xFFFF ? 2 : 8;
  if (lengthBytes == 1) {
    f.push_back(static_cast<char>(maskBit | static_cast<char>(n)));
  } else {
    f.push_back(static_cast<char>(maskBit | (lengthBytes == 2 ? 126 : 127)));
    // The extended length goes out with its highest byte first, so "hello" forced into two bytes
    // is written as 126, 0, 5.
    for (int i = lengthBytes - 1; i >= 0; --i)
      f.push_back(static_cast<char>((uint64_t{n} >> (8 * i)) & 0xFF));
  }
  const char key[4] = {0x11, 0x22, 0x33, 0x44};
  if (mask) f.append(key, 4);
  // The four key bytes repeat along the payload, starting again at the first for each frame. An
  // unmasked frame carries neither the mask bit nor the key.
  for (size_t i = 0; i < n; ++i) f.push_back(mask ? static_cast<char>(payload[i] ^ key[i % 4]) : payload[i]);
  return f;
}

// A piece of 0 feeds everything in one call; otherwise the same reader gets that many bytes at a
// time, so it must carry a half-read frame from one Feed to the next. Events of all the calls
// gather in one list.
std::vector<ClientEvent> Read(const std::string& bytes, size_t max = 1000, size_t piece = 0) {
  ClientFrameReader reader(max);
  std::vector<ClientEvent> events;
  if (piece == 0) {
    reader.Feed(bytes, events);
  } else {
    for (size_t i = 0; i < bytes.size(); i += piece)
      reader.Feed(std::string_view(bytes).substr(i, piece), events);
  }
  return events;
}

TEST(WebSocketFrames, ServerHeadersUseTheShortestLengthForm) {
  struct Case {
    size_t length;
    std::string expected;
  };
  // The lengths sit on both sides of each change of form: 125 is the last to fit the length byte
  // itself, 65535 the last to fit two bytes. Expected values holding zero bytes are given their
  // size, since a plain literal would end at the first zero.
  const Case cases[] = {
      {0, std::string("\x82\x00", 2)},
      {125, "\x82\x7d"},
      {126, std::string("\x82\x7e\x00\x7e", 4)},
      {65535, "\x82\x7e\xff\xff"},
      {65536, std::string("\x82\x7f\x00\x00\x00\x00\x00\x01\x00\x00", 10)},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ServerFrameHeader(Opcode::kBinary, c.length).View(), c.expected) << c.length;
  EXPECT_EQ(ServerFrameHeader(Opcode::kClose, 2).View(), "\x88\x02");
}

TEST(WebSocketFrames, TheAcceptKeyIsTheOneOfTheStandard) {
  EXPECT_EQ(AcceptKey("dGhlIHNhbXBsZSBub25jZQ=="), "s3pPLMBiTxaQ9kYGzzhZRbK+xOo=");
  // Besides empty and short keys, these cover missing padding and characters outside base64, one
  // of them in a key that has the accepted length.
  for (const char* bad :
       {"", "short==", "dGhlIHNhbXBsZSBub25jZQ", "dGhlIHNhbXBsZSBub25jZQ=!", "!!!!!!!!!!!!!!!!!!!!!!=="})
    EXPECT_FALSE(AcceptKey(bad)) << bad;
}

TEST(WebSocketFrames, MessagesAndControlFramesArriveWholeInAnyPieces) {
  // 0x02 opens a binary message without the FIN bit and 0x80 is the final continuation, so "frag"
  // and "mented" belong together, with a pong sent between them.
  std::string bytes = ClientFrame(0x82, "hello") + ClientFrame(0x89, "ping!") + ClientFrame(0x02, "frag") +
                      ClientFrame(0x8A, "") + ClientFrame(0x80, "mented") + ClientFrame(0x81, "text") +
                      ClientFrame(0x82, std::string(300, 'x')) +
                      ClientFrame(0x88, std::string("\x03\xe8", 2));
  // One byte at a time cuts inside every header, mask key and payload; seven puts the cuts at
  // shifting places.
  for (size_t piece : {size_t{0}, size_t{1}, size_t{7}}) {
    std::vector<ClientEvent> e = Read(bytes, 1000, piece);
    // Eight frames make seven events, because the two fragments are joined. The pong comes out
    // before the joined message, which is complete only at its last piece.
    ASSERT_EQ(e.size(), 7u) << piece;
    EXPECT_EQ(e[0].kind, ClientEvent::Kind::kMessage);
    EXPECT_TRUE(e[0].binary);
    EXPECT_EQ(e[0].payload, "hello");
    EXPECT_EQ(e[1].kind, ClientEvent::Kind::kPing);
    EXPECT_EQ(e[1].payload, "ping!");
    // A control frame may come between the pieces of a message.
    EXPECT_EQ(e[2].kind, ClientEvent::Kind::kPong);
    EXPECT_EQ(e[3].payload, "fragmented");
    // The continuation frame has opcode 0, so the kind has to be remembered from the first
    // fragment.
    EXPECT_TRUE(e[3].binary);
    EXPECT_FALSE(e[4].binary);
    EXPECT_EQ(e[5].payload, std::string(300, 'x'));
    EXPECT_EQ(e[6].kind, ClientEvent::Kind::kClose);
    EXPECT_EQ(e[6].code, 1000);
  }
}

TEST(WebSocketFrames, BreachesOfTheProtocolEndTheReading) {
  struct Case {
    const char* what;
    std::string bytes;
    uint16_t code;
  };
  // Close payloads start with the code, high byte first: 0x03 0xE7 is 999. The size cases rest on
  // Read's default limit of 1000: 1001 bytes break it in one frame, while two pieces of 600 each
  // fit but reach 1200 together.
  const std::vector<Case> cases = {
      {"unmasked", ClientFrame(0x82, "x", 0, false), kCloseProtocolError},
      {"reserved bit", ClientFrame(0xC2, "x"), kCloseProtocolError},
      {"unknown opcode", ClientFrame(0x83, "x"), kCloseProtocolError},
      {"fragmented ping", ClientFrame(0x09, "x"), kCloseProtocolError},
      {"long ping", ClientFrame(0x89, std::string(126, 'p')), kCloseProtocolError},
      {"continuation first", ClientFrame(0x80, "x"), kCloseProtocolError},
      {"new message inside one", ClientFrame(0x02, "a") + ClientFrame(0x82, "b"), kCloseProtocolError},
      {"long length form for 5 bytes", ClientFrame(0x82, "hello", 2), kCloseProtocolError},
      {"one-byte close payload", ClientFrame(0x88, "x"), kCloseProtocolError},
      // Codes that no endpoint may send, or that nobody has been given.
      {"close code 999", ClientFrame(0x88, "\x03\xe7"), kCloseProtocolError},
      {"close code 1004", ClientFrame(0x88, "\x03\xec"), kCloseProtocolError},
      {"close code 1005", ClientFrame(0x88, "\x03\xed"), kCloseProtocolError},
      {"close code 1006", ClientFrame(0x88, "\x03\xee"), kCloseProtocolError},
      {"close code 1015", ClientFrame(0x88, "\x03\xf7"), kCloseProtocolError},
      {"close code 2999", ClientFrame(0x88, "\x0b\xb7"), kCloseProtocolError},
      {"close code 5000", ClientFrame(0x88, "\x13\x88"), kCloseProtocolError},
      {"close reason not UTF-8", ClientFrame(0x88, "\x03\xe8\xff"), kCloseInvalidPayload},
      {"text not UTF-8", ClientFrame(0x81, "ok\xc3\x28"), kCloseInvalidPayload},
      {"text with a surrogate", ClientFrame(0x81, "\xed\xa0\x80"), kCloseInvalidPayload},
      {"text with an overlong form", ClientFrame(0x81, "\xc0\xaf"), kCloseInvalidPayload},
      {"text cut in a character", ClientFrame(0x01, "ok") + ClientFrame(0x80, "\xe5\xa5"),
       kCloseInvalidPayload},
      {"message too big", ClientFrame(0x82, std::string(1001, 'x')), kCloseTooBig},
      {"pieces too big together",
       ClientFrame(0x02, std::string(600, 'x')) + ClientFrame(0x80, std::string(600, 'y')), kCloseTooBig},
  };
  for (const Case& c : cases) {
    // A valid message follows each breach. If the reader went on after the error, that message
    // would be the last event and the check on the kind would fail.
    std::vector<ClientEvent> e = Read(c.bytes + ClientFrame(0x82, "after"));
    ASSERT_FALSE(e.empty()) << c.what;
    EXPECT_EQ(e.back().kind, ClientEvent::Kind::kError) << c.what;
    EXPECT_EQ(e.back().code, c.code) << c.what;
  }
}

TEST(WebSocketFrames, CloseCodesInUseAndTextSplitInsideACharacterAreAccepted) {
  for (uint16_t code : {1000, 1001, 1003, 1007, 1011, 1014, 3000, 4999}) {
    // The code is split into high and low byte, so 1000 becomes 0x03 0xE8; the character added
    // after it serves as a valid UTF-8 reason.
    std::string payload = {static_cast<char>(code >> 8), static_cast<char>(code & 0xFF)};
    std::vector<ClientEvent> e = Read(ClientFrame(0x88, payload + "好"));
    ASSERT_EQ(e.size(), 1u) << code;
    EXPECT_EQ(e[0].kind, ClientEvent::Kind::kClose) << code;
    EXPECT_EQ(e[0].code, code);
  }
  std::vector<ClientEvent> bare = Read(ClientFrame(0x88, ""));
  ASSERT_EQ(bare.size(), 1u);
  EXPECT_EQ(bare[0].code, kCloseNormal);  // a close without a code
  // A message is text once it is whole: its pieces may part a character between them.
  std::vector<ClientEvent> e = Read(ClientFrame(0x01, "\xe5") + ClientFrame(0x80, "\xa5\xbd"));
  ASSERT_EQ(e.size(), 1u);
  EXPECT_EQ(e[0].kind, ClientEvent::Kind::kMessage);
  EXPECT_EQ(e[0].payload, "好");
}

TEST(WebSocketFrames, AnOversizedMessageIsRefusedOnItsHeaderAlone) {
  // Only the header of a 2^40-byte frame arrives: the reader refuses it without waiting for the rest.
  std::string header = "\x82\xff";
  // The length byte 0xFF is the mask bit plus 127, which announces eight length bytes. The 1 is
  // the third of them, with five bytes below it, hence 2 to the power of 40. Not even the mask key
  // follows.
  header += std::string("\x00\x00\x01\x00\x00\x00\x00\x00", 8);
  std::vector<ClientEvent> e = Read(header);
  ASSERT_EQ(e.size(), 1u);
  EXPECT_EQ(e[0].code, kCloseTooBig);
}

}  // namespace
}  // namespace BriskoServer::WebSocket
