#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/Sprite.h"
#include "engine/scene/ActionList.h"
#include "engine/scene/Component.h"

namespace Engine::UI {

class Image;

// Cycles the picture of its widget's Image through frames at a steady rate. The frame shown is worked
// out from the game clock (Application::TimeMicros) since Play, not summed from frame deltas, so it
// keeps time through a stalled frame and steps exactly with a manual clock.
//   {"type": "SpriteAnimation", "frames": ["Assets/GameRes/UI/Sprite/Cow[run_0]", ...],
//    "fps": 8, "loop": true, "playOnStart": true}
//   With "sheet": "Assets/GameRes/UI/Sprite/Cow", "frames" name sprites of that sheet: ["run_0", ...].
class SpriteAnimation final : public ClonableComponent<SpriteAnimation> {
 public:
  std::string TypeName() const override { return "SpriteAnimation"; }
  void Configure(const nlohmann::json& entry, LayoutReader& reader) override;
  void Start() override;
  void Update() override;

  // Shows the first frame now and runs from the present game time.
  void Play();
  // Stops on the frame shown.
  void Stop();
  bool IsPlaying() const { return _run.Playing; }
  // The frame shown, or -1 before the first.
  int Frame() const { return _run.Frame; }

  std::vector<std::shared_ptr<const Sprite>> Frames;
  float FramesPerSecond = 12;
  bool Loop = true;
  bool PlayOnStart = true;
  // A run without Loop has shown its last frame for its time (raised once per Play); the last frame
  // stays.
  ActionList<> OnFinished;

 private:
  // Playing state belongs to one widget: a copy (Instantiate) starts afresh.
  struct Run {
    bool Playing = false;
    int64_t StartMicros = 0;
    int Frame = -1;
    Run() = default;
    Run(const Run&) {}
    Run& operator=(const Run&) { return *this; }
  };
  void Show(int frame);
  Image* Target() const;
  Run _run;
};

}  // namespace Engine::UI
