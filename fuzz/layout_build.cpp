// Arbitrary bytes as a layout: read as JSON text, and also decoded into a widget document made of
// the layout's own keys and component types with values of any shape. Building, copying and
// hit-testing the result must report problems, never crash.
#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>

#include "log/Log.h"
#include "engine/input/InputSystem.h"
#include "engine/scene/LayoutBuilder.h"
#include "engine/scene/Scene.h"
#include "engine/ui/BuiltInComponents.h"

namespace {
struct QuietSink final : Engine::LogSink {
  void Write(Engine::LogLevel, std::string_view) override {}
};

// A cursor over the fuzz input, which it borrows and doesn't own. Reading past the end yields 0
// instead of failing, so the decoders below need no length checks, and their loop counts fall to 0
// once the input is used up.
class Bytes {
 public:
  Bytes(const uint8_t* data, size_t size) : _data(data), _size(size) {}
  uint8_t Next() { return _at < _size ? _data[_at++] : 0; }
  bool Empty() const { return _at >= _size; }

 private:
  const uint8_t* _data;
  size_t _size;
  size_t _at = 0;
};

// The first byte modulo 8 picks the JSON type and later bytes fill it in. On exhausted input the
// result is the number -128: byte 0 picks the first case, and the next 0 becomes 0 - 128.
nlohmann::json Value(Bytes& b) {
  switch (b.Next() % 8) {
    case 0:
      return static_cast<int>(b.Next()) - 128;
    case 1:
      // Spans -4800 to 4762.5, so sizes and positions can be fractional, negative or far off
      // screen.
      return (static_cast<int>(b.Next()) - 128) * 37.5;
    case 2:
      return b.Next() % 2 == 0;
    case 3:
      return std::string(b.Next() % 6, static_cast<char>('a' + b.Next() % 26));
    case 4:
      return nlohmann::json::array({static_cast<int>(b.Next()) - 100, static_cast<int>(b.Next()) - 100});
    case 5:
      // A hash sign and 0 to 9 letters F, so colour-like strings come in fitting and unfitting
      // lengths.
      return "#" + std::string(b.Next() % 10, 'F');
    case 6:
      return nlohmann::json::object({{"duration", b.Next() / 50.0}, {"scaleTo", {1, 2}}});
    default:
      return nullptr;
  }
}

// Recursion ends at depth 6 or when the bytes run out, so a document has at most seven levels. The
// moduli 12, 9 and 17 equal the lengths of the three tables and must change with them.
nlohmann::json Node(Bytes& b, int depth) {
  static const char* keys[] = {"name",  "active", "tag",  "alpha", "anchorMin", "anchorMax",
                               "pivot", "pos",    "size", "scale", "depth",     "stretch"};
  static const char* types[] = {"Image",      "Text",       "Button",   "Toggle", "Slider",
                                "InputField", "ScrollRect", "Animator", "Nope"};
  static const char* fields[] = {"sprite",   "color",          "raycast",     "text",         "fontSize",
                                 "align",    "valign",         "wrap",        "interactable", "isOn",
                                 "value",    "characterLimit", "contentType", "content",      "horizontal",
                                 "vertical", "states"};
  nlohmann::json node = nlohmann::json::object();
  // The right side of an assignment is evaluated first, so the value's bytes come before the key's
  // byte: 01 00 80 05 means one entry, number 128 - 128 = 0, stored under keys[5], "anchorMax". A
  // repeated key overwrites the earlier value.
  for (int n = b.Next() % 5; n > 0; --n) node[keys[b.Next() % 12]] = Value(b);
  nlohmann::json components = nlohmann::json::array();
  for (int n = b.Next() % 3; n > 0; --n) {
    nlohmann::json c{{"type", types[b.Next() % 9]}};
    for (int f = b.Next() % 4; f > 0; --f) c[fields[b.Next() % 17]] = Value(b);
    components.push_back(c);
  }
  node["components"] = components;
  if (depth < 6 && !b.Empty()) {
    nlohmann::json children = nlohmann::json::array();
    // When the control byte is a multiple of 16, a bare value stands where a child node is
    // expected.
    for (int n = b.Next() % 4; n > 0; --n)
      children.push_back(b.Next() % 16 == 0 ? Value(b) : Node(b, depth + 1));
    node["children"] = children;
  }
  return node;
}

// Takes the widget tree out of the build result. The caller uses one scene for both documents, so
// the root is destroyed at the end to keep the first from reaching into the second.
void Exercise(Engine::LayoutBuilder::Result& built, Engine::Scene& scene, Engine::InputSystem& input) {
  if (!built.Root) return;
  Engine::Widget* root = scene.AddRoot(std::move(built.Root));
  Engine::Scene::Instantiate(*root, root);
  scene.StartPending();
  scene.UpdateComponents();
  // Four taps down the column x = 540, at y = 0, 480, 960 and 1440.
  for (float y = 0; y < 1920; y += 480) input.Tap({540, y});
  scene.DestroyImmediate(root);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool setup = [] {
    Engine::Log::SetSink(std::make_shared<QuietSink>());
    Engine::UI::RegisterBuiltInComponents();
    return true;
  }();
  (void)setup;
  // Built anew for each input, and before the input system, which holds a pointer to it.
  Engine::Scene scene(nullptr);
  Engine::InputSystem input(&scene);
  auto text = Engine::LayoutBuilder::BuildFromText(
      std::string_view(reinterpret_cast<const char*>(data), size), "fuzz.json");
  Exercise(text, scene, input);
  Bytes bytes(data, size);
  auto structured = Engine::LayoutBuilder::Build(Node(bytes, 0), "fuzz.json");
  Exercise(structured, scene, input);
  return 0;
}
