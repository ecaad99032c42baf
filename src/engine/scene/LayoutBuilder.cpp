/*
 * Builds a widget tree from a JSON layout and gathers the errors instead of stopping at the first.
 * A Builder walks the document recursively: each object becomes a widget, then its transform,
 * components and children are read through one shared LayoutReader, which records errors under the
 * path last set. A tree can therefore come back together with errors, and a null root means that
 * the document as a whole was rejected.
 */
#include "engine/scene/LayoutBuilder.h"

#include "log/Log.h"
#include "engine/scene/ComponentRegistry.h"
#include <nlohmann/json.hpp>

namespace Engine {

namespace {

class Builder {
 public:
  explicit Builder(const std::string& file) : _reader(file) {}

  std::unique_ptr<Widget> Node(const nlohmann::json& node, const std::string& parentPath, int depth) {
    if (!node.is_object()) {
      _reader.SetPath(parentPath);
      _reader.Error("a widget must be an object");
      return nullptr;
    }
    // The root has depth 0, so children may sit at depth kMaxDepth but not below it. _nodes counts
    // over the whole document, so once the limit is passed each further node reached is refused
    // too.
    if (depth > LayoutBuilder::kMaxDepth || ++_nodes > LayoutBuilder::kMaxNodes) {
      _reader.SetPath(parentPath);
      _reader.Error("layout is too deep or too large");
      return nullptr;
    }
    _reader.SetPath(parentPath);
    // The name is read under the parent's path, because the widget's own path needs that name
    // first: "Play" inside "Menu" becomes "Menu/Play".
    auto widget = std::make_unique<Widget>(_reader.String(node, "name", "Widget"));
    const std::string path = parentPath.empty() ? widget->Name() : parentPath + "/" + widget->Name();
    _reader.SetPath(path);
    ReadTransform(node, *widget);
    ReadComponents(node, *widget);
    // Configure is handed the reader and could move its path, so it is set again for an error
    // about the children.
    _reader.SetPath(path);
    if (auto it = node.find("children"); it != node.end()) {
      if (!it->is_array()) {
        _reader.Error("\"children\" must be a list");
      } else {
        // A refused child comes back null and is left out; its siblings are still built.
        for (const auto& child : *it)
          if (auto built = Node(child, path, depth + 1)) widget->AddChild(std::move(built));
      }
    }
    return widget;
  }

  LayoutReader& Reader() { return _reader; }

 private:
  void ReadTransform(const nlohmann::json& node, Widget& w) {
    w.SetActive(_reader.Bool(node, "active", true));
    w.Tag = _reader.String(node, "tag", "");
    w.Alpha = _reader.Float(node, "alpha", 1.0f);
    w.Tint = _reader.ColorValue(node, "tint", w.Tint);
    RectTransform& t = w.Rect;
    // This must come before the fields below: it replaces the whole transform, and its values then
    // serve as their fallbacks, so an explicit "pivot" still wins over "stretch".
    if (_reader.Bool(node, "stretch", false)) t = RectTransform::Stretch();
    t.AnchorMin = _reader.Vector(node, "anchorMin", t.AnchorMin);
    t.AnchorMax = _reader.Vector(node, "anchorMax", t.AnchorMax);
    t.Pivot = _reader.Vector(node, "pivot", t.Pivot);
    t.AnchoredPosition = _reader.Vector(node, "pos", t.AnchoredPosition);
    t.SizeDelta = _reader.Vector(node, "size", t.SizeDelta);
    t.Scale = _reader.Vector(node, "scale", t.Scale);
    t.Depth = _reader.Float(node, "depth", t.Depth);
    t.Rotation = _reader.Float(node, "rotation", t.Rotation);
    t.FlipX = _reader.Bool(node, "flipX", t.FlipX);
    t.FlipY = _reader.Bool(node, "flipY", t.FlipY);
  }

  void ReadComponents(const nlohmann::json& node, Widget& w) {
    auto it = node.find("components");
    if (it == node.end()) return;
    if (!it->is_array()) {
      _reader.Error("\"components\" must be a list");
      return;
    }
    for (const auto& entry : *it) {
      if (!entry.is_object() || !entry.contains("type") || !entry["type"].is_string()) {
        _reader.Error("a component needs a \"type\" name");
        continue;
      }
      const std::string type = entry["type"].get<std::string>();
      std::unique_ptr<Component> component = ComponentRegistry::Create(type);
      if (!component) {
        _reader.Error("unknown component type \"" + type + "\"");
        continue;
      }
      // Configure runs before AddComponent, so a component is not yet on its widget while it reads
      // its fields.
      component->Configure(entry, _reader);
      // A component that code switches on later (a picture that waits for its content).
      component->Enabled = _reader.Bool(entry, "enabled", true);
      w.AddComponent(std::move(component));
    }
  }

  LayoutReader _reader;
  int _nodes = 0;
};

}  // namespace

LayoutBuilder::Result LayoutBuilder::Build(const nlohmann::json& document, const std::string& file) {
  Builder builder(file);
  Result result;
  result.Root = builder.Node(document, "", 0);
  result.Errors = builder.Reader().Errors();
  return result;
}

LayoutBuilder::Result LayoutBuilder::BuildFromText(std::string_view text, const std::string& file) {
  nlohmann::json document;
  try {
    document = nlohmann::json::parse(text);
  } catch (const nlohmann::json::exception& e) {
    Result result;
    // Broken JSON is reported in the same form as a bad layout, with a null root and one error
    // without a widget path.
    result.Errors.push_back({file, "", std::string("invalid JSON: ") + e.what()});
    return result;
  }
  return Build(document, file);
}

void LayoutBuilder::LogErrors(const Result& result) {
  for (const LayoutError& e : result.Errors) Log::Error("[Layout] " + e.ToString());
}

}  // namespace Engine
