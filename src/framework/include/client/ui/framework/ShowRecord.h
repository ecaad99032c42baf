#pragma once

#include <memory>
#include <typeindex>

namespace Velmora::Core::UI {

// A show record of any type, kept while a screen's layout loads across frames.
struct ShowRecord {
  std::type_index Type = typeid(void);
  std::shared_ptr<const void> Data;

  template <typename T>
  static ShowRecord Of(const T& record) {
    return {typeid(T), std::make_shared<const T>(record)};
  }
  // The record as T, or nullptr when it holds another type.
  template <typename T>
  const T* As() const {
    return Type == typeid(T) ? static_cast<const T*>(Data.get()) : nullptr;
  }
};

}  // namespace Velmora::Core::UI
