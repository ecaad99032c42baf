/*
 * Checks that SDL's text input follows the focus in a real window. Focus is given to a field and
 * the window polled, which should turn text input on; the field's whole screen is then destroyed
 * and a second poll should turn it off.
 */
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/input/InputSystem.h"
#include "engine/render/WindowBackend.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"

namespace {

// The IME follows the focused field in a real window (run under xvfb-run; skipped without a display).
TEST(WindowTextInputTest, TheImeClosesWhenTheFocusedFieldGoesWithItsScreen) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display to open a window on: DISPLAY is not set";
  Engine::Scene scene{nullptr};
  Engine::InputSystem input{&scene};
  std::string error;
  auto window = Engine::WindowBackend::Create("test", 540, 960, &error);
  if (!window) GTEST_SKIP() << "no window: " << error;
  Engine::Widget* screen = scene.CreateRoot("Battle");
  screen->Rect = Engine::RectTransform::Stretch();
  Engine::Widget* field = screen->CreateChild("InputMsg");
  field->Rect.SizeDelta = {400, 100};
  field->AddComponent<Engine::UI::Image>();
  auto* input_field = field->AddComponent<Engine::UI::InputField>();

  input.SetFocus(input_field);
  // SDL's state is checked only after a poll, here and after the destruction.
  window->PollInput();
  EXPECT_TRUE(SDL_IsTextInputActive());
  // Takes the focused field along with its parent, so input_field must not be used after this.
  scene.DestroyImmediate(screen);
  window->PollInput();
  EXPECT_FALSE(SDL_IsTextInputActive());
}

}  // namespace
