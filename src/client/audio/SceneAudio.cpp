/*
 * Sets up a scene's sound: the constructor opens the shared device's output, makes the device
 * follow the application and builds one root object carrying the sound sources and their manager.
 * Destruction undoes this, and the object is held weakly in between, so Manager() gives null once
 * it has gone.
 */
#include "client/audio/SceneAudio.h"

#include "client/audio/AudioManager.h"
#include "engine/audio/AudioDevice.h"
#include "engine/audio/SoundSource.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Widget.h"

namespace Brisko {

namespace {
// Music sits under the effects; the effect channels get their volume at every play.
constexpr float kBackgroundVolume = 0.7f;
}  // namespace

SceneAudio::SceneAudio(Engine::Application* app, Engine::Scene* scene, bool silent) : _scene(scene) {
  Engine::AudioDevice& device = Engine::AudioDevice::Shared();
  _audible = device.OpenOutput(silent);
  device.Follow(app);
  if (_scene) _object = Engine::WeakWidget(CreateSoundObject(*_scene));
}

SceneAudio::~SceneAudio() {
  // The sound object goes first, while the device still has its backend; a dead weak reference
  // skips this step.
  if (Engine::Widget* object = _object.Get(); object && _scene) _scene->DestroyImmediate(object);
  Engine::AudioDevice& device = Engine::AudioDevice::Shared();
  device.Follow(nullptr);
  device.SetBackend(nullptr);
}

Engine::Widget* SceneAudio::CreateSoundObject(Engine::Scene& scene) {
  Engine::Widget* object = scene.CreateRoot(AudioManager::ObjectName);
  auto* background = object->AddComponent<Engine::SoundSource>();
  background->Streamed = true;
  background->Loop = true;
  background->SetVolume(kBackgroundVolume);
  // The manager is added last, when all three sources are already on the object.
  object->AddComponent<Engine::SoundSource>();  // effect A
  object->AddComponent<Engine::SoundSource>();  // effect B
  object->AddComponent<AudioManager>();
  return object;
}

AudioManager* SceneAudio::Manager() const {
  Engine::Widget* object = _object.Get();
  return object ? object->GetComponent<AudioManager>() : nullptr;
}

}  // namespace Brisko
