#pragma once

// Turns a layout document into a widget tree. A node is an object:
//
//   {"name": "BtnOK", "active": true, "tag": "", "alpha": 1, "tint": "#FFFFFF",
//    "anchorMin": [0.5, 0.5], "anchorMax": [0.5, 0.5], "pivot": [0.5, 0.5],
//    "pos": [0, 0], "size": [100, 100], "scale": [1, 1], "depth": 0,
//    "rotation": 0, "flipX": false, "flipY": false,  (drawing turn about the pivot, in degrees)
//    "stretch": true,                      (shorthand: anchors 0..1, size delta 0)
//    "components": [{"type": "Image", ...}, {"type": "Button"}],
//    "children": [ ...nodes, drawn in order... ]}
//
// Mistakes are collected, not thrown: an unknown component type or a missing sprite is reported and
// that component is left out or left without its picture, the rest of the tree is built. Only a
// document whose root is not a node builds nothing.

#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "engine/scene/LayoutReader.h"
#include "engine/scene/Widget.h"

namespace Engine {

class LayoutBuilder {
 public:
  struct Result {
    std::unique_ptr<Widget> Root;
    std::vector<LayoutError> Errors;
  };

  static constexpr int kMaxDepth = 64;
  static constexpr int kMaxNodes = 20000;

  // Builds from a parsed document; file names the source in every error.
  static Result Build(const nlohmann::json& document, const std::string& file);
  // Parses text first; invalid JSON is one error and no tree.
  static Result BuildFromText(std::string_view text, const std::string& file);
  // Writes every error of a result to the log as "[Layout] file: path: reason".
  static void LogErrors(const Result& result);
};

}  // namespace Engine
