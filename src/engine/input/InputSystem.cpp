#include "engine/input/InputSystem.h"

#include <algorithm>
#include <cmath>
#include <exception>

#include "log/Log.h"
#include "engine/scene/Orientation.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/InputField.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/TouchFilter.h"

namespace Engine {

namespace {
InputSystem* g_input = nullptr;

// One enabled graphic that takes raycasts is enough to stop the pointer, and one enabled filter
// that refuses the point is enough to let it through. The pass-through tag exempts this widget
// alone, not its children.
bool StopsRay(const Widget& w, Vec2 point, const RectF& world) {
  if (!world.Contains(point) || w.Tag == InputSystem::kPassThroughTag) return false;
  bool target = false;
  for (const auto& c : w.Components()) {
    if (!c->Enabled) continue;
    if (auto* g = dynamic_cast<const UI::Graphic*>(c.get()); g && g->RaycastTarget) target = true;
  }
  if (!target) return false;
  for (const auto& c : w.Components())
    if (auto* f = dynamic_cast<const UI::TouchFilter*>(c.get());
        f && c->Enabled && !f->IsRaycastLocationValid(point))
      return false;
  return true;
}

// Children are tried before their parent and the last child first, so a later sibling wins where
// two overlap. An inactive or dying widget takes its whole subtree out of the search.
Widget* RaycastWidget(Widget& w, Vec2 point, const RectF& parentLocal, const Transform2D& parentContent) {
  if (!w.ActiveSelf() || w.PendingDestroy()) return nullptr;
  const Widget::Geometry g = w.GeometryIn(parentLocal, parentContent);
  // A turned widget is hit where it is drawn: take the point back into its rects as laid out.
  if (w.Rect.Turned()) point = TurnOf(w.Rect, g.World).Inverse(point);
  // A scroll area clips its content: nothing outside it can be hit through it.
  const bool clips = std::any_of(w.Components().begin(), w.Components().end(),
                                 [](const auto& c) { return c->ClipsChildren(); });
  if (!clips || g.World.Contains(point)) {
    const auto& children = w.Children();
    for (auto it = children.rbegin(); it != children.rend(); ++it)
      if (Widget* hit = RaycastWidget(**it, point, g.Local, g.Content)) return hit;
  }
  return StopsRay(w, point, g.World) ? &w : nullptr;
}

// Interactable is not looked at here: a greyed-out button is still the one found, so the press
// ends there instead of reaching a Selectable further up.
UI::Selectable* SelectableAbove(Widget* w) {
  for (; w; w = w->Parent())
    for (const auto& c : w->Components())
      if (auto* s = dynamic_cast<UI::Selectable*>(c.get()); s && s->Enabled) return s;
  return nullptr;
}

// Runs what a widget does with an event. Its actions are game code: a failure there is logged and
// must not unwind through the input system (it would leave the pointer half-handled) or the frame.
template <typename F>
void Deliver(const char* what, F&& call) {
  try {
    call();
  } catch (const std::exception& e) {
    Log::Error(std::string("[Input] ") + what + " failed: " + e.what());
  } catch (...) {
    Log::Error(std::string("[Input] ") + what + " failed");
  }
}

float Distance(Vec2 a, Vec2 b) {
  return std::hypot(a.X - b.X, a.Y - b.Y);
}
}  // namespace

InputSystem::InputSystem(Scene* scene) : _scene(scene), _previous(g_input) {
  g_input = this;
}

// Instances should go in the reverse order of their creation, since each restores the one that was
// current before it.
InputSystem::~InputSystem() {
  if (g_input == this) g_input = _previous;
}

InputSystem* InputSystem::Current() {
  return g_input;
}

// Without a fixed scene the current one is looked up on each call, so input follows a scene
// change.
Scene* InputSystem::SceneOf() const {
  return _scene ? _scene : Scene::Current();
}

InputSystem::Hit InputSystem::Raycast(Vec2 point) const {
  Hit hit;
  Scene* scene = SceneOf();
  if (!scene) return hit;
  const auto& roots = scene->Roots();
  for (auto it = roots.rbegin(); it != roots.rend() && !hit.HitWidget; ++it)
    hit.HitWidget = RaycastWidget(**it, point, Widget::CanvasRect(), Transform2D{});
  hit.Target = SelectableAbove(hit.HitWidget);
  return hit;
}

// A target that wants drags keeps them; otherwise the nearest usable scroll area at or above it
// takes them. A press without a target drags nothing.
UI::Selectable* InputSystem::DragTargetFor(UI::Selectable* pressed) const {
  if (pressed && pressed->WantsDrag()) return pressed;
  Widget* from = pressed ? pressed->Owner() : nullptr;
  for (Widget* w = from; w; w = w->Parent())
    if (auto* scroll = w->GetComponent<UI::ScrollRect>(); scroll && scroll->Enabled && scroll->Interactable)
      return scroll;
  return nullptr;
}

void InputSystem::PointerDown(Vec2 point) {
  const Hit hit = Raycast(point);
  _pointerDown = true;
  _dragging = false;
  _pressPoint = _lastPoint = point;
  UI::Selectable* target = hit.Target && hit.Target->Interactable ? hit.Target : nullptr;
  _pressedTarget = target;
  _pressed = WeakWidget(target ? target->Owner() : nullptr);
  _dragTarget = DragTargetFor(target);
  _dragWidget = WeakWidget(_dragTarget ? _dragTarget->Owner() : nullptr);
  auto* field = dynamic_cast<UI::InputField*>(target);
  // A press on anything but an interactable field passes null here and so ends the edit in
  // progress.
  SetFocus(field);
  if (target) Deliver("press", [&] { target->OnPointerDown(point); });
}

void InputSystem::PointerMove(Vec2 point) {
  Vec2 delta{point.X - _lastPoint.X, point.Y - _lastPoint.Y};
  _lastPoint = point;
  if (!_pointerDown || !_dragWidget.Get()) return;
  if (!_dragging) {
    // A slider follows at once; anything else (a scroll area, a switch) takes over only after the
    // pointer really moved, and then from where the press began, so the wobble before is not lost.
    const bool immediate = _dragTarget == _pressedTarget && _pressedTarget->FollowsAtOnce();
    if (!immediate && Distance(point, _pressPoint) < kDragThreshold) return;
    _dragging = true;
    if (!immediate) delta = {point.X - _pressPoint.X, point.Y - _pressPoint.Y};
  }
  // A release where the pointer already was moves nothing.
  if (delta.X == 0 && delta.Y == 0) return;
  Deliver("drag", [&] { _dragTarget->OnDrag(point, delta); });
}

void InputSystem::PointerUp(Vec2 point) {
  // The final position counts as a move first, so a release far from the press can still become a
  // scroll and lose its click.
  PointerMove(point);
  _pointerDown = false;
  UI::Selectable* target = _pressed.Get() ? _pressedTarget : nullptr;
  // A press that turned into scrolling is no click.
  const bool scrolled = _dragging && _dragTarget != _pressedTarget;
  // The press is cleared before the release is delivered, so a handler that feeds in new pointer
  // events does not have them wiped afterwards.
  _pressed = {};
  _pressedTarget = nullptr;
  _dragWidget = {};
  _dragTarget = nullptr;
  _dragging = false;
  if (!target) return;
  const bool over = !scrolled && Raycast(point).Target == target;
  Deliver("release", [&] { target->OnPointerUp(point, over); });
}

void InputSystem::Tap(Vec2 point) {
  PointerDown(point);
  PointerUp(point);
}

UI::InputField* InputSystem::Focused() const {
  return _focusedWidget.Get() ? _focused : nullptr;
}

void InputSystem::SetFocus(UI::InputField* field) {
  UI::InputField* current = Focused();
  if (current == field) return;
  // The new focus is stored before either field is told, so end-edit actions already see it
  // through Focused().
  _focused = field;
  _focusedWidget = WeakWidget(field ? field->Owner() : nullptr);
  if (current) Deliver("end of edit", [&] { current->SetFocused(false); });
  if (field) Deliver("focus", [&] { field->SetFocused(true); });
  if (_host) Deliver("text input host", [&] { _host(field != nullptr, FocusedRect()); });
}

RectF InputSystem::FocusedRect() const {
  UI::InputField* f = Focused();
  return f && f->Owner() ? f->Owner()->WorldRect() : RectF{};
}

void InputSystem::TextInput(const std::string& utf8) {
  if (UI::InputField* f = Focused(); f && f->Interactable) Deliver("typing", [&] { f->Type(utf8); });
}

void InputSystem::TextEditing(const std::string& utf8) {
  if (UI::InputField* f = Focused(); f && f->Interactable)
    Deliver("composition", [&] { f->SetComposition(utf8); });
}

// While a composition is open the key is ignored, so committed text is not deleted behind the
// uncommitted part.
void InputSystem::Backspace() {
  if (UI::InputField* f = Focused(); f && f->Interactable && f->Composition().empty())
    Deliver("backspace", [&] { f->Backspace(); });
}

void InputSystem::KeyDown(Key key) {
  UI::InputField* field = Focused();
  if (field && !field->Composition().empty()) return;
  if (key == Key::kEnter && field) {
    // A field that acts on Enter (a chat line) keeps its focus for the next line; any other ends
    // its edit, and the key goes on to the screen (Enter on a login form logs in).
    if (field->Interactable && field->OnSubmit.Count() > 0) {
      Deliver("submit", [&] { field->Submit(); });
      return;
    }
    SetFocus(nullptr);
  }
  if (_keyHandler) Deliver("key", [&] { _keyHandler(key); });
}

void InputSystem::Wheel(Vec2 point, Vec2 notches) {
  if (notches.X == 0 && notches.Y == 0) return;
  for (Widget* w = Raycast(point).HitWidget; w; w = w->Parent())
    if (auto* scroll = w->GetComponent<UI::ScrollRect>(); scroll && scroll->Enabled && scroll->Interactable) {
      Deliver("wheel", [&] { scroll->ScrollBy({-notches.X * kWheelStep, notches.Y * kWheelStep}); });
      return;
    }
}

}  // namespace Engine
