#include <emscripten/emscripten.h>

#include "engine/core/Application.h"
#include "render/web/BrowserTextInput.h"

namespace Engine {

namespace {
void RunOneFrame(void* app) {
  auto* application = static_cast<Application*>(app);
  application->RunFrame();
  BrowserTextInput::Sync();
  // The frame that asked to quit has raised Quitting: no further frames. A page cannot close itself,
  // so it stays on its last picture.
  if (application->QuitRequested()) emscripten_cancel_main_loop();
}
}  // namespace

// The browser owns the thread: a loop here would freeze the page. Frames come from its animation
// callback, paced by the display (a page in the background gets none). Simulating the infinite loop
// leaves main without returning, so the objects it made stay alive for the frames.
int Application::Run() {
  emscripten_set_main_loop_arg(&RunOneFrame, this, 0, 1);
  return _exitCode;
}

}  // namespace Engine
