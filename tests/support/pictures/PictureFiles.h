#pragma once

// Pictures as files for the screenshot checks: PNGs read and written as RGBA8, and the half-size
// picture the checks compare (and keep as references), which also averages away the finest
// anti-aliasing.

#include <filesystem>
#include <memory>
#include <string>

#include "engine/assets/Image.h"

namespace BriskoTestSupport {

// The PNG's pixels; nullptr with the reason in *error when it cannot be read.
std::shared_ptr<Engine::Image> ReadPng(const std::filesystem::path& file, std::string* error);
// Writes the pixels as a PNG, making its folder; false with the reason in *error.
bool WritePng(const Engine::Image& image, const std::filesystem::path& file, std::string* error);
// Half the width and height, each pixel the mean of the four it covers (an odd last row or column
// is dropped).
Engine::Image HalfSize(const Engine::Image& image);

}  // namespace BriskoTestSupport
