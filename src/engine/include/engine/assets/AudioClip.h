#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Engine {

// The encoded bytes of a sound file (WAV, OGG or MP3); the audio backend decodes them.
struct AudioClip {
  std::string Key;
  std::string File;
  std::vector<uint8_t> Bytes;
};

}  // namespace Engine
