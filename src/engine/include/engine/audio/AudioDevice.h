#pragma once

// The sound output of the game: one backend (SDL_mixer, or silent) behind every sound source, and
// the rule that the game goes quiet while the application is out of focus or paused.
//
// While suspended, what was playing pauses where it is; a looping sound started meanwhile waits
// and starts when the application returns; a one-shot sound started meanwhile is not heard.

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "engine/audio/AudioBackend.h"

namespace Engine {

class Application;

class AudioDevice {
 public:
  // Starts on the silent backend.
  AudioDevice();
  explicit AudioDevice(std::unique_ptr<AudioBackend> backend);
  ~AudioDevice();
  AudioDevice(const AudioDevice&) = delete;
  AudioDevice& operator=(const AudioDevice&) = delete;

  // The device the game's sound sources play through: the current application's
  // (Application::Audio()).
  static AudioDevice& Shared();

  // Opens the SDL_mixer output, or the silent backend when silent is asked for or no device opens
  // (the reason is logged). Returns true when sound will be heard.
  bool OpenOutput(bool silent);
  // Replaces the backend; the old one closes and every voice made on it is forgotten (sources
  // make new ones when they next play). Null puts the silent backend in.
  void SetBackend(std::unique_ptr<AudioBackend> backend);
  AudioBackend& Backend() const { return *_backend; }
  // Changes with every backend, so a source knows when its voice belongs to an old one.
  uint64_t Generation() const { return _generation; }

  // Follows the application's focus and pause notifications; nullptr stops following. The
  // application must outlive the following (or be unfollowed first).
  void Follow(Application* app);
  // Suspension by hand (what a focus loss does).
  void SetSuspended(bool suspended);
  bool Suspended() const { return _unfocused || _paused || _suspendedByHand; }

  // --- voices (what sound sources use) ---
  VoiceId CreateVoice(bool streamed);
  void DestroyVoice(VoiceId voice);
  bool Play(VoiceId voice, const SoundStart& sound, std::string* error);
  void Stop(VoiceId voice);
  void SetVolume(VoiceId voice, float volume);
  void SetPitch(VoiceId voice, float pitch);
  // True while the voice plays, is paused by the suspension, or waits for the application to return.
  bool IsPlaying(VoiceId voice) const;

 private:
  void OnFocus(bool focused);
  void OnPause(bool paused);
  void Apply(bool wasSuspended);

  std::unique_ptr<AudioBackend> _backend;
  uint64_t _generation = 1;
  std::set<VoiceId> _voices;
  std::map<VoiceId, SoundStart> _waiting;  // looping sounds asked for while suspended
  Application* _app = nullptr;
  bool _unfocused = false;
  bool _paused = false;
  bool _suspendedByHand = false;
};

}  // namespace Engine
