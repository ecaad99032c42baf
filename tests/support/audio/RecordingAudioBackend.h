/*
 * Stands in for a real audio device by keeping two records: a log of successful starts, which only
 * grows here, and a map with the present state of each living voice. Play writes to both, while
 * the other controls change just the map. A test can therefore ask what was started even after the
 * voice has stopped or been destroyed.
 */
#pragma once

#include <map>
#include <string>
#include <vector>

#include "engine/audio/AudioBackend.h"

namespace BriskoTestSupport {

// An audio backend that plays nothing and remembers everything it was asked: every start with its
// clip and settings, and each voice's state. A sound plays until it is stopped or replaced.
class RecordingAudioBackend final : public Engine::AudioBackend {
 public:
  struct Start {
    Engine::VoiceId Voice = 0;
    std::string ClipKey;
    bool Loop = false;
    float Volume = 0;
    float Pitch = 0;
  };
  struct VoiceState {
    bool Streamed = false;
    bool Playing = false;
    bool Paused = false;
    float Volume = 1.0f;
    std::string ClipKey;
  };

  std::string Name() const override { return "recording"; }
  bool IsSilent() const override { return true; }
  Engine::VoiceId CreateVoice(bool streamed) override {
    // Ids count up from 1 and are not reused after DestroyVoice, so an id in Starts stays tied to
    // one voice.
    const Engine::VoiceId id = _next++;
    Voices[id].Streamed = streamed;
    return id;
  }
  void DestroyVoice(Engine::VoiceId voice) override { Voices.erase(voice); }
  bool Play(Engine::VoiceId voice, const Engine::SoundStart& sound, std::string* error) override {
    auto it = Voices.find(voice);
    // An unknown voice or a missing clip fails before anything is changed, so failed plays leave
    // no entry in Starts.
    if (it == Voices.end() || !sound.Clip) {
      if (error) *error = "recording backend: nothing to play";
      return false;
    }
    // Starting a streamed voice ends the other streamed ones, so at most one streams at a time;
    // unstreamed voices are left alone and may overlap.
    if (it->second.Streamed)
      for (auto& [id, state] : Voices)
        if (id != voice && state.Streamed) state.Playing = false;
    it->second.Playing = true;
    it->second.Paused = false;
    it->second.Volume = sound.Volume;
    it->second.ClipKey = sound.Clip->Key;
    Starts.push_back({voice, sound.Clip->Key, sound.Loop, sound.Volume, sound.Pitch});
    return true;
  }
  void Stop(Engine::VoiceId voice) override {
    if (auto it = Voices.find(voice); it != Voices.end()) it->second.Playing = it->second.Paused = false;
  }
  void SetVolume(Engine::VoiceId voice, float volume) override {
    if (auto it = Voices.find(voice); it != Voices.end()) it->second.Volume = volume;
  }
  void SetPitch(Engine::VoiceId, float) override {}
  void SetPaused(Engine::VoiceId voice, bool paused) override {
    // Pausing a voice that is not playing has no effect. A paused voice still counts as playing in
    // IsPlaying.
    if (auto it = Voices.find(voice); it != Voices.end() && it->second.Playing) it->second.Paused = paused;
  }
  bool IsPlaying(Engine::VoiceId voice) const override {
    auto it = Voices.find(voice);
    return it != Voices.end() && it->second.Playing;
  }
  std::optional<Engine::PcmSound> Decode(const Engine::AudioClip&, std::string* error) override {
    if (error) *error = "recording backend decodes nothing";
    return std::nullopt;
  }

  std::vector<Start> Starts;
  std::map<Engine::VoiceId, VoiceState> Voices;

 private:
  Engine::VoiceId _next = 1;
};

}  // namespace BriskoTestSupport
