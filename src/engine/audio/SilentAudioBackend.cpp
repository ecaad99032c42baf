/*
 * Keeps track of voices without making a sound, so the game can run with no audio output. A
 * one-shot counts as finished at once, while a loop counts as playing until it is stopped or
 * another streamed sound displaces it.
 */
#include "engine/audio/SilentAudioBackend.h"

namespace Engine {

VoiceId SilentAudioBackend::CreateVoice(bool streamed) {
  const VoiceId id = _nextVoice++;
  _voices[id].Streamed = streamed;
  return id;
}

bool SilentAudioBackend::Play(VoiceId voice, const SoundStart& sound, std::string* error) {
  auto it = _voices.find(voice);
  if (it == _voices.end() || !sound.Clip) {
    if (error) *error = it == _voices.end() ? "no such voice" : "no clip";
    return false;
  }
  it->second.Looping = sound.Loop;
  if (it->second.Streamed) {
    // Like a single music stream, a new streamed sound ends the previous one; an owner no longer
    // in _voices is passed over.
    if (auto previous = _voices.find(_streamOwner); previous != _voices.end() && _streamOwner != voice)
      previous->second.Looping = false;
    _streamOwner = voice;
  }
  return true;
}

void SilentAudioBackend::Stop(VoiceId voice) {
  if (auto it = _voices.find(voice); it != _voices.end()) it->second.Looping = false;
}

bool SilentAudioBackend::IsPlaying(VoiceId voice) const {
  auto it = _voices.find(voice);
  return it != _voices.end() && it->second.Looping;
}

std::optional<PcmSound> SilentAudioBackend::Decode(const AudioClip& clip, std::string* error) {
  if (error) *error = "the silent audio backend decodes nothing (" + clip.Key + ")";
  return std::nullopt;
}

}  // namespace Engine
