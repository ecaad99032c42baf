#include "engine/ui/SpriteAnimation.h"

#include <cmath>
#include <nlohmann/json.hpp>

#include "engine/core/Application.h"
#include "engine/scene/LayoutReader.h"
#include "engine/scene/Widget.h"
#include "engine/ui/Image.h"

namespace Engine::UI {

namespace {
int64_t Now() {
  Application* app = Application::Current();
  return app ? app->TimeMicros() : 0;
}
}  // namespace

void SpriteAnimation::Configure(const nlohmann::json& entry, LayoutReader& reader) {
  const std::string sheet = reader.String(entry, "sheet", "");
  auto frames = entry.find("frames");
  if (frames == entry.end() || !frames->is_array() || frames->empty()) {
    reader.Error(
        "SpriteAnimation needs \"frames\": a list of sprite keys (or of sprite names with \"sheet\")");
  } else {
    for (const auto& frame : *frames) {
      if (!frame.is_string()) {
        reader.Error("SpriteAnimation frames must be texts");
        continue;
      }
      const std::string name = frame.get<std::string>();
      // A frame that cannot be found keeps its place, so the others keep their timing.
      Frames.push_back(reader.ResolveSprite(sheet.empty() ? name : sheet + "[" + name + "]"));
    }
  }
  FramesPerSecond = reader.Float(entry, "fps", FramesPerSecond);
  if (!(FramesPerSecond > 0 && FramesPerSecond <= 240)) {
    reader.Error("fps must be above 0 and at most 240");
    FramesPerSecond = 12;
  }
  Loop = reader.Bool(entry, "loop", Loop);
  PlayOnStart = reader.Bool(entry, "playOnStart", PlayOnStart);
}

void SpriteAnimation::Start() {
  if (PlayOnStart) Play();
}

void SpriteAnimation::Play() {
  _run.Playing = !Frames.empty();
  _run.StartMicros = Now();
  _run.Frame = -1;
  if (_run.Playing) Show(0);
}

void SpriteAnimation::Stop() {
  _run.Playing = false;
}

void SpriteAnimation::Update() {
  if (!_run.Playing || Frames.empty() || FramesPerSecond <= 0) return;
  const double elapsed = static_cast<double>(Now() - _run.StartMicros);
  // The small allowance keeps a frame that is due on the dot from waiting for the next one.
  const auto step = static_cast<int64_t>(std::floor(elapsed * FramesPerSecond / 1e6 + 1e-6));
  const auto count = static_cast<int64_t>(Frames.size());
  if (!Loop && step >= count - 1) {
    // The last frame stays; the run ends once it has had its time.
    Show(static_cast<int>(count - 1));
    if (step >= count) {
      _run.Playing = false;
      OnFinished.Raise();
    }
    return;
  }
  Show(static_cast<int>(step < 0 ? 0 : step % count));
}

Image* SpriteAnimation::Target() const {
  return Owner() ? Owner()->GetComponent<Image>() : nullptr;
}

void SpriteAnimation::Show(int frame) {
  if (frame == _run.Frame) return;
  _run.Frame = frame;
  if (Image* image = Target()) image->SpriteRef = Frames[static_cast<size_t>(frame)];
}

}  // namespace Engine::UI
