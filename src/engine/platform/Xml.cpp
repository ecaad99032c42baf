/*
 * Parses XML text into a tree of plain elements that own their data, so the parser's document can
 * be discarded on return. Only elements, their names and their direct text are kept, and lookups
 * go by exact name.
 */
#include "engine/platform/Xml.h"

#include <pugixml.hpp>

namespace Engine {

namespace {
constexpr int kMaxDepth = 64;

XmlElement Convert(const pugi::xml_node& node, int depth) {
  // child_value gives the first text child only: "x" for <a>x<b/>y</a>.
  XmlElement element{node.name(), node.child_value(), {}};
  // Bounds the recursion; an element at depth 64 is kept but its children are dropped.
  if (depth >= kMaxDepth) return element;
  for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling())
    if (child.type() == pugi::node_element) element.Children.push_back(Convert(child, depth + 1));
  return element;
}

void Collect(const XmlElement& element, std::string_view name, std::vector<const XmlElement*>& out) {
  for (const XmlElement& child : element.Children) {
    // Added before its own descendants, so results come in document order.
    if (child.Name == name) out.push_back(&child);
    Collect(child, name, out);
  }
}
}  // namespace

const XmlElement* XmlElement::Child(std::string_view name) const {
  for (const XmlElement& child : Children)
    if (child.Name == name) return &child;
  return nullptr;
}

std::vector<const XmlElement*> XmlElement::Descendants(std::string_view name) const {
  // The pointers lead into this element's tree and hold only while it lives and its Children stay
  // unchanged. The element itself is not included.
  std::vector<const XmlElement*> out;
  Collect(*this, name, out);
  return out;
}

std::optional<XmlElement> Xml::Parse(std::string_view text, std::string* error) {
  pugi::xml_document document;
  const pugi::xml_parse_result result = document.load_buffer(text.data(), text.size());
  if (!result) {
    if (error) *error = std::string(result.description()) + " at offset " + std::to_string(result.offset);
    return std::nullopt;
  }
  pugi::xml_node root = document.document_element();
  if (!root) {
    if (error) *error = "the document has no element";
    return std::nullopt;
  }
  return Convert(root, 0);
}

}  // namespace Engine
