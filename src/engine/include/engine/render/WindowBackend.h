#pragma once

// The SDL2 window backend.
//
// Features: a resizable, HiDPI-aware window showing the reference canvas scaled to
// fit with letter-boxing; mouse and touch (through SDL's mouse emulation) mapped from window
// units to canvas units after any resize or pixel-density change; keyboard text, backspace and
// return; IME composition with the candidate window placed at the focused input field; focus and
// minimise reported to the application; closing the window quits.

#include <memory>
#include <string>

#include "engine/render/DisplayBackend.h"

namespace Engine {

class WindowBackend final : public DisplayBackend {
 public:
  // Opens the window; nullptr with the reason in *error when there is no display.
  static std::unique_ptr<WindowBackend> Create(const std::string& title, int width, int height,
                                               std::string* error);
  ~WindowBackend() override;

  void PollInput() override;
  void Render() override;
  void Present() override;
  void KeepScreenAwake(bool awake) override;
  bool SaveScreenshot(const std::string& file, std::string* error) override;
  int PixelWidth() const override;
  int PixelHeight() const override;

  // Queues a left click at a point in window units, handled by the next PollInput like a real one.
  void PostClick(int windowX, int windowY);
  // Asks for a new window size (the window manager may refuse); false when it did not change.
  bool Resize(int width, int height);

 private:
  WindowBackend();
  struct Impl;
  std::unique_ptr<Impl> _impl;
};

}  // namespace Engine
