#pragma once

// The game's background music and sound effects: three channels (looping background, one-shot
// effects A and B) bound to the sound sources of the scene's sound object, a library of clips
// loaded by name from the asset catalogue on first use, and the stored switches "Music" and
// "AudioEffect" (1 on, 2 off) that gate every play.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/AudioClip.h"
#include "engine/audio/SoundSource.h"
#include "engine/core/Routine.h"
#include "engine/core/RoutineRunner.h"
#include "engine/scene/Component.h"
#include "engine/scene/WidgetHandle.h"

namespace Brisko {

class AudioManager final : public Engine::Component {
 public:
  using Clip = std::shared_ptr<const Engine::AudioClip>;

  // The name of the scene's sound object, which carries the sources and the manager.
  static constexpr const char* ObjectName = "Audiolistener";
  // The manager on the scene's sound object, or nullptr when there is none.
  static AudioManager* Find();
  // The catalogue key of a clip name: "Assets/GameRes/Audio/<name>.mp3".
  static std::string ClipKey(const std::string& name);

  // Shared by every manager of the process.
  static inline float AudioBackgroundVolumns = 1.0f;
  static inline float AudioEffectVolumns = 1.0f;
  static inline float AudioBackgroundPitch = 1.0f;  // kept, never applied
  static inline float AudioEffectPitch = 1.0f;

  AudioManager();
  // A copy starts with an empty library and collects the sources of its own object.
  AudioManager(const AudioManager& other);
  ~AudioManager() override;

  std::string TypeName() const override { return "AudioManager"; }
  std::unique_ptr<Engine::Component> Clone() const override;
  // Collects the sound sources of the object, in its order.
  void Awake() override;

  // Loops the named clip on the background channel, loading it first when the library lacks it.
  void PlayBackground(const std::string& name);
  void PlayBackground(const Clip& clip);
  // Plays the named clip once on effect channel A, loading it first when the library lacks it.
  void PlayAudioEffectA(const std::string& name);
  void PlayAudioEffectA(const Clip& clip);
  // Plays the named clip once on effect channel B, only when the library already holds it.
  void PlayAudioEffectB(const std::string& name);
  void PlayAudioEffectB(const Clip& clip);
  void StopPlayAudioBackGround();
  void StopPlayAudioEffectA();
  void StopPlayAudioEffectB();
  // Sets the volume of the channel(s), keeps it for the process and stores it as a preference.
  void SetAudioBackgroundVolumns(float volume);
  void SetAudioEffectVolumns(float volume);

  // The clips loaded so far, by name.
  const std::map<std::string, Clip>& Clips() const { return _clips; }
  const std::vector<Engine::SoundSource*>& Sources() const { return _sources; }

 private:
  using Channel = Engine::ComponentRef<Engine::SoundSource>;

  static bool SwitchOn(const char* preference);
  Engine::SoundSource* Bind(Channel& channel, size_t sourceIndex);
  void PlayEffect(Channel& channel, size_t sourceIndex, const Clip& clip, const char* operation);
  void LoadThen(const std::string& name, void (AudioManager::*play)(const Clip&));
  Engine::Routine LoadAudio(std::string name, void (AudioManager::*play)(const Clip&));
  static void StopChannel(Channel& channel);

  // Bound on first use and kept for the process (rebound only when their object is gone).
  static inline Channel s_background;
  static inline Channel s_effectA;
  static inline Channel s_effectB;

  std::map<std::string, Clip> _clips;
  std::vector<Engine::SoundSource*> _sources;
  std::unique_ptr<Engine::RoutineRunner> _loads;  // clip loads die with the manager
};

}  // namespace Brisko
