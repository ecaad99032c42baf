#pragma once

namespace Engine {

// Text for the focused field from the browser's own text editing, so that IMEs and phone keyboards work:
// SDL's browser backend reads only key presses, which an IME's composition and a phone's keyboard never
// send. While a field has focus, a hidden text area lies over it and holds the keyboard focus (the IME's
// candidate window appears at it); what the browser composes and commits there goes to the InputSystem.
// Keys the game handles itself (Backspace, Enter, Escape) still reach SDL.
class BrowserTextInput {
 public:
  BrowserTextInput() = delete;
  // Follows the focused field once per frame: places the text area over it, or lets it go.
  static void Sync();
};

}  // namespace Engine
