#pragma once

#include <string>
#include <type_traits>
#include <vector>

#include "engine/scene/Widget.h"

namespace Velmora::Core::UI {

// Fills a view's fields from its widget tree by child name. A name with slashes is a path below the
// view's widget; a plain name is also looked for deeper down. A field whose widget or component is
// missing stays empty and is listed in Missing().
class ViewBinder {
 public:
  explicit ViewBinder(Engine::Widget* root) : _root(root) {}

  // A widget field.
  void Bind(const std::string& name, Engine::Widget*& field) {
    field = Locate(name);
    Note(name, field != nullptr);
  }
  // A component field: the component of that type on the named widget.
  template <typename T>
  requires std::is_base_of_v<Engine::Component, T>
  void Bind(const std::string& name, T*& field) {
    Engine::Widget* w = Locate(name);
    field = w ? w->GetComponent<T>() : nullptr;
    Note(name, field != nullptr);
  }
  template <typename T>
  void Bind(const std::string& name, Engine::ComponentRef<T>& field) {
    T* raw = nullptr;
    Bind(name, raw);
    field = Engine::ComponentRef<T>(raw);
  }
  void Bind(const std::string& name, Engine::WeakWidget& field) {
    Engine::Widget* w = nullptr;
    Bind(name, w);
    field = Engine::WeakWidget(w);
  }

  const std::vector<std::string>& Fields() const { return _fields; }
  const std::vector<std::string>& Missing() const { return _missing; }

 private:
  Engine::Widget* Locate(const std::string& name) const {
    if (!_root) return nullptr;
    if (Engine::Widget* w = _root->Find(name)) return w != _root ? w : nullptr;
    return name.find('/') == std::string::npos ? _root->FindDeep(name) : nullptr;
  }
  void Note(const std::string& name, bool found) {
    _fields.push_back(name);
    if (!found) _missing.push_back(name);
  }

  Engine::Widget* _root;
  std::vector<std::string> _fields;
  std::vector<std::string> _missing;
};

}  // namespace Velmora::Core::UI
