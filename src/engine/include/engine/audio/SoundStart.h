#pragma once

#include <memory>

#include "engine/assets/AudioClip.h"

namespace Engine {

// What a voice is asked to play: one clip, once or looping, at a volume (0 silent, 1 full) and a
// pitch (1 unchanged).
struct SoundStart {
  std::shared_ptr<const AudioClip> Clip;
  bool Loop = false;
  float Volume = 1.0f;
  float Pitch = 1.0f;
};

}  // namespace Engine
