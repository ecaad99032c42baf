#pragma once

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/AudioClip.h"

namespace BriskoTestSupport {

// A mono 16-bit PCM WAV file of a sine tone.
inline std::vector<uint8_t> SineWav(double seconds, double hertz = 440.0, int sampleRate = 22050) {
  const auto frames = static_cast<uint32_t>(seconds * sampleRate);
  std::vector<uint8_t> out;
  auto u16 = [&](uint32_t v) {
    out.push_back(v & 0xFF);
    out.push_back((v >> 8) & 0xFF);
  };
  auto u32 = [&](uint32_t v) {
    u16(v & 0xFFFF);
    u16(v >> 16);
  };
  // Byte by byte: GCC 12 at -O2 takes a range insert of the first tag into the still empty vector
  // for an overflow (a false -Wstringop-overflow).
  auto tag = [&](const char* t) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(t[i]));
  };
  tag("RIFF");
  u32(36 + frames * 2);
  tag("WAVE");
  tag("fmt ");
  u32(16);
  u16(1);  // PCM
  u16(1);  // mono
  u32(static_cast<uint32_t>(sampleRate));
  u32(static_cast<uint32_t>(sampleRate * 2));
  u16(2);
  u16(16);
  tag("data");
  u32(frames * 2);
  for (uint32_t i = 0; i < frames; ++i) {
    const double value = 0.5 * std::sin(2 * M_PI * hertz * i / sampleRate);
    u16(static_cast<uint16_t>(static_cast<int16_t>(value * 32767)));
  }
  return out;
}

// A clip object as the catalogue would hand it out.
inline std::shared_ptr<const Engine::AudioClip> MakeClip(std::string key, std::vector<uint8_t> bytes = {1}) {
  auto clip = std::make_shared<Engine::AudioClip>();
  clip->Key = std::move(key);
  clip->Bytes = std::move(bytes);
  return clip;
}

}  // namespace BriskoTestSupport
