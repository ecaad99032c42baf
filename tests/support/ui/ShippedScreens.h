#pragma once

// Screens from the shipped assets/ in a UiTestWorld: the real catalogue serves layouts and
// pictures, and a screen is waited for until its view is placed and started.

#include <gtest/gtest.h>

#include <string>

#include "client/ui/framework/UIModel.h"
#include "support/ui/UiTestWorld.h"

namespace BriskoTestSupport {

// Points the catalogue, the world's layout loader and the sprite source at the source tree's assets.
void UseShippedAssets(UiTestWorld& world);
// Runs frames until the model's view exists and has started (false after maxFrames).
bool WaitForView(UiTestWorld& world, Velmora::Core::UI::UIModel* model, int maxFrames = 300);
// Writes a PNG of the world's current frame into build/.../screenshots/name and compares it with its
// reference picture (see support/pictures/ReferenceCheck.h).
::testing::AssertionResult SaveScreenshot(const std::string& name, int width = 540, int height = 960);

}  // namespace BriskoTestSupport
