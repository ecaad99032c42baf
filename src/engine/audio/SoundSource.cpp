/*
 * Plays one clip through an AudioDevice voice that is created when first asked for and kept for
 * later plays. The voice is stored with the device generation it came from, and each use compares
 * that with the current generation, so an id from an earlier backend is not passed to the present
 * one. Volume and pitch are stored here too, so a new voice starts with them.
 */
#include "engine/audio/SoundSource.h"

#include <algorithm>

#include "engine/audio/AudioDevice.h"
#include "log/Log.h"
#include "engine/scene/Widget.h"

namespace Engine {

// The voice fields are left out on purpose: a copied id would have two sources destroying the same
// voice.
SoundSource::SoundSource(const SoundSource& other)
    : ClonableComponent<SoundSource>(other),
      Loop(other.Loop),
      Streamed(other.Streamed),
      _clip(other._clip),
      _volume(other._volume),
      _pitch(other._pitch) {}

SoundSource::~SoundSource() {
  ReleaseVoice();
}

void SoundSource::OnDestroy() {
  ReleaseVoice();
}

void SoundSource::SetClip(std::shared_ptr<const AudioClip> clip) {
  if (clip == _clip) return;
  Stop();
  _clip = std::move(clip);
}

void SoundSource::SetVolume(float volume) {
  _volume = std::clamp(volume, 0.0f, 1.0f);
  if (_voice && _generation == AudioDevice::Shared().Generation())
    AudioDevice::Shared().SetVolume(_voice, _volume);
}

void SoundSource::SetPitch(float pitch) {
  _pitch = pitch;
  if (_voice && _generation == AudioDevice::Shared().Generation())
    AudioDevice::Shared().SetPitch(_voice, _pitch);
}

VoiceId SoundSource::Voice() {
  AudioDevice& device = AudioDevice::Shared();
  // Streamed is handed over when a voice is created, so changing the flag later takes effect here,
  // by replacing the voice on the next Play.
  if (_voice && (_generation != device.Generation() || _voiceStreamed != Streamed)) ReleaseVoice();
  if (!_voice) {
    _voice = device.CreateVoice(Streamed);
    _voiceStreamed = Streamed;
    _generation = device.Generation();
  }
  return _voice;
}

void SoundSource::ReleaseVoice() {
  if (!_voice) return;
  // A voice of a backend that has gone went with it.
  if (_generation == AudioDevice::Shared().Generation()) AudioDevice::Shared().DestroyVoice(_voice);
  _voice = 0;
}

void SoundSource::Play() {
  std::string name = Owner() ? Owner()->Name() : std::string("a widget");
  if (!_clip) {
    Log::Warning("[SoundSource] " + name + " has no clip to play");
    return;
  }
  std::string error;
  SoundStart start{_clip, Loop, _volume, _pitch};
  if (!AudioDevice::Shared().Play(Voice(), start, &error))
    Log::Warning("[SoundSource] " + name + ": " + error);
}

void SoundSource::Stop() {
  if (_voice && _generation == AudioDevice::Shared().Generation()) AudioDevice::Shared().Stop(_voice);
}

bool SoundSource::IsPlaying() const {
  return _voice && _generation == AudioDevice::Shared().Generation() &&
         AudioDevice::Shared().IsPlaying(_voice);
}

}  // namespace Engine
