/*
 * Turns widgets into textual paths and back. PathOf climbs from a widget to the root and joins one
 * Segment per level with '/', and Resolve walks down again, splitting each part into a name and an
 * index. Both directions count same-named siblings in child order and skip those pending
 * destruction, so the two must change together.
 */
#include "engine/automation/AutomationPaths.h"

#include <charconv>
#include <vector>

#include "engine/scene/Widget.h"

namespace Engine {

namespace {
// Splits "Name[3]" into its name and index; a segment without a well-formed index is all name.
std::pair<std::string_view, size_t> Split(std::string_view segment) {
  if (segment.size() < 3 || segment.back() != ']') return {segment, 0};
  const size_t open = segment.rfind('[');
  // At least one digit must lie between the brackets: "a[]" has open 1, and 3 > 2 makes it a plain
  // name.
  if (open == std::string_view::npos || open == 0 || open + 2 > segment.size() - 1) return {segment, 0};
  size_t index = 0;
  const char* first = segment.data() + open + 1;
  const char* last = segment.data() + segment.size() - 1;
  auto [ptr, ec] = std::from_chars(first, last, index);
  if (ec != std::errc() || ptr != last) return {segment, 0};
  return {segment.substr(0, open), index};
}
}  // namespace

std::string AutomationPaths::Segment(const Widget& child) {
  const Widget* parent = child.Parent();
  if (!parent) return child.Name();
  size_t index = 0;
  for (const auto& sibling : parent->Children()) {
    if (sibling.get() == &child) break;
    // With children A, B, A, the second A gets index 1 and becomes "A[1]"; the first stays "A".
    if (!sibling->PendingDestroy() && sibling->Name() == child.Name()) ++index;
  }
  return index == 0 ? child.Name() : child.Name() + "[" + std::to_string(index) + "]";
}

std::string AutomationPaths::PathOf(const Widget& w, const Widget* root) {
  std::vector<const Widget*> chain;
  // The root itself is left out, so PathOf(root, root) is empty, which Resolve maps back to the
  // root.
  for (const Widget* at = &w; at && at != root; at = at->Parent()) chain.push_back(at);
  std::string path;
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    if (!path.empty()) path += '/';
    path += Segment(**it);
  }
  return path;
}

Widget* AutomationPaths::Resolve(const Widget* root, std::string_view path) {
  const Widget* current = root;
  while (current && !path.empty()) {
    const size_t slash = path.find('/');
    const std::string_view part = path.substr(0, slash);
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    // Leading, doubled and trailing slashes are ignored.
    if (part.empty()) continue;
    auto [name, index] = Split(part);
    const Widget* next = nullptr;
    size_t seen = 0;
    for (const auto& child : current->Children()) {
      if (child->PendingDestroy() || child->Name() != name) continue;
      if (seen++ == index) {
        next = child.get();
        break;
      }
    }
    // A name that itself ends in "[n]" is still found by its plain spelling.
    if (!next && name != part)
      for (const auto& child : current->Children())
        if (!child->PendingDestroy() && child->Name() == part) {
          next = child.get();
          break;
        }
    // A part without a match makes this null, which ends the loop and returns null.
    current = next;
  }
  return const_cast<Widget*>(current);
}

}  // namespace Engine
