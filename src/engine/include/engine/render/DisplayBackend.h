#pragma once

#include <string>

#include "engine/core/Application.h"

namespace Engine {

// A frame backend that shows the scene somewhere and can write the current frame as a PNG.
class DisplayBackend : public FrameBackend {
 public:
  // Draws the scene as it stands and writes it to file; false with the reason in *error.
  virtual bool SaveScreenshot(const std::string& file, std::string* error) = 0;
  // Size of the drawn output in pixels.
  virtual int PixelWidth() const = 0;
  virtual int PixelHeight() const = 0;
};

}  // namespace Engine
