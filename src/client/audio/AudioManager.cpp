/*
 * Plays background music and two effect channels through the sound sources on its own object and
 * loads clips by name. A play by name checks the player's switch and looks in _clips; if the clip
 * is not there, music and channel A start LoadAudio, which stores the clip and goes on to the
 * overload that takes one. Channels are tied to sources by position at first use, so the order of
 * the sources on the object decides which one plays what.
 */
#include "client/audio/AudioManager.h"

#include "client/framework/GameContext.h"
#include "engine/assets/AssetCatalogue.h"
#include "engine/platform/Preferences.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Widget.h"

namespace Brisko {

using Velmora::Core::GameContext;

namespace {
// Positions among the sound sources alone, other components not counted: on an object with a
// source, this manager and another source, effect A gets the second source.
constexpr size_t kBackgroundSource = 0;
constexpr size_t kEffectASource = 1;
constexpr size_t kEffectBSource = 2;
}  // namespace

// Null without a current scene, a root object of that name or a manager on it, so callers test the
// result.
AudioManager* AudioManager::Find() {
  Engine::Scene* scene = Engine::Scene::Current();
  Engine::Widget* object = scene ? scene->FindRoot(ObjectName) : nullptr;
  return object ? object->GetComponent<AudioManager>() : nullptr;
}

// "MainAudio" becomes "Assets/GameRes/Audio/MainAudio.mp3".
std::string AudioManager::ClipKey(const std::string& name) {
  return "Assets/GameRes/Audio/" + name + ".mp3";
}

AudioManager::AudioManager() : _loads(std::make_unique<Engine::RoutineRunner>()) {}

// The copy gets a runner of its own; loads started by the other object stay with that one.
AudioManager::AudioManager(const AudioManager& other)
    : Engine::Component(other), _loads(std::make_unique<Engine::RoutineRunner>()) {}

AudioManager::~AudioManager() = default;

std::unique_ptr<Engine::Component> AudioManager::Clone() const {
  return std::make_unique<AudioManager>(*this);
}

void AudioManager::Awake() {
  // Cleared because Bind may call this again, which would otherwise list the sources twice.
  _sources.clear();
  for (const auto& component : Owner()->Components())
    if (auto* source = dynamic_cast<Engine::SoundSource*>(component.get())) _sources.push_back(source);
}

bool AudioManager::SwitchOn(const char* preference) {
  // Missing switches count as on, the value the boot stores for them.
  return Engine::Preferences::Shared().GetInt(preference, 1) == 1;
}

// A channel already bound is returned as it is, and the index then plays no part. Otherwise the
// list is read once more if it is too short: index 2 with two known sources succeeds if a third
// has been added since. Null means there is still none, so callers have to test for it.
Engine::SoundSource* AudioManager::Bind(Channel& channel, size_t sourceIndex) {
  if (channel) return channel.Get();
  if (sourceIndex >= _sources.size()) Awake();  // sources added after the manager
  if (sourceIndex >= _sources.size()) {
    GameContext::LogErrorFormat("[AudioManager] the sound object {0} carries no sound source {1}",
                                Owner()->Name(), sourceIndex);
    return nullptr;
  }
  channel = _sources[sourceIndex];
  return channel.Get();
}

// --- background ---

void AudioManager::PlayBackground(const std::string& name) {
  if (!SwitchOn("Music")) return;
  if (name.empty()) {
    GameContext::LogWarning("[AudioManager.PlayBackground] strAudioName==null !");
    return;
  }
  auto it = _clips.find(name);
  if (it == _clips.end()) {
    // LoadThen's parameter type selects the overload that takes a clip, so the finished load
    // continues there.
    LoadThen(name, &AudioManager::PlayBackground);
    return;
  }
  PlayBackground(it->second);
}

void AudioManager::PlayBackground(const Clip& clip) {
  // Tested again here because a load may finish after the music was switched off.
  if (!SwitchOn("Music")) return;
  Engine::SoundSource* channel = Bind(s_background, kBackgroundSource);
  // A null clip leaves the music that is playing untouched.
  if (!clip) {
    GameContext::LogWarning("[AudioManager.PlayBackground] audioClip==null !");
    return;
  }
  if (!channel) return;
  channel->Loop = true;
  channel->SetClip(clip);
  channel->Play();
}

// --- effects ---

void AudioManager::PlayAudioEffectA(const std::string& name) {
  if (!SwitchOn("AudioEffect")) return;
  if (name.empty()) {
    GameContext::LogWarning("[AudioManager.PlayAudioEffectA] strAudioEffctName==null ! Please Check! ");
    return;
  }
  auto it = _clips.find(name);
  if (it == _clips.end()) {
    LoadThen(name, &AudioManager::PlayAudioEffectA);
    return;
  }
  PlayAudioEffectA(it->second);
}

// Reached from a play by name or from a finished load; PlayEffect tests the switch again for the
// latter.
void AudioManager::PlayAudioEffectA(const Clip& clip) {
  PlayEffect(s_effectA, kEffectASource, clip, "PlayAudioEffectA");
}

void AudioManager::PlayAudioEffectB(const std::string& name) {
  if (!SwitchOn("AudioEffect")) return;
  if (name.empty()) {
    GameContext::LogWarning("[AudioManager.PlayAudioEffectB] strAudioEffctName==null ! Please Check! ");
    return;
  }
  // Channel B never loads: a name that is not in the library yet plays nothing.
  auto it = _clips.find(name);
  if (it != _clips.end()) PlayAudioEffectB(it->second);
}

void AudioManager::PlayAudioEffectB(const Clip& clip) {
  PlayEffect(s_effectB, kEffectBSource, clip, "PlayAudioEffectB");
}

// Volume and pitch are applied with each effect, so a changed pitch field is heard from the next
// one on. A null clip is reported even when the source is absent too, and what the channel plays
// goes on.
void AudioManager::PlayEffect(Channel& channel, size_t sourceIndex, const Clip& clip, const char* operation) {
  if (!SwitchOn("AudioEffect")) return;
  Engine::SoundSource* source = Bind(channel, sourceIndex);
  if (source) {
    source->SetVolume(AudioEffectVolumns);
    source->SetPitch(AudioEffectPitch);
  }
  if (!clip) {
    GameContext::LogWarningFormat("[AudioManager.{0}] audioClip==null ! Please Check! ", operation);
    return;
  }
  if (!source) return;
  source->Loop = false;
  source->SetClip(clip);
  source->Play();
}

// --- stopping and volumes ---

void AudioManager::StopChannel(Channel& channel) {
  // Does not bind: a stop before the channel's first use does nothing.
  if (Engine::SoundSource* source = channel.Get(); source && source->Clip()) source->Stop();
}

void AudioManager::StopPlayAudioBackGround() {
  StopChannel(s_background);
}

void AudioManager::StopPlayAudioEffectA() {
  StopChannel(s_effectA);
}

void AudioManager::StopPlayAudioEffectB() {
  StopChannel(s_effectB);
}

void AudioManager::SetAudioBackgroundVolumns(float volume) {
  // Binding here keeps the volume for the music that comes later.
  if (Engine::SoundSource* source = Bind(s_background, kBackgroundSource)) source->SetVolume(volume);
  // Kept and stored even if no source could be bound.
  AudioBackgroundVolumns = volume;
  Engine::Preferences::Shared().SetFloat("AudioBackgroundVolumns", volume);
}

// Sets both effect sources at once. The field matters as much, because PlayEffect applies it again
// before each effect and would otherwise bring the old volume back.
void AudioManager::SetAudioEffectVolumns(float volume) {
  if (Engine::SoundSource* source = Bind(s_effectA, kEffectASource)) source->SetVolume(volume);
  if (Engine::SoundSource* source = Bind(s_effectB, kEffectBSource)) source->SetVolume(volume);
  AudioEffectVolumns = volume;
  Engine::Preferences::Shared().SetFloat("AudioEffectVolumns", volume);
}

// --- loading ---

void AudioManager::LoadThen(const std::string& name, void (AudioManager::*play)(const Clip&)) {
  _loads->Start(LoadAudio(name, play));
}

// The name is a copy because the routine goes on after the caller's string may be gone. Two
// requests for one name made before the first load ends start two loads; the second then plays the
// clip the first one stored.
Engine::Routine AudioManager::LoadAudio(std::string name, void (AudioManager::*play)(const Clip&)) {
  auto handle = Engine::AssetCatalogue::Shared().LoadAssetAsync<Engine::AudioClip>(ClipKey(name));
  co_await handle;
  if (Clip clip = handle->Result())
    _clips.emplace(name, clip);  // an entry that arrived first is kept
  else
    GameContext::LogWarningFormat("[AudioManager.LoadAudio] {0} did not load: {1}", name, handle->Error());
  // A failed load plays nothing; the next request for the name loads again.
  if (auto it = _clips.find(name); it != _clips.end()) (this->*play)(it->second);
}

}  // namespace Brisko
