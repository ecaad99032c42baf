#pragma once

// The SDL2_mixer backend.
//
// Features: the default output device at 44.1 kHz, 16-bit stereo; one mixer channel per voice for
// sounds decoded whole (Mix_LoadWAV: effects); the mixer's single music stream for streamed voices
// (Mix_LoadMUS: long music, decoded while it plays); looping; volume per voice; pausing; WAV, OGG
// and MP3 clips. Pitch is not applied: SDL_mixer cannot resample a channel, so SetPitch and the
// pitch of a start are accepted and ignored.
//
// Only one mixer backend can be open at a time.

#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "engine/audio/AudioBackend.h"

namespace Engine {

class MixerAudioBackend final : public AudioBackend {
 public:
  // Opens the output device (SDL_AUDIODRIVER picks the driver); nullptr with the reason in *error
  // when no device opens, the MP3 decoder is missing, or a mixer backend is already open.
  static std::unique_ptr<MixerAudioBackend> Open(std::string* error);
  ~MixerAudioBackend() override;
  MixerAudioBackend(const MixerAudioBackend&) = delete;
  MixerAudioBackend& operator=(const MixerAudioBackend&) = delete;

  std::string Name() const override { return "SDL_mixer on " + _driver; }
  bool IsSilent() const override { return false; }
  VoiceId CreateVoice(bool streamed) override;
  void DestroyVoice(VoiceId voice) override;
  bool Play(VoiceId voice, const SoundStart& sound, std::string* error) override;
  void Stop(VoiceId voice) override;
  void SetVolume(VoiceId voice, float volume) override;
  void SetPitch(VoiceId, float) override {}
  void SetPaused(VoiceId voice, bool paused) override;
  bool IsPlaying(VoiceId voice) const override;
  std::optional<PcmSound> Decode(const AudioClip& clip, std::string* error) override;

  // True while a streamed voice owns the music stream and it is paused (for checks).
  bool MusicPaused() const;

 private:
  MixerAudioBackend() = default;
  struct Decoded;
  struct Voice {
    bool Streamed = false;
    int Channel = -1;
    float Volume = 1.0f;
    bool Paused = false;
    std::shared_ptr<Decoded> Sound;  // what the voice plays or played last
  };

  std::shared_ptr<Decoded> Prepare(const std::shared_ptr<const AudioClip>& clip, bool streamed,
                                   std::string* error);
  int TakeChannel();
  bool OwnsStream(VoiceId voice) const { return voice != 0 && voice == _streamOwner; }

  std::string _driver;
  std::map<VoiceId, Voice> _voices;
  VoiceId _nextVoice = 1;
  VoiceId _streamOwner = 0;
  std::vector<int> _freeChannels;
  int _channelsUsed = 0;
  // Decoded forms shared by voices that play the same clip, while any of them holds it.
  std::map<std::pair<const AudioClip*, bool>, std::weak_ptr<Decoded>> _decoded;
};

}  // namespace Engine
