#pragma once

#include <cstddef>
#include <cstdint>

namespace Engine {

class Widget;

// A generation-counted name for a widget. A handle outlives its widget safely: once the widget is
// destroyed its slot's generation moves on, so the old handle resolves to nothing instead of to
// whatever reuses the slot.
struct WidgetHandle {
  uint32_t Index = 0;
  uint32_t Generation = 0;  // 0 is never issued: the null handle

  bool IsNull() const { return Generation == 0; }
  bool operator==(const WidgetHandle&) const = default;
};

// The table behind widget handles (main thread only).
class WidgetRegistry {
 public:
  static WidgetHandle Register(Widget* widget);
  static void Unregister(WidgetHandle handle);
  // The live widget the handle names, or nullptr when it was destroyed (or the handle is null).
  static Widget* Resolve(WidgetHandle handle);
  static size_t LiveCount();
};

// A weak reference to a widget: test it before use, it becomes empty when the widget is destroyed.
class WeakWidget {
 public:
  WeakWidget() = default;
  explicit WeakWidget(const Widget* widget);
  explicit WeakWidget(WidgetHandle handle) : _handle(handle) {}

  Widget* Get() const { return WidgetRegistry::Resolve(_handle); }
  Widget* operator->() const { return Get(); }
  explicit operator bool() const { return Get() != nullptr; }
  WidgetHandle Handle() const { return _handle; }
  bool operator==(const WeakWidget&) const = default;

 private:
  WidgetHandle _handle;
};

// A weak reference to a component: empty once the widget that carries it is destroyed.
template <typename T>
class ComponentRef {
 public:
  ComponentRef() = default;
  ComponentRef(T* component);  // NOLINT: a component converts to its reference

  T* Get() const { return _widget.Get() ? _component : nullptr; }
  T* operator->() const { return Get(); }
  explicit operator bool() const { return Get() != nullptr; }

 private:
  WeakWidget _widget;
  T* _component = nullptr;
};

}  // namespace Engine
