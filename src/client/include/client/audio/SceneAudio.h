#pragma once

#include "engine/scene/WidgetHandle.h"

namespace Engine {
class Application;
class Scene;
class Widget;
}  // namespace Engine

namespace Brisko {

class AudioManager;

// The sound of the running client: opens the output (silent when asked, or when no audio device
// opens), pauses it while the application is out of focus, and places the scene's sound object
// "Audiolistener" with its sources (background, effect A, effect B) and the AudioManager.
class SceneAudio {
 public:
  SceneAudio(Engine::Application* app, Engine::Scene* scene, bool silent);
  // Removes the sound object, stops following the application and closes the output.
  ~SceneAudio();
  SceneAudio(const SceneAudio&) = delete;
  SceneAudio& operator=(const SceneAudio&) = delete;

  // Adds the sound object to a scene as a root; returns it.
  static Engine::Widget* CreateSoundObject(Engine::Scene& scene);
  AudioManager* Manager() const;
  bool Audible() const { return _audible; }

 private:
  Engine::Scene* _scene;
  Engine::WeakWidget _object;
  bool _audible = false;
};

}  // namespace Brisko
