#pragma once

// brisko-play --replay: a recorded match as text, one line per frame (its time, its seat and what the
// message says), read from a file or fetched from a server by its token.

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>

#include "recording/MatchRecording.h"
#include "tools/PlayText.h"

namespace BriskoTools {

class ReplayText {
 public:
  explicit ReplayText(const PlayText& text) : _text(text) {}

  // The recording's bytes: the file at source, or (for a token) GET /replay/TOKEN from host:port;
  // nothing, with the reason, when they cannot be had.
  static std::optional<std::string> Fetch(const std::string& source, const std::string& host, uint16_t port,
                                          std::string& error);
  // Writes the match's lines: what it was, each seat, then every frame in time order.
  void Print(const BriskoServer::MatchRecording& recording, std::ostream& out) const;
  // "  12.345 s  seat 10001  PBPickCardACK: ret: 0": one frame, its payload in protobuf's short text.
  std::string FrameLine(uint32_t uid, const BriskoServer::RecordedFrame& frame) const;

 private:
  const PlayText& _text;
};

}  // namespace BriskoTools
