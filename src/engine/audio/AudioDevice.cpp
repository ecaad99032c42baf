/*
 * Passes voices and sounds to an audio backend and silences it while the device is suspended.
 * _voices lists the ids the current backend gave out, and calls with other ids do nothing or fail.
 * A change of focus, pause or the manual switch goes through Apply, which acts when Suspended()
 * flips; loops started in the meantime sit in _waiting until then.
 */
#include "engine/audio/AudioDevice.h"

#include "engine/audio/MixerAudioBackend.h"
#include "engine/audio/SilentAudioBackend.h"
#include "engine/core/Application.h"
#include "log/Log.h"

namespace Engine {

AudioDevice::AudioDevice() : AudioDevice(nullptr) {}

// A null backend becomes the silent one, so the other methods can use _backend without a check.
AudioDevice::AudioDevice(std::unique_ptr<AudioBackend> backend)
    : _backend(backend ? std::move(backend) : std::make_unique<SilentAudioBackend>()) {}

AudioDevice::~AudioDevice() {
  // Otherwise the application's events would keep delegates to a destroyed device.
  Follow(nullptr);
}

AudioDevice& Application::Audio() {
  return Service<AudioDevice>();
}

AudioDevice& AudioDevice::Shared() {
  return Application::CurrentOrDetached().Audio();
}

bool AudioDevice::OpenOutput(bool silent) {
  if (silent) {
    SetBackend(nullptr);
    return false;
  }
  std::string error;
  std::unique_ptr<MixerAudioBackend> mixer = MixerAudioBackend::Open(&error);
  if (!mixer) {
    Log::Warning("[Audio] " + error + "; the game plays silently");
    SetBackend(nullptr);
    return false;
  }
  Log::Info("[Audio] sound through " + mixer->Name());
  SetBackend(std::move(mixer));
  return true;
}

void AudioDevice::SetBackend(std::unique_ptr<AudioBackend> backend) {
  // Ids belong to the backend that made them, so they go with it; _generation rises with each
  // swap.
  _voices.clear();
  _waiting.clear();
  _backend.reset();  // the old output closes before a new one opens
  _backend = backend ? std::move(backend) : std::make_unique<SilentAudioBackend>();
  ++_generation;
}

void AudioDevice::Follow(Application* app) {
  // Only an application that is still the live one can be detached from.
  if (_app && _app == Application::Current()) {
    _app->FocusChanged.Remove(Delegate<void(bool)>::Bind(this, &AudioDevice::OnFocus));
    _app->PauseChanged.Remove(Delegate<void(bool)>::Bind(this, &AudioDevice::OnPause));
  }
  // Read before the flags are cleared, so that Apply can tell whether the switch ends a
  // suspension. _suspendedByHand is left alone, as it does not come from the application.
  const bool was = Suspended();
  _app = app;
  _unfocused = false;
  _paused = false;
  if (_app) {
    _app->FocusChanged.Add(Delegate<void(bool)>::Bind(this, &AudioDevice::OnFocus));
    _app->PauseChanged.Add(Delegate<void(bool)>::Bind(this, &AudioDevice::OnPause));
  }
  Apply(was);
}

void AudioDevice::OnFocus(bool focused) {
  const bool was = Suspended();
  _unfocused = !focused;
  Apply(was);
}

void AudioDevice::OnPause(bool paused) {
  const bool was = Suspended();
  _paused = paused;
  Apply(was);
}

void AudioDevice::SetSuspended(bool suspended) {
  const bool was = Suspended();
  _suspendedByHand = suspended;
  Apply(was);
}

void AudioDevice::Apply(bool wasSuspended) {
  const bool now = Suspended();
  if (now == wasSuspended) return;
  for (VoiceId voice : _voices) _backend->SetPaused(voice, now);
  if (now) return;
  // Swapped out first so that a resumed loop no longer counts as waiting. One that fails to start
  // is logged and not tried again.
  std::map<VoiceId, SoundStart> waiting;
  waiting.swap(_waiting);
  for (auto& [voice, sound] : waiting) {
    std::string error;
    if (!_backend->Play(voice, sound, &error)) Log::Warning("[Audio] " + error);
  }
}

VoiceId AudioDevice::CreateVoice(bool streamed) {
  const VoiceId voice = _backend->CreateVoice(streamed);
  _voices.insert(voice);
  return voice;
}

void AudioDevice::DestroyVoice(VoiceId voice) {
  if (_voices.erase(voice) == 0) return;
  _waiting.erase(voice);
  _backend->DestroyVoice(voice);
}

bool AudioDevice::Play(VoiceId voice, const SoundStart& sound, std::string* error) {
  if (!_voices.count(voice) || !sound.Clip) {
    if (error) *error = _voices.count(voice) ? "no clip" : "no such voice";
    return false;
  }
  if (!Suspended()) return _backend->Play(voice, sound, error);
  // What the voice played before is replaced, heard or not.
  _backend->Stop(voice);
  // A loop still makes sense on resume and waits, but a one-shot would come too late and is
  // dropped; Play returns true for both.
  if (sound.Loop)
    _waiting[voice] = sound;
  else
    _waiting.erase(voice);
  return true;
}

void AudioDevice::Stop(VoiceId voice) {
  if (!_voices.count(voice)) return;
  _waiting.erase(voice);
  _backend->Stop(voice);
}

void AudioDevice::SetVolume(VoiceId voice, float volume) {
  if (!_voices.count(voice)) return;
  // The waiting copy carries its own volume, which is handed over on resume; left alone, it would
  // bring the old one back.
  if (auto it = _waiting.find(voice); it != _waiting.end()) it->second.Volume = volume;
  _backend->SetVolume(voice, volume);
}

void AudioDevice::SetPitch(VoiceId voice, float pitch) {
  if (!_voices.count(voice)) return;
  if (auto it = _waiting.find(voice); it != _waiting.end()) it->second.Pitch = pitch;
  _backend->SetPitch(voice, pitch);
}

bool AudioDevice::IsPlaying(VoiceId voice) const {
  if (!_voices.count(voice)) return false;
  // A waiting loop counts as playing although the backend has not been given it yet.
  return _waiting.count(voice) != 0 || _backend->IsPlaying(voice);
}

}  // namespace Engine
