#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

// An element of a parsed XML document (pugixml underneath), as plain data.
struct XmlElement {
  std::string Name;
  std::string Text;  // the element's own character data
  std::vector<XmlElement> Children;

  // The first direct child with this name, or nullptr.
  const XmlElement* Child(std::string_view name) const;
  // Every element with this name below this one, in document order.
  std::vector<const XmlElement*> Descendants(std::string_view name) const;
};

class Xml {
 public:
  // The document element, or nullopt with the parser's description of the fault.
  static std::optional<XmlElement> Parse(std::string_view text, std::string* error = nullptr);
};

}  // namespace Engine
