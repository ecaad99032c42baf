#pragma once

#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>

namespace Engine {

class Widget;
class LayoutReader;
class Drawable;

// Something attached to a widget: a picture, a label, a button, a view. The scene starts it
// before its first update (once its widget is active), updates it every frame while its widget
// is active and it is enabled, and tells it when its widget is destroyed.
class Component {
 public:
  Component() = default;
  // A copy (Instantiate) belongs to no widget yet and has not started.
  Component(const Component& other) : Enabled(other.Enabled) {}
  Component& operator=(const Component&) = delete;
  virtual ~Component() = default;

  // The type name under which layouts name this component ("Image", "UIMainView").
  virtual std::string TypeName() const = 0;
  // A deep copy of the configuration, with no listeners and no runtime state.
  virtual std::unique_ptr<Component> Clone() const = 0;
  // Reads the component's fields from its layout entry; problems go to the reader.
  virtual void Configure(const nlohmann::json& /*entry*/, LayoutReader& /*reader*/) {}

  virtual void Awake() {}
  virtual void Start() {}
  virtual void Update() {}
  virtual void OnDestroy() {}
  // Immediate-mode drawing (UI::ImmediateGui) in the renderer's GUI pass, after the trees.
  virtual void OnGui() {}
  // What the renderer draws for this component, or nullptr when it shows nothing (render/Drawable.h).
  virtual const Drawable* AsDrawable() const { return nullptr; }
  // True when the widget's children are drawn only inside its rect (a scroll area's viewport).
  virtual bool ClipsChildren() const { return false; }

  Widget* Owner() const { return _owner; }
  bool Started() const { return _started; }
  bool Enabled = true;

 private:
  friend class Widget;
  friend class Scene;
  Widget* _owner = nullptr;
  bool _started = false;
};

// Clone for a component type that is copyable as it is.
template <typename Derived, typename Base = Component>
class ClonableComponent : public Base {
 public:
  std::unique_ptr<Component> Clone() const override {
    return std::make_unique<Derived>(static_cast<const Derived&>(*this));
  }
};

}  // namespace Engine
