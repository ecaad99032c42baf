/*
 * Opens an SDL window with a renderer, feeds its events to the InputSystem and the Application,
 * and draws the scene roots into it. Create builds everything or returns nullptr with a reason,
 * leaving cleanup after a partial start to the Impl destructor. A frame is PollInput, Render and
 * then Present, as Render alone shows nothing on screen. Pointer positions arrive in window units
 * and are converted to canvas units on the way in, while the focused field's rectangle goes the
 * other way to place the IME.
 */
#include "engine/render/WindowBackend.h"

#include <SDL.h>
#include <SDL_image.h>

#include "log/Log.h"
#include "engine/input/InputSystem.h"
#include "engine/render/CanvasRenderer.h"
#include "engine/render/CanvasScaler.h"
#include "render/SceneRoots.h"

namespace Engine {

struct WindowBackend::Impl {
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  std::unique_ptr<CanvasRenderer> canvas;
  bool textInput = false;

  ~Impl() {
    // The host callback holds a raw pointer to this Impl, so it is detached before anything is
    // torn down.
    if (InputSystem* input = InputSystem::Current()) input->SetTextInputHost(nullptr);
    // Goes before the renderer, because SDL_DestroyRenderer also frees the renderer's textures and
    // the canvas renderer was built on it.
    canvas.reset();
    if (renderer) SDL_DestroyRenderer(renderer);
    if (window) SDL_DestroyWindow(window);
    // Pairs with the SDL_InitSubSystem in Create, which has succeeded whenever an Impl exists.
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }

  void Sizes(int* ww, int* wh, int* pw, int* ph) const {
    SDL_GetWindowSize(window, ww, wh);
    SDL_GetRendererOutputSize(renderer, pw, ph);
  }

  // Takes window units, not pixels. On a high-DPI display the two differ: a window 800 units wide
  // may have 1600 pixels of output, so the scaler needs both sizes.
  Vec2 ToCanvas(int x, int y) const {
    int ww, wh, pw, ph;
    Sizes(&ww, &wh, &pw, &ph);
    return CanvasScaler::WindowToCanvas({static_cast<float>(x), static_cast<float>(y)}, ww, wh, pw, ph);
  }

  // Keeps the IME candidate window at the focused field, wherever it moved this frame.
  void PlaceTextInput(const RectF& canvasRect) {
    int ww, wh, pw, ph;
    Sizes(&ww, &wh, &pw, &ph);
    const RectF r = CanvasScaler::CanvasToWindow(canvasRect, ww, wh, pw, ph);
    SDL_Rect rect{static_cast<int>(r.X), static_cast<int>(r.Y), static_cast<int>(r.W), static_cast<int>(r.H)};
    SDL_SetTextInputRect(&rect);
  }

  // May be called repeatedly while active: each call moves the rectangle, but text input starts
  // only on the first. The rectangle is set before starting, so the IME opens in the right place.
  void OnTextInputHost(bool active, const RectF& rect) {
    if (active) {
      PlaceTextInput(rect);
      if (!textInput) SDL_StartTextInput();
      textInput = true;
    } else if (textInput) {
      SDL_StopTextInput();
      textInput = false;
    }
  }
};

WindowBackend::WindowBackend() : _impl(std::make_unique<Impl>()) {}

// Defined here, where Impl is complete, since unique_ptr needs the full type to delete it.
WindowBackend::~WindowBackend() = default;

std::unique_ptr<WindowBackend> WindowBackend::Create(const std::string& title, int width, int height,
                                                     std::string* error) {
  // The IME must be allowed to draw its own candidate window; the hint is read at window creation.
  SDL_SetHint(SDL_HINT_IME_SHOW_UI, "1");
  // Long pinyin compositions arrive whole instead of cut at 32 bytes.
  SDL_SetHint(SDL_HINT_IME_SUPPORT_EXTENDED_TEXT, "1");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    if (error) *error = std::string("no display: ") + SDL_GetError();
    return nullptr;
  }
  // Without a display SDL settles for its offscreen driver, whose window nobody sees: that is no
  // display, unless SDL_VIDEODRIVER asked for that driver by name.
  const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
  const char* asked = SDL_GetHint(SDL_HINT_VIDEODRIVER);
  // The driver's name only has to appear somewhere in the hint, so a list such as "x11,offscreen"
  // also accepts the offscreen driver.
  if ((driver == "offscreen" || driver == "dummy") &&
      !(asked && std::string(asked).find(driver) != std::string::npos)) {
    // No Impl exists yet to do this in its destructor; the failures further down leave it to that
    // destructor.
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    if (error) *error = "no display: only SDL's invisible " + driver + " video driver is available";
    return nullptr;
  }
  std::unique_ptr<WindowBackend> backend(new WindowBackend());
  Impl& m = *backend->_impl;
  m.window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                              SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (!m.window) {
    if (error) *error = std::string("cannot open window: ") + SDL_GetError();
    return nullptr;
  }
  m.renderer = SDL_CreateRenderer(m.window, -1, SDL_RENDERER_ACCELERATED);
  // Software rendering is the fallback for machines where no accelerated renderer can be made.
  if (!m.renderer) m.renderer = SDL_CreateRenderer(m.window, -1, SDL_RENDERER_SOFTWARE);
  if (!m.renderer) {
    if (error) *error = std::string("cannot create renderer: ") + SDL_GetError();
    return nullptr;
  }
  m.canvas = std::make_unique<CanvasRenderer>(m.renderer);
  // SDL can switch text input on by itself when video starts, which would disagree with textInput
  // being false.
  SDL_StopTextInput();  // only while a field has focus
  // Connected once, here: an InputSystem that becomes current later does not get this host.
  if (InputSystem* input = InputSystem::Current()) {
    Impl* impl = &m;
    input->SetTextInputHost([impl](bool active, const RectF& rect) { impl->OnTextInputHost(active, rect); });
  }
  return backend;
}

void WindowBackend::PollInput() {
  Impl& m = *_impl;
  InputSystem* input = InputSystem::Current();
  Application* app = Application::Current();
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    switch (e.type) {
      case SDL_QUIT:
        if (app) app->Quit(0);
        break;
      case SDL_MOUSEBUTTONDOWN:
        if (input && e.button.button == SDL_BUTTON_LEFT)
          input->PointerDown(m.ToCanvas(e.button.x, e.button.y));
        break;
      case SDL_MOUSEBUTTONUP:
        if (input && e.button.button == SDL_BUTTON_LEFT) input->PointerUp(m.ToCanvas(e.button.x, e.button.y));
        break;
      case SDL_MOUSEMOTION:
        if (input) input->PointerMove(m.ToCanvas(e.motion.x, e.motion.y));
        break;
      case SDL_TEXTINPUT:
        if (input) input->TextInput(e.text.text);
        break;
      case SDL_TEXTEDITING:
        if (input) input->TextEditing(e.edit.text);
        break;
      case SDL_TEXTEDITING_EXT:
        if (input && e.editExt.text) input->TextEditing(e.editExt.text);
        // SDL allocates this text for the receiver, so it is freed even when there is no
        // InputSystem to take it.
        SDL_free(e.editExt.text);
        break;
      // Only keys that act rather than type are handled here; characters arrive as SDL_TEXTINPUT.
      // Repeats are not filtered out, so holding Backspace keeps deleting.
      case SDL_KEYDOWN:
        if (!input) break;
        if (e.key.keysym.sym == SDLK_BACKSPACE) input->Backspace();
        if (e.key.keysym.sym == SDLK_RETURN || e.key.keysym.sym == SDLK_KP_ENTER)
          input->KeyDown(InputSystem::Key::kEnter);
        if (e.key.keysym.sym == SDLK_ESCAPE) input->KeyDown(InputSystem::Key::kEscape);
        break;
      case SDL_MOUSEWHEEL: {
        if (!input) break;
        // With flipped (natural) scrolling SDL reports the opposite sign, so a preciseY of 1
        // becomes -1 and the InputSystem sees one convention.
        const float flip = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
        int x = 0, y = 0;
        // The wheel is aimed at the pointer's position at the time of this call.
        SDL_GetMouseState(&x, &y);
        input->Wheel(m.ToCanvas(x, y), {e.wheel.preciseX * flip, e.wheel.preciseY * flip});
        break;
      }
      case SDL_WINDOWEVENT:
        if (!app) break;
        if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) app->NotifyFocus(true);
        if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) app->NotifyFocus(false);
        if (e.window.event == SDL_WINDOWEVENT_MINIMIZED) app->NotifyPause(true);
        if (e.window.event == SDL_WINDOWEVENT_RESTORED) app->NotifyPause(false);
        break;
      default:
        break;
    }
  }
  // Runs on each poll, even without events, because the field may have moved by layout or
  // scrolling alone.
  if (input && m.textInput && input->Focused()) m.PlaceTextInput(input->FocusedRect());
  // A focused field that went away with its screen tells nobody: the IME must not stay open over the
  // next screen.
  else if (m.textInput)
    m.OnTextInputHost(false, {});
}

void WindowBackend::Render() {
  int pw = 0, ph = 0;
  // Asked anew for each frame, so a resized window is drawn at its new size.
  SDL_GetRendererOutputSize(_impl->renderer, &pw, &ph);
  _impl->canvas->DrawFrame(CurrentSceneRoots(), pw, ph);
}

void WindowBackend::Present() {
  SDL_RenderPresent(_impl->renderer);
}

// Draws a fresh frame of its own and does not present it, so the window keeps showing the previous
// one.
bool WindowBackend::SaveScreenshot(const std::string& file, std::string* error) {
  // Pixels are read back before presenting: after a present the back buffer is undefined.
  Render();
  int pw = 0, ph = 0;
  SDL_GetRendererOutputSize(_impl->renderer, &pw, &ph);
  SDL_Surface* shot = SDL_CreateRGBSurfaceWithFormat(0, pw, ph, 32, SDL_PIXELFORMAT_RGBA32);
  if (!shot) {
    if (error) *error = SDL_GetError();
    return false;
  }
  bool ok =
      SDL_RenderReadPixels(_impl->renderer, nullptr, SDL_PIXELFORMAT_RGBA32, shot->pixels, shot->pitch) == 0;
  // Skipped when the read failed, so no file is written from an unfilled surface.
  if (ok && IMG_SavePNG(shot, file.c_str()) != 0) ok = false;
  if (!ok && error) *error = std::string("cannot write ") + file + ": " + SDL_GetError();
  SDL_FreeSurface(shot);
  return ok;
}

// Queues a left press and release at one point, in window units. They take effect at the next
// PollInput, along the same path as a real click.
void WindowBackend::PostClick(int windowX, int windowY) {
  for (Uint32 type : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP}) {
    SDL_Event e{};
    e.type = type;
    e.button.windowID = SDL_GetWindowID(_impl->window);
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = windowX;
    e.button.y = windowY;
    SDL_PushEvent(&e);
  }
}

bool WindowBackend::Resize(int width, int height) {
  SDL_SetWindowSize(_impl->window, width, height);
  // Lets SDL take in the window system's answer before the size is read back. The result is false
  // when the window did not get exactly this size, for example because it was limited or has not
  // changed yet.
  SDL_PumpEvents();
  int w = 0, h = 0;
  SDL_GetWindowSize(_impl->window, &w, &h);
  return w == width && h == height;
}

// Output pixels, which can exceed the window's width in units on a high-DPI display.
int WindowBackend::PixelWidth() const {
  int pw = 0, ph = 0;
  SDL_GetRendererOutputSize(_impl->renderer, &pw, &ph);
  return pw;
}

int WindowBackend::PixelHeight() const {
  int pw = 0, ph = 0;
  SDL_GetRendererOutputSize(_impl->renderer, &pw, &ph);
  return ph;
}

void WindowBackend::KeepScreenAwake(bool awake) {
  // SDL lets the screen saver run or not for the whole video system, whatever its default.
  if (awake)
    SDL_DisableScreenSaver();
  else
    SDL_EnableScreenSaver();
}

}  // namespace Engine
