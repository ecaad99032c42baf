/*
 * Reads the flag that input handlers check before acting; it defaults to true.
 */
#include "engine/ui/Selectable.h"

#include "engine/scene/LayoutReader.h"

namespace Engine::UI {

void Selectable::ConfigureSelectable(const nlohmann::json& entry, LayoutReader& reader) {
  Interactable = reader.Bool(entry, "interactable", true);
}

}  // namespace Engine::UI
