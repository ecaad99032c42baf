/*
 * Ties the engine's UI components, and WebView, to the names under which ComponentRegistry knows
 * them.
 */
#include "engine/ui/BuiltInComponents.h"

#include "engine/platform/WebView.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/ui/Animator.h"
#include "engine/ui/Button.h"
#include "engine/ui/HorizontalLayoutGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Outline.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Shadow.h"
#include "engine/ui/Slider.h"
#include "engine/ui/SpriteAnimation.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/VerticalLayoutGroup.h"

namespace Engine::UI {

// Has to run before anything looks up a component by one of these names. The strings are the keys:
// changing one breaks whatever still asks for the old name, while a C++ class can be renamed
// freely. SignInPrompt is not listed, because BuildPrompt adds it directly by type.
void RegisterBuiltInComponents() {
  ComponentRegistry::Register<Image>("Image");
  ComponentRegistry::Register<Text>("Text");
  ComponentRegistry::Register<Button>("Button");
  ComponentRegistry::Register<Toggle>("Toggle");
  ComponentRegistry::Register<Slider>("Slider");
  ComponentRegistry::Register<InputField>("InputField");
  ComponentRegistry::Register<ScrollRect>("ScrollRect");
  ComponentRegistry::Register<Animator>("Animator");
  ComponentRegistry::Register<SpriteAnimation>("SpriteAnimation");
  ComponentRegistry::Register<Shadow>("Shadow");
  ComponentRegistry::Register<Outline>("Outline");
  ComponentRegistry::Register<WebView>("WebView");
  ComponentRegistry::Register<VerticalLayoutGroup>("VerticalLayoutGroup");
  ComponentRegistry::Register<HorizontalLayoutGroup>("HorizontalLayoutGroup");
}

}  // namespace Engine::UI
