/*
 * Encodes messages and decodes them again in both directions. A client frame is a two-byte length
 * and then an envelope of that many bytes, while a server frame is the envelope alone. Client
 * input that breaks this shape must decode to nothing.
 */
#include <gtest/gtest.h>

#include "protocol.pb.h"
#include "server/core/Wire.h"
#include "support/server/WireValue.h"

namespace BriskoServer {
namespace {

TEST(Wire, AHeartbeatIsTheTwentyTwoByteFrameTheClientSends) {
  std::string frame = EncodeClientFrame(quarn::PBHeartbeatREQ(), 1);
  ASSERT_EQ(frame.size(), 22u);
  // 0x0014 is 20, the 22 bytes less the prefix; 0x0A 0x0E opens field 1 with the 14 letters of the
  // name, which fill bytes 4 to 17.
  EXPECT_EQ(frame.substr(0, 4), std::string("\x00\x14\x0A\x0E", 4));
  EXPECT_EQ(frame.substr(18), std::string("\x10\x01\x1A\x00", 4));
  std::optional<Envelope> e = DecodeClientFrame(frame);
  ASSERT_TRUE(e);
  EXPECT_EQ(e->proto, "PBHeartbeatREQ");
  EXPECT_TRUE(e->hasPayload);
}

TEST(Wire, TheLengthPrefixIsBigEndianAndMustMatch) {
  quarn::PBSendMsgREQ chat;
  // 270 letters push the envelope past 255 bytes, so the high length byte is not zero and swapped
  // bytes would show.
  chat.set_msg(std::string(270, 'x'));
  std::string frame = EncodeClientFrame(chat, 5);
  size_t envelope = frame.size() - 2;
  EXPECT_EQ(static_cast<uint8_t>(frame[0]), envelope >> 8);
  EXPECT_EQ(static_cast<uint8_t>(frame[1]), envelope & 0xFF);
  EXPECT_TRUE(DecodeClientFrame(frame));
  EXPECT_FALSE(DecodeClientFrame(frame.substr(0, frame.size() - 1)));
  EXPECT_FALSE(DecodeClientFrame(frame + "x"));
  EXPECT_FALSE(DecodeClientFrame(std::string("\x00", 1)));
  EXPECT_FALSE(DecodeClientFrame(std::string("\x00\x03\xff\xff\xff", 5)));
  EXPECT_FALSE(DecodeClientFrame(std::string("\x00\x00", 2)));  // an envelope without a name
}

TEST(Wire, ServerFramesCarryNoPrefix) {
  quarn::PBJoinRoomACK ack;
  ack.set_ret(1002);
  std::string frame = EncodeServerFrame(ack, 1);
  std::optional<Envelope> e = DecodeServerFrame(frame);
  ASSERT_TRUE(e);
  EXPECT_EQ(e->proto, "PBJoinRoomACK");
  quarn::PBJoinRoomACK parsed;
  ASSERT_TRUE(parsed.ParsePartialFromString(e->payload));
  EXPECT_EQ(parsed.ret(), Wire(ResultCode::kNoRoomOrWrongPassword));
}

}  // namespace
}  // namespace BriskoServer
