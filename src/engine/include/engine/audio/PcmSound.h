#pragma once

#include <cstdint>
#include <vector>

namespace Engine {

// A clip decoded to interleaved signed 16-bit samples, as the output device plays it.
struct PcmSound {
  int SampleRate = 0;
  int Channels = 0;
  std::vector<int16_t> Samples;

  size_t FrameCount() const { return Channels > 0 ? Samples.size() / static_cast<size_t>(Channels) : 0; }
  double Seconds() const { return SampleRate > 0 ? static_cast<double>(FrameCount()) / SampleRate : 0.0; }
};

}  // namespace Engine
