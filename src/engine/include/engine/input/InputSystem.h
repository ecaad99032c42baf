#pragma once

// Pointer and keyboard input for the widget tree.
//
// Hit-testing walks the scene top-down (last root and last child first, children above their
// parent) and stops at the first active graphic that is a raycast target, unless it is labelled
// "TouchPassThrough" or a touch filter on it declines the point. The event then goes to the nearest
// selectable (button, toggle, slider, input field, scroll area) on or above the widget hit. A click
// is a press and a release on the same interactable button. A press on an input field focuses it;
// typing and IME composition go to the focused field. The mouse wheel scrolls the scroll area under
// the pointer. Enter submits the focused field; Enter that no field takes, and Escape, go to the
// key handler (the game's screens).

#include <functional>
#include <string>
#include <vector>

#include "engine/scene/Geometry.h"
#include "engine/scene/WidgetHandle.h"

namespace Engine {

class Scene;
class Widget;
namespace UI {
class Selectable;
class InputField;
}  // namespace UI

class InputSystem {
 public:
  struct Hit {
    Widget* HitWidget = nullptr;       // the graphic that stopped the ray
    UI::Selectable* Target = nullptr;  // the selectable that gets the event (may be non-interactable)
  };

  // The keys a desktop player expects to act on screens.
  enum class Key { kEnter, kEscape };
  using KeyHandler = std::function<void(Key)>;

  // Told when a field gains focus (with its rect on the canvas) or focus leaves (active false).
  using TextInputHost = std::function<void(bool active, const RectF& canvasRect)>;

  explicit InputSystem(Scene* scene = nullptr);
  ~InputSystem();
  InputSystem(const InputSystem&) = delete;
  InputSystem& operator=(const InputSystem&) = delete;

  // The live input system, or nullptr.
  static InputSystem* Current();
  static constexpr const char* kPassThroughTag = "TouchPassThrough";
  static constexpr float kDragThreshold = 12;  // canvas units a press moves before it is a drag
  static constexpr float kWheelStep = 120;     // canvas units one notch of the mouse wheel scrolls

  // What a pointer at this canvas point would hit.
  Hit Raycast(Vec2 point) const;

  // Pointer events in canvas coordinates (the backends convert window coordinates).
  void PointerDown(Vec2 point);
  void PointerMove(Vec2 point);
  void PointerUp(Vec2 point);
  // A press and release at one point, as a tap.
  void Tap(Vec2 point);
  // The wheel turned by notches at a canvas point (y above 0: away from the player, toward the start
  // of a list; x above 0: to the right): the nearest scroll area above what is hit there scrolls.
  void Wheel(Vec2 point, Vec2 notches);

  // Keyboard and IME, delivered to the focused field.
  void TextInput(const std::string& utf8);
  void TextEditing(const std::string& utf8);
  void Backspace();
  // Enter or Escape pressed. Enter submits the focused field (its submit actions run, or it ends its
  // edit when it has none); while an IME composes, both keys are the IME's.
  void KeyDown(Key key);
  void SetKeyHandler(KeyHandler handler) { _keyHandler = std::move(handler); }

  UI::InputField* Focused() const;
  void SetFocus(UI::InputField* field);
  void SetTextInputHost(TextInputHost host) { _host = std::move(host); }
  // The focused field's rect on the canvas (empty when none), for the IME window.
  RectF FocusedRect() const;

 private:
  Scene* SceneOf() const;
  UI::Selectable* DragTargetFor(UI::Selectable* pressed) const;

  Scene* _scene = nullptr;
  InputSystem* _previous = nullptr;
  TextInputHost _host;
  KeyHandler _keyHandler;
  WeakWidget _pressed;  // the widget of the selectable pressed
  UI::Selectable* _pressedTarget = nullptr;
  WeakWidget _dragWidget;
  UI::Selectable* _dragTarget = nullptr;
  bool _pointerDown = false;
  bool _dragging = false;
  Vec2 _pressPoint;
  Vec2 _lastPoint;
  WeakWidget _focusedWidget;
  UI::InputField* _focused = nullptr;
};

}  // namespace Engine
