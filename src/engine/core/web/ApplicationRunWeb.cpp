#include <emscripten/emscripten.h>

#include "engine/core/Application.h"
#include "render/web/BrowserTextInput.h"

// FramePacing.lib.js: frames from a timer while the page is hidden.
extern "C" void brisko_follow_page_visibility();

namespace Engine {

namespace {
Application* g_running = nullptr;

void RunOneFrame(void* app) {
  auto* application = static_cast<Application*>(app);
  application->RunFrame();
  BrowserTextInput::Sync();
  // The frame that asked to quit has raised Quitting: no further frames. A page cannot close itself,
  // so it stays on its last picture.
  if (application->QuitRequested()) {
    emscripten_cancel_main_loop();
    g_running = nullptr;
  }
}
}  // namespace

// The browser owns the thread: a loop here would freeze the page. Frames come from its animation
// callback, paced by the display (a hidden page gets them from a timer: FramePacing.lib.js). Simulating
// the infinite loop leaves main without returning, so the objects it made stay alive for the frames.
int Application::Run() {
  g_running = this;
  brisko_follow_page_visibility();
  emscripten_set_main_loop_arg(&RunOneFrame, this, 0, 1);
  return _exitCode;
}

}  // namespace Engine

extern "C" EMSCRIPTEN_KEEPALIVE void BriskoHiddenFrame() {
  if (Engine::g_running) Engine::RunOneFrame(Engine::g_running);
}
