/*
 * Hands out handles that stand in for widget pointers, backed by one process-wide slot table. A
 * handle pairs a slot index with the generation that slot had at registration. Unregister bumps
 * the generation, so handles still held elsewhere resolve to null even once the slot carries
 * another widget.
 */
#include "engine/scene/WidgetHandle.h"

#include <vector>

#include "engine/scene/Widget.h"

namespace Engine {

namespace {
struct Slot {
  Widget* widget = nullptr;
  uint32_t generation = 1;
};
struct Table {
  std::vector<Slot> slots;
  std::vector<uint32_t> free;
  size_t live = 0;
};
Table& TheTable() {
  static Table table;
  return table;
}
}  // namespace

WidgetHandle WidgetRegistry::Register(Widget* widget) {
  Table& t = TheTable();
  uint32_t index;
  if (!t.free.empty()) {
    // If slot 3 is freed at generation 1, its next tenant gets {3, 2}, and an old {3, 1} no longer
    // matches.
    index = t.free.back();
    t.free.pop_back();
  } else {
    index = static_cast<uint32_t>(t.slots.size());
    t.slots.push_back({});
  }
  t.slots[index].widget = widget;
  ++t.live;
  return {index, t.slots[index].generation};
}

void WidgetRegistry::Unregister(WidgetHandle handle) {
  Table& t = TheTable();
  if (handle.IsNull() || handle.Index >= t.slots.size()) return;
  Slot& slot = t.slots[handle.Index];
  // A repeated Unregister stops here; otherwise the index would enter the free list twice and two
  // widgets could share a slot.
  if (slot.generation != handle.Generation) return;
  slot.widget = nullptr;
  // Skip 0 on wrap-around: it is the null handle's generation.
  slot.generation = slot.generation + 1 == 0 ? 1 : slot.generation + 1;
  t.free.push_back(handle.Index);
  --t.live;
}

Widget* WidgetRegistry::Resolve(WidgetHandle handle) {
  const Table& t = TheTable();
  if (handle.IsNull() || handle.Index >= t.slots.size()) return nullptr;
  const Slot& slot = t.slots[handle.Index];
  return slot.generation == handle.Generation ? slot.widget : nullptr;
}

size_t WidgetRegistry::LiveCount() {
  return TheTable().live;
}

WeakWidget::WeakWidget(const Widget* widget) : _handle(widget ? widget->Handle() : WidgetHandle{}) {}

}  // namespace Engine
