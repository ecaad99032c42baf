#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "engine/assets/AudioClip.h"
#include "engine/audio/PcmSound.h"
#include "engine/audio/SoundStart.h"

namespace Engine {

// A voice of a backend plays one sound at a time. 0 names no voice.
using VoiceId = uint32_t;

// Where sound goes: the SDL_mixer output or nowhere. Main thread only.
class AudioBackend {
 public:
  virtual ~AudioBackend() = default;

  // A short description for logs ("SDL_mixer on pulseaudio", "silent").
  virtual std::string Name() const = 0;
  // True when nothing is ever heard.
  virtual bool IsSilent() const = 0;

  // A new voice. A streamed voice plays through the backend's single music stream (long music,
  // decoded as it plays); starting one streamed voice ends whatever another streamed voice played.
  virtual VoiceId CreateVoice(bool streamed) = 0;
  virtual void DestroyVoice(VoiceId voice) = 0;

  // Starts the sound from its beginning on the voice, ending what the voice played; false with
  // the reason in *error when the clip cannot be played.
  virtual bool Play(VoiceId voice, const SoundStart& sound, std::string* error) = 0;
  virtual void Stop(VoiceId voice) = 0;
  virtual void SetVolume(VoiceId voice, float volume) = 0;
  virtual void SetPitch(VoiceId voice, float pitch) = 0;
  // A paused voice keeps its place in the sound and counts as playing.
  virtual void SetPaused(VoiceId voice, bool paused) = 0;
  virtual bool IsPlaying(VoiceId voice) const = 0;

  // The clip as the output would play it; nullopt with the reason in *error.
  virtual std::optional<PcmSound> Decode(const AudioClip& clip, std::string* error) = 0;
};

}  // namespace Engine
