// The recording format: what is written reads back whole, and anything else is refused with a reason.

#include <gtest/gtest.h>

#include "recording/MatchRecording.h"

namespace BriskoServer {
namespace {

// A recording with awkward values in it: a seed that uses all 64 bits, an empty name, a negative
// score, two frames at the same moment and one frame of 70,000 bytes.
MatchRecording TwoSeats() {
  MatchRecording r;
  r.roomId = 2'000'123;
  r.roomType = 1;
  r.dealSeed = 0xFEDCBA9876543210ull;
  r.startUnix = 1'800'000'000;
  r.durationMs = 121'500;
  r.players = 10;
  // The length 3 is passed because that frame starts with a zero byte, at which a plain C string
  // would end.
  r.seats.push_back(
      {10001, "小明", 130, 1, {{0, "state"}, {0, std::string("\0\x01\xff", 3)}, {1500, "pick"}}});
  r.seats.push_back({10002, "", -5, 3, {{40, std::string(70'000, 'x')}, {90'000, "end"}}});
  return r;
}

void ExpectSame(const MatchRecording& a, const MatchRecording& b) {
  EXPECT_EQ(a.roomId, b.roomId);
  EXPECT_EQ(a.roomType, b.roomType);
  EXPECT_EQ(a.dealSeed, b.dealSeed);
  EXPECT_EQ(a.startUnix, b.startUnix);
  EXPECT_EQ(a.durationMs, b.durationMs);
  EXPECT_EQ(a.players, b.players);
  // The sizes are asserted because the loop indexes b by the size of a. ASSERT leaves only this
  // helper; the calling test runs on.
  ASSERT_EQ(a.seats.size(), b.seats.size());
  for (size_t i = 0; i < a.seats.size(); ++i) {
    EXPECT_EQ(a.seats[i].uid, b.seats[i].uid);
    EXPECT_EQ(a.seats[i].name, b.seats[i].name);
    EXPECT_EQ(a.seats[i].score, b.seats[i].score);
    EXPECT_EQ(a.seats[i].rank, b.seats[i].rank);
    ASSERT_EQ(a.seats[i].frames.size(), b.seats[i].frames.size());
    for (size_t k = 0; k < a.seats[i].frames.size(); ++k) {
      EXPECT_EQ(a.seats[i].frames[k].atMs, b.seats[i].frames[k].atMs);
      EXPECT_EQ(a.seats[i].frames[k].envelope, b.seats[i].frames[k].envelope);
    }
  }
}

TEST(MatchRecording, ReadsBackWhatWasWrittenAndTheHeaderAloneWithoutTheFrames) {
  const MatchRecording written = TwoSeats();
  const std::string bytes = EncodeRecording(written);
  std::string error;
  std::optional<MatchRecording> read = DecodeRecording(bytes, error);
  ASSERT_TRUE(read) << error;
  ExpectSame(written, *read);
  // 70,000 repeated bytes pack to little: the frames are compressed.
  EXPECT_LT(bytes.size(), 2'000u);

  // The first 64 bytes hold the header with both names and scores, but not all of the frames; the
  // last argument asks for the header only, so the cut is no error.
  std::optional<MatchRecording> head = DecodeRecording(bytes.substr(0, 64), error, true);
  ASSERT_TRUE(head) << error;
  ASSERT_EQ(head->seats.size(), 2u);
  EXPECT_EQ(head->seats[0].name, "小明");
  EXPECT_EQ(head->seats[1].score, -5);
  EXPECT_TRUE(head->seats[0].frames.empty());
}

TEST(MatchRecording, RefusesWhatItDidNotWrite) {
  const std::string good = EncodeRecording(TwoSeats());
  std::string flipped = good;
  // XOR with a value other than zero is sure to change the byte, here one near the end, within the
  // packed frames.
  flipped[flipped.size() - 3] = static_cast<char>(flipped[flipped.size() - 3] ^ 0x5A);
  std::string newer = good;
  // The version byte follows the four letters of the mark; it is 1 in what is written now.
  newer[4] = 2;
  // The last case has twelve bytes that each say another follows; at seven bits a byte, the number
  // outgrows 64 bits at the tenth.
  const struct {
    const char* what;
    std::string bytes;
    const char* reason;
  } cases[] = {
      {"nothing", "", "no BRPL mark"},
      {"another file", "PNG\x89....", "no BRPL mark"},
      {"a newer version", newer, "version 2"},
      {"bytes after the end", good + "x", "after the frames"},
      {"damaged frames", flipped, "do not unpack"},
      {"a number without end", std::string("BRPL\x01") + std::string(12, '\xff'), "64 bits"},
  };
  for (const auto& c : cases) {
    std::string error;
    EXPECT_FALSE(DecodeRecording(c.bytes, error)) << c.what;
    EXPECT_NE(error.find(c.reason), std::string::npos) << c.what << ": " << error;
  }
  // Every cut of a good recording is refused, never read past its end.
  for (size_t n = 0; n < good.size(); ++n) {
    std::string error;
    EXPECT_FALSE(DecodeRecording(std::string_view(good).substr(0, n), error)) << n;
  }
}

}  // namespace
}  // namespace BriskoServer
