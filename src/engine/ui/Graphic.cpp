/*
 * Reads the two settings that Image and Text share. The fallback for "raycast" comes from the
 * caller: true for Image, false for Text.
 */
#include "engine/ui/Graphic.h"

#include "engine/scene/LayoutReader.h"

namespace Engine::UI {

void Graphic::ConfigureGraphic(const nlohmann::json& entry, LayoutReader& reader, bool raycastByDefault) {
  Tint = reader.ColorValue(entry, "color", Tint);
  RaycastTarget = reader.Bool(entry, "raycast", raycastByDefault);
}

}  // namespace Engine::UI
