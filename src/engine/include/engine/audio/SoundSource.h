#pragma once

#include <memory>

#include "engine/assets/AudioClip.h"
#include "engine/audio/AudioBackend.h"
#include "engine/scene/Component.h"

namespace Engine {

// A component that plays one clip at a time through the shared audio device: once or looping, at
// its own volume and pitch. A streamed source plays long music through the device's one music
// stream; starting another streamed source ends it.
class SoundSource final : public ClonableComponent<SoundSource> {
 public:
  SoundSource() = default;
  // A copy has the configuration and clip, and plays nothing.
  SoundSource(const SoundSource& other);
  ~SoundSource() override;

  std::string TypeName() const override { return "SoundSource"; }
  void OnDestroy() override;

  // Settings read when a sound starts.
  bool Loop = false;
  bool Streamed = false;

  const std::shared_ptr<const AudioClip>& Clip() const { return _clip; }
  // Another clip ends what the source plays.
  void SetClip(std::shared_ptr<const AudioClip> clip);
  float Volume() const { return _volume; }
  // 0 silent to 1 full, clamped; applies at once to what plays.
  void SetVolume(float volume);
  float Pitch() const { return _pitch; }
  // 1 unchanged; the SDL_mixer backend cannot resample and ignores it.
  void SetPitch(float pitch);

  // Starts the clip from its beginning; a source without a clip, or a clip that does not decode,
  // logs a warning and plays nothing.
  void Play();
  void Stop();
  // True while the sound plays, also while it is paused by the device's suspension.
  bool IsPlaying() const;

 private:
  VoiceId Voice();
  void ReleaseVoice();

  std::shared_ptr<const AudioClip> _clip;
  float _volume = 1.0f;
  float _pitch = 1.0f;
  VoiceId _voice = 0;
  bool _voiceStreamed = false;
  uint64_t _generation = 0;  // of the device backend the voice belongs to
};

}  // namespace Engine
