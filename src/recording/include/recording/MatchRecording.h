#pragma once

// A recorded match: what each seat's connection received, frame by frame, with its time, and what the
// match was (room, mode, the deal's seed, the result). Stored and served in a small versioned binary
// form (docs/RULES.md, "Replays"): a plain header that can be listed without unpacking, then the
// frames, compressed with zlib.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace BriskoServer {

// One server frame (an envelope) as a seat received it, ms after the recording began.
struct RecordedFrame {
  uint32_t atMs = 0;
  std::string envelope;
};

// One seat of a recording: who sat there, how the match went for them, and their frames.
struct RecordedSeat {
  uint32_t uid = 0;
  std::string name;
  int32_t score = 0;
  int32_t rank = 0;
  std::vector<RecordedFrame> frames;
};

struct MatchRecording {
  static constexpr uint8_t kVersion = 1;
  uint32_t roomId = 0;
  int32_t roomType = 0;
  // The deal generator's state: DealPile(shape, Rng(dealSeed)) deals this match's pile again.
  uint64_t dealSeed = 0;
  int64_t startUnix = 0;
  uint32_t durationMs = 0;
  int32_t players = 0;  // seats of the match, bots included
  std::vector<RecordedSeat> seats;
};

// The bytes of a recording.
std::string EncodeRecording(const MatchRecording& recording);
// Reads bytes written by EncodeRecording; nothing, with the reason, for anything else. With
// headerOnly the frames are left out (not even unpacked), for listing.
std::optional<MatchRecording> DecodeRecording(std::string_view bytes, std::string& error,
                                              bool headerOnly = false);

}  // namespace BriskoServer
