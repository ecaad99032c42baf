#pragma once

// The backend that plays nothing, used headless and whenever no audio device opens.
//
// Features: voices keep their state as a real output would, except that nothing is decoded, so a
// sound has no known length: a looping sound plays until it is stopped, a one-shot sound is over as
// soon as it has started.

#include <map>

#include "engine/audio/AudioBackend.h"

namespace Engine {

class SilentAudioBackend final : public AudioBackend {
 public:
  std::string Name() const override { return "silent"; }
  bool IsSilent() const override { return true; }
  VoiceId CreateVoice(bool streamed) override;
  void DestroyVoice(VoiceId voice) override { _voices.erase(voice); }
  bool Play(VoiceId voice, const SoundStart& sound, std::string* error) override;
  void Stop(VoiceId voice) override;
  void SetVolume(VoiceId, float) override {}
  void SetPitch(VoiceId, float) override {}
  void SetPaused(VoiceId, bool) override {}
  bool IsPlaying(VoiceId voice) const override;
  std::optional<PcmSound> Decode(const AudioClip& clip, std::string* error) override;

 private:
  struct Voice {
    bool Streamed = false;
    bool Looping = false;
  };
  std::map<VoiceId, Voice> _voices;
  VoiceId _nextVoice = 1;
  VoiceId _streamOwner = 0;
};

}  // namespace Engine
