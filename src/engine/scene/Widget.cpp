/*
 * Implements the widget tree: ownership of children and components, lookup by name, layout
 * geometry and cloning. A parent owns its children, and each child keeps a raw pointer back, which
 * AddChild and RemoveChild hold in step with the list. Geometry is not cached; it is computed from
 * the root down on each request, so it reflects the latest change to an ancestor.
 */
#include "engine/scene/Widget.h"

#include <algorithm>

#include "engine/core/EngineConfig.h"

namespace Engine {

Widget::Widget(std::string name) : _name(std::move(name)), _handle(WidgetRegistry::Register(this)) {}

Widget::~Widget() {
  // Weak references must already read empty while components tear down.
  WidgetRegistry::Unregister(_handle);
  // Children go before this widget's own components. OnDestroy then runs on all components before
  // one is freed, so they can still reach each other.
  _children.clear();
  for (auto& c : _components) c->OnDestroy();
  _components.clear();
}

// One inactive or dying ancestor is enough to make the whole branch below it inactive.
bool Widget::ActiveInHierarchy() const {
  for (const Widget* w = this; w; w = w->_parent)
    if (!w->_active || w->_pendingDestroy) return false;
  return true;
}

Widget* Widget::AddChild(std::unique_ptr<Widget> child, size_t index) {
  if (!child) return nullptr;
  Widget* raw = child.get();
  raw->_parent = this;
  // An index past the end appends.
  if (index > _children.size()) index = _children.size();
  _children.insert(_children.begin() + static_cast<std::ptrdiff_t>(index), std::move(child));
  return raw;
}

// Hands ownership to the caller, so ignoring the result destroys the child. Returns null if the
// widget is not a direct child.
std::unique_ptr<Widget> Widget::RemoveChild(Widget* child) {
  auto it = std::find_if(_children.begin(), _children.end(), [&](const auto& c) { return c.get() == child; });
  if (it == _children.end()) return nullptr;
  std::unique_ptr<Widget> out = std::move(*it);
  _children.erase(it);
  out->_parent = nullptr;
  return out;
}

bool Widget::IsDescendantOf(const Widget* ancestor) const {
  for (const Widget* w = _parent; w; w = w->_parent)
    if (w == ancestor) return true;
  return false;
}

// Refuses a null target, a widget without a parent, and a move under itself or its own descendant,
// which would close a loop in the tree.
bool Widget::SetParent(Widget* parent) {
  if (!parent || !_parent || parent == this || parent->IsDescendantOf(this)) return false;
  std::unique_ptr<Widget> self = _parent->RemoveChild(this);
  parent->AddChild(std::move(self));
  return true;
}

size_t Widget::SiblingIndex() const {
  if (!_parent) return 0;
  const auto& s = _parent->_children;
  return static_cast<size_t>(
      std::find_if(s.begin(), s.end(), [&](const auto& c) { return c.get() == this; }) - s.begin());
}

// The index counts positions after this widget has been taken out: moving A to 2 in A, B, C gives
// B, C, A.
void Widget::SetSiblingIndex(size_t index) {
  if (!_parent) return;
  Widget* parent = _parent;
  std::unique_ptr<Widget> self = parent->RemoveChild(this);
  parent->AddChild(std::move(self), index);
}

// Follows a slash-separated path of child names. Empty parts are skipped, so "a//b" equals "a/b"
// and an empty path gives this widget. With duplicate names the first child is taken, and a later
// twin is not tried if the rest of the path fails.
Widget* Widget::Find(std::string_view path) const {
  const Widget* current = this;
  while (!path.empty() && current) {
    const size_t slash = path.find('/');
    const std::string_view part = path.substr(0, slash);
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    if (part.empty()) continue;
    const Widget* next = nullptr;
    for (const auto& c : current->_children)
      if (c->_name == part) {
        next = c.get();
        break;
      }
    current = next;
  }
  return const_cast<Widget*>(current);
}

// Searches depth first, so a match deep in the first child comes before a direct second child.
// This widget itself is not tested.
Widget* Widget::FindDeep(std::string_view name) const {
  for (const auto& c : _children) {
    if (c->_name == name) return c.get();
    if (Widget* found = c->FindDeep(name)) return found;
  }
  return nullptr;
}

// Leaves out the ancestor's own name. If ancestor is null or not above this widget, the path
// starts at the root.
std::string Widget::PathFrom(const Widget* ancestor) const {
  std::vector<const Widget*> chain;
  for (const Widget* w = this; w && w != ancestor; w = w->_parent) chain.push_back(w);
  std::string path;
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    if (!path.empty()) path += '/';
    path += (*it)->_name;
  }
  return path;
}

Component* Widget::AddComponent(std::unique_ptr<Component> component) {
  if (!component) return nullptr;
  Component* raw = component.get();
  // The owner is set and the component is in the list before Awake, so Awake can use both.
  raw->_owner = this;
  _components.push_back(std::move(component));
  raw->Awake();
  return raw;
}

bool Widget::HasComponent(const Component* component) const {
  return std::any_of(_components.begin(), _components.end(),
                     [&](const auto& c) { return c.get() == component; });
}

RectF Widget::CanvasRect() {
  const EngineConfig& config = EngineConfig::Current();
  return {0, 0, config.CanvasWidth, config.CanvasHeight};
}

Widget::Geometry Widget::GeometryIn(const RectF& parentLocal, const Transform2D& parentContent) const {
  Geometry g;
  g.Local = Rect.LayoutIn(parentLocal);
  // Scale about the pivot: local x maps to p + s * (x - p), then through the parent's transform.
  const Vec2 p{g.Local.X + g.Local.W * Rect.Pivot.X, g.Local.Y + g.Local.H * Rect.Pivot.Y};
  g.Content.Scale = {parentContent.Scale.X * Rect.Scale.X, parentContent.Scale.Y * Rect.Scale.Y};
  // With an identity parent, p.X = 100 and scale 2, the offset is 100 * (1 - 2) = -100: x = 100
  // stays at 100 and x = 150 moves to 200.
  g.Content.Offset = {parentContent.Offset.X + parentContent.Scale.X * p.X * (1 - Rect.Scale.X),
                      parentContent.Offset.Y + parentContent.Scale.Y * p.Y * (1 - Rect.Scale.Y)};
  g.World = g.Content.Apply(g.Local);
  return g;
}

// Recurses up to the root, which is laid out in the canvas. Children are placed in the parent's
// unscaled Local rectangle; scaling travels separately in Content.
Widget::Geometry Widget::ComputeGeometry() const {
  if (!_parent) return GeometryIn(CanvasRect(), Transform2D{});
  const Geometry parent = _parent->ComputeGeometry();
  return GeometryIn(parent.Local, parent.Content);
}

Transform2D Widget::ParentTransform() const {
  return _parent ? _parent->ComputeGeometry().Content : Transform2D{};
}

RectF Widget::LocalRect() const {
  return ComputeGeometry().Local;
}

Transform2D Widget::ContentTransform() const {
  return ComputeGeometry().Content;
}

RectF Widget::WorldRect() const {
  return ComputeGeometry().World;
}

std::array<Vec2, 4> Widget::WorldCorners() const {
  const RectF r = WorldRect();
  // Bottom-left, top-left, top-right, bottom-right, with y growing downwards.
  return {Vec2{r.X, r.Y + r.H}, Vec2{r.X, r.Y}, Vec2{r.X + r.W, r.Y}, Vec2{r.X + r.W, r.Y + r.H}};
}

// Undoes the accumulated scaling, then measures from the pivot, so the pivot itself gives 0, 0.
Vec2 Widget::CanvasToLocalPoint(Vec2 canvas) const {
  const Geometry g = ComputeGeometry();
  const Vec2 local = g.Content.Inverse(canvas);
  return {local.X - (g.Local.X + g.Local.W * Rect.Pivot.X), local.Y - (g.Local.Y + g.Local.H * Rect.Pivot.Y)};
}

// Copies the subtree without a parent and skips children marked for destruction. Each cloned
// component gets Awake as it is added, before the copy's children exist.
std::unique_ptr<Widget> Widget::CloneTree() const {
  auto copy = std::make_unique<Widget>(_name);
  copy->Tag = Tag;
  copy->Alpha = Alpha;
  copy->Tint = Tint;
  copy->_active = _active;
  copy->Rect = Rect;
  for (const auto& c : _components) copy->AddComponent(c->Clone());
  for (const auto& child : _children)
    if (!child->_pendingDestroy) copy->AddChild(child->CloneTree());
  return copy;
}

void Widget::MarkPendingDestroy() {
  _pendingDestroy = true;
}

}  // namespace Engine
