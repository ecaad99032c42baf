#include "engine/ui/Image.h"

#include "engine/scene/LayoutReader.h"

namespace Engine::UI {

namespace {
bool ReadSlice(const nlohmann::json& entry, std::array<float, 4>* out) {
  auto it = entry.find("slice");
  if (it == entry.end()) return true;
  auto border = [](const nlohmann::json& v) { return v.is_number() && v.get<double>() >= 0; };
  if (border(*it)) {
    out->fill(it->get<float>());
    return true;
  }
  if (it->is_array() && it->size() == 4) {
    std::array<float, 4> read{};
    for (size_t i = 0; i < 4; ++i) {
      if (!border((*it)[i])) return false;
      read[i] = (*it)[i].get<float>();
    }
    *out = read;
    return true;
  }
  return false;
}
}  // namespace

void Image::Configure(const nlohmann::json& entry, LayoutReader& reader) {
  ConfigureGraphic(entry, reader, true);
  SpriteKey = reader.String(entry, "sprite", "");
  if (!SpriteKey.empty()) SpriteRef = reader.ResolveSprite(SpriteKey);
  if (!ReadSlice(entry, &Slice))
    reader.Error("field \"slice\" must be a border of 0 or more, or [left, top, right, bottom]");
}

}  // namespace Engine::UI
