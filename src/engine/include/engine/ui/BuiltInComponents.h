#pragma once

namespace Engine::UI {

// Registers Image, Text, Button, Toggle, Slider, InputField, ScrollRect, Animator, SpriteAnimation
// and Shadow (among others) with the component registry under their type names. Safe to call more
// than once.
void RegisterBuiltInComponents();

}  // namespace Engine::UI
