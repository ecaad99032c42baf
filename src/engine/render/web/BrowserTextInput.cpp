#include "render/web/BrowserTextInput.h"

#include <SDL.h>
#include <emscripten/emscripten.h>

#include "engine/input/InputSystem.h"
#include "engine/render/CanvasScaler.h"

// Defined in BrowserTextInput.lib.js.
extern "C" {
void brisko_text_area_place(double x, double y, double width, double height);
void brisko_text_area_release();
// The canvas's size on the page (CSS pixels) and of its drawing buffer (device pixels).
double brisko_canvas_size(int which);
}

// Called by the text area's script with what the browser composed or committed.
extern "C" {
EMSCRIPTEN_KEEPALIVE void BriskoWebTextInput(const char* utf8) {
  if (Engine::InputSystem* input = Engine::InputSystem::Current()) input->TextInput(utf8);
}

EMSCRIPTEN_KEEPALIVE void BriskoWebTextEditing(const char* utf8) {
  if (Engine::InputSystem* input = Engine::InputSystem::Current()) input->TextEditing(utf8);
}
}

namespace Engine {

namespace {
bool g_placed = false;
}

void BrowserTextInput::Sync() {
  InputSystem* input = InputSystem::Current();
  if (!input || !SDL_IsTextInputActive() || !input->Focused()) {
    if (g_placed) brisko_text_area_release();
    g_placed = false;
    return;
  }
  // The canvas fills the page from its top left corner: window units are the page's CSS pixels.
  const int cssWidth = static_cast<int>(brisko_canvas_size(0));
  const int cssHeight = static_cast<int>(brisko_canvas_size(1));
  const int pixelWidth = static_cast<int>(brisko_canvas_size(2));
  const int pixelHeight = static_cast<int>(brisko_canvas_size(3));
  if (cssWidth <= 0 || cssHeight <= 0 || pixelWidth <= 0 || pixelHeight <= 0) return;
  const RectF r = CanvasScaler::CanvasToWindow(input->FocusedRect(), cssWidth, cssHeight, pixelWidth, pixelHeight);
  brisko_text_area_place(r.X, r.Y, r.W, r.H);
  g_placed = true;
}

}  // namespace Engine
