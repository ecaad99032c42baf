/*
 * Plays named animations on the owning widget's scale, position, alpha, rotation and tint.
 * Configure fills States from the layout, Play selects one, and Update feeds frame time to
 * Advance, which poses the widget through Apply until Finish sets the end pose and raises
 * OnFinished. An empty _playing means idle, and the other steps rely on that.
 */
#include "engine/ui/Animator.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "engine/core/Application.h"
#include "engine/scene/LayoutReader.h"
#include "engine/scene/Widget.h"

namespace Engine::UI {

namespace {
float Lerp(float a, float b, float t) {
  return a + (b - a) * t;
}
Vec2 Lerp(Vec2 a, Vec2 b, float t) {
  return {Lerp(a.X, b.X, t), Lerp(a.Y, b.Y, t)};
}
// The casts pick the float overload; without them this one would call itself forever. Halfway from
// 0 to 255 is 127.5, which rounds to 128.
uint8_t Lerp(uint8_t a, uint8_t b, float t) {
  return static_cast<uint8_t>(
      std::clamp(std::lround(Lerp(static_cast<float>(a), static_cast<float>(b), t)), 0L, 255L));
}
Color Lerp(Color a, Color b, float t) {
  return {Lerp(a.R, b.R, t), Lerp(a.G, b.G, t), Lerp(a.B, b.B, t), Lerp(a.A, b.A, t)};
}
// Eases in and out: 0 and 1 map to themselves, while 0.25 gives 0.0625 * 2.5 = 0.156.
float Smooth(float t) {
  return t * t * (3 - 2 * t);
}

// An absent field stays nullopt instead of taking a default, which is how Apply knows to leave a
// property alone.
std::optional<Vec2> OptionalVector(LayoutReader& reader, const nlohmann::json& j, const char* field) {
  if (!j.contains(field)) return std::nullopt;
  return reader.Vector(j, field, {0, 0});
}
std::optional<float> OptionalFloat(LayoutReader& reader, const nlohmann::json& j, const char* field,
                                   float fallback = 1) {
  if (!j.contains(field)) return std::nullopt;
  return reader.Float(j, field, fallback);
}
std::optional<Color> OptionalColor(LayoutReader& reader, const nlohmann::json& j, const char* field) {
  if (!j.contains(field)) return std::nullopt;
  return reader.ColorValue(j, field, Color{});
}
}  // namespace

void Animator::Configure(const nlohmann::json& entry, LayoutReader& reader) {
  auto it = entry.find("states");
  if (it == entry.end()) return;
  if (!it->is_object()) {
    reader.Error("Animator \"states\" must be an object of named states");
    return;
  }
  for (const auto& [name, state] : it->items()) {
    if (!state.is_object()) {
      reader.Error("Animator state \"" + name + "\" must be an object");
      continue;
    }
    AnimationClip clip;
    // A negative duration becomes 0, and such a clip finishes on its first Advance.
    clip.Duration = std::max(0.0f, reader.Float(state, "duration", clip.Duration));
    clip.Yoyo = reader.Bool(state, "yoyo", false);
    clip.ScaleFrom = OptionalVector(reader, state, "scaleFrom");
    clip.ScaleTo = OptionalVector(reader, state, "scaleTo");
    clip.MoveBy = OptionalVector(reader, state, "moveBy");
    clip.AlphaFrom = OptionalFloat(reader, state, "alphaFrom");
    clip.AlphaTo = OptionalFloat(reader, state, "alphaTo");
    clip.RotationFrom = OptionalFloat(reader, state, "rotationFrom", 0);
    clip.RotationTo = OptionalFloat(reader, state, "rotationTo", 0);
    clip.TintFrom = OptionalColor(reader, state, "tintFrom");
    clip.TintTo = OptionalColor(reader, state, "tintTo");
    States[name] = clip;
  }
}

bool Animator::Play(const std::string& state) {
  // A refused call leaves the running state untouched.
  if (!States.count(state) || !Owner()) return false;
  if (!_playing.empty()) Apply(1);  // the interrupted state leaves its end pose, not a half-way one
  _playing = state;
  _elapsed = 0;
  // Read after the interrupted state's end pose is applied, so moves add up: from X 100, a cut-off
  // move by 50 makes the next state start at 150. An interrupted state does not raise OnFinished.
  _startPosition = Owner()->Rect.AnchoredPosition;
  Apply(0);
  return true;
}

void Animator::Finish() {
  if (_playing.empty()) return;
  Apply(1);
  // Cleared before the event, so a handler can Play the next state without it being wiped here;
  // Apply above still needed the name.
  const std::string done = std::exchange(_playing, {});
  OnFinished.Raise(done);
}

void Animator::Update() {
  Application* app = Application::Current();
  Advance(app ? app->DeltaTime() : 0);
}

void Animator::Advance(float seconds) {
  if (_playing.empty()) return;
  const AnimationClip& clip = States[_playing];
  _elapsed += seconds;
  if (clip.Duration <= 0 || _elapsed >= clip.Duration) {
    Finish();
    return;
  }
  Apply(_elapsed / clip.Duration);
}

void Animator::Apply(float t) {
  Widget* w = Owner();
  auto it = States.find(_playing);
  if (!w || it == States.end()) return;
  const AnimationClip& clip = it->second;
  // A yoyo clip goes out and back: t of 0.25, 0.5 and 1 give 0.5, 1 and 0, so its end pose is its
  // start. A "from" value without its "to" has no effect below.
  float k = clip.Yoyo ? (t < 0.5f ? t * 2 : (1 - t) * 2) : t;
  k = Smooth(std::clamp(k, 0.0f, 1.0f));
  if (clip.ScaleTo) w->Rect.Scale = Lerp(clip.ScaleFrom.value_or(Vec2{1, 1}), *clip.ScaleTo, k);
  if (clip.MoveBy)
    w->Rect.AnchoredPosition = {_startPosition.X + clip.MoveBy->X * k, _startPosition.Y + clip.MoveBy->Y * k};
  if (clip.AlphaTo) w->Alpha = Lerp(clip.AlphaFrom.value_or(1), *clip.AlphaTo, k);
  if (clip.RotationTo) w->Rect.Rotation = Lerp(clip.RotationFrom.value_or(0), *clip.RotationTo, k);
  if (clip.TintTo) w->Tint = Lerp(clip.TintFrom.value_or(Color{}), *clip.TintTo, k);
}

}  // namespace Engine::UI
