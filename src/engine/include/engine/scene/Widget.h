#pragma once

// A node of the widget tree.
//
// Sections: identity and flags; hierarchy (children in draw order, sibling moves, slash-path lookup);
// components; geometry (rects in reference-canvas units).

#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/RectTransform.h"
#include "engine/scene/WidgetHandle.h"

namespace Engine {

class Widget {
 public:
  explicit Widget(std::string name = "Widget");
  ~Widget();
  Widget(const Widget&) = delete;
  Widget& operator=(const Widget&) = delete;

  // --- identity and flags ---
  const std::string& Name() const { return _name; }
  void SetName(std::string name) { _name = std::move(name); }
  WidgetHandle Handle() const { return _handle; }
  // A free-form label that input and tools read (the UI mask's "TouchNoPass").
  std::string Tag;
  // Multiplies the opacity of this widget and everything below it.
  float Alpha = 1.0f;
  // Multiplies the colours (and opacity) of everything drawn by this widget and below it.
  Color Tint;
  bool ActiveSelf() const { return _active; }
  void SetActive(bool active) { _active = active; }
  // Active here and in every ancestor, and not waiting to be destroyed.
  bool ActiveInHierarchy() const;
  // Destroy was asked for; the widget goes at the end of the frame.
  bool PendingDestroy() const { return _pendingDestroy; }

  RectTransform Rect;

  // --- hierarchy ---
  Widget* Parent() const { return _parent; }
  const std::vector<std::unique_ptr<Widget>>& Children() const { return _children; }
  size_t ChildCount() const { return _children.size(); }
  Widget* Child(size_t index) const { return index < _children.size() ? _children[index].get() : nullptr; }
  // Adds a child at index (or last); returns it.
  Widget* AddChild(std::unique_ptr<Widget> child, size_t index = static_cast<size_t>(-1));
  Widget* CreateChild(std::string name) { return AddChild(std::make_unique<Widget>(std::move(name))); }
  // Takes a child out of this widget; nullptr when it is not a child.
  std::unique_ptr<Widget> RemoveChild(Widget* child);
  // Moves this widget under another parent, as its last child (nothing when either is missing or
  // the new parent lies inside this widget).
  bool SetParent(Widget* parent);
  size_t SiblingIndex() const;
  void SetSiblingIndex(size_t index);
  // Draw last among its siblings, that is above them.
  void SetAsLastSibling() { SetSiblingIndex(static_cast<size_t>(-1)); }
  // The descendant at a slash path of child names ("IconBack/Icon"), or nullptr; "" is this widget.
  Widget* Find(std::string_view path) const;
  // The first descendant with this name, depth first, or nullptr.
  Widget* FindDeep(std::string_view name) const;
  // Slash path from an ancestor (exclusive) down to this widget; the full path when ancestor is null.
  std::string PathFrom(const Widget* ancestor) const;
  bool IsDescendantOf(const Widget* ancestor) const;

  // --- components ---
  Component* AddComponent(std::unique_ptr<Component> component);
  template <typename T, typename... Args>
  T* AddComponent(Args&&... args) {
    return static_cast<T*>(AddComponent(std::make_unique<T>(std::forward<Args>(args)...)));
  }
  // The first component of type T (or derived from it) on this widget, or nullptr.
  template <typename T>
  T* GetComponent() const {
    for (const auto& c : _components)
      if (auto* t = dynamic_cast<T*>(c.get())) return t;
    return nullptr;
  }
  // The first T on this widget or its nearest ancestor that has one.
  template <typename T>
  T* GetComponentInParent() const {
    for (const Widget* w = this; w; w = w->_parent)
      if (T* t = w->GetComponent<T>()) return t;
    return nullptr;
  }
  const std::vector<std::unique_ptr<Component>>& Components() const { return _components; }
  bool HasComponent(const Component* component) const;

  // --- geometry ---
  // Rects ignore the drawing turn of RectTransform (rotation and mirroring): they are the rects as
  // laid out. Drawing and pointer hits follow the turn.
  // The rect of this widget in reference-canvas units, after every ancestor's scale.
  RectF WorldRect() const;
  // The transform from this widget's layout space (its parent's unscaled space) to the canvas.
  Transform2D ParentTransform() const;
  // The transform applied to this widget's own content and children.
  Transform2D ContentTransform() const;
  // The rect of this widget in its parent's unscaled space.
  RectF LocalRect() const;
  // Everything about where a widget lands, computed from its parent's values (a tree walk passes
  // them down instead of climbing to the root for every widget).
  struct Geometry {
    RectF Local;          // in the parent's unscaled space
    Transform2D Content;  // from this widget's space to the canvas
    RectF World;          // on the canvas
  };
  Geometry GeometryIn(const RectF& parentLocal, const Transform2D& parentContent) const;
  Geometry ComputeGeometry() const;
  // The four corners on the canvas: bottom-left, top-left, top-right, bottom-right.
  std::array<Vec2, 4> WorldCorners() const;
  // A canvas point in this widget's own units, measured from its pivot (y down).
  Vec2 CanvasToLocalPoint(Vec2 canvas) const;
  // The rect that a root widget lays out in: the reference canvas of the engine configuration.
  static RectF CanvasRect();

  // A deep copy of this subtree with fresh handles and no listeners; the copy keeps every name.
  std::unique_ptr<Widget> CloneTree() const;

 private:
  friend class Scene;
  void MarkPendingDestroy();

  std::string _name;
  WidgetHandle _handle;
  bool _active = true;
  bool _pendingDestroy = false;
  Widget* _parent = nullptr;
  std::vector<std::unique_ptr<Widget>> _children;
  std::vector<std::unique_ptr<Component>> _components;
};

template <typename T>
ComponentRef<T>::ComponentRef(T* component)
    : _widget(component ? component->Owner() : nullptr), _component(component) {}

}  // namespace Engine
