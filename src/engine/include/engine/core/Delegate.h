#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstring>
#include <functional>
#include <utility>

namespace Engine {

namespace Detail {
// One counter for every delegate type, so identities of callables never collide.
inline std::atomic<uintptr_t>& NextCallableId() {
  static std::atomic<uintptr_t> next{1};
  return next;
}
}  // namespace Detail

template <typename Signature>
class Delegate;

// A callable with an identity. Two delegates made from the same receiver and the same member
// function (or the same free function) compare equal, so a handler built again can remove the
// one added earlier. A delegate made from a lambda is equal only to its own copies.
template <typename R, typename... Args>
class Delegate<R(Args...)> {
 public:
  Delegate() = default;

  template <typename T, typename Method>
  requires std::is_member_function_pointer_v<Method>
  static Delegate Bind(T* receiver, Method method) {
    Delegate d;
    d._call = [receiver, method](Args... args) -> R {
      return (receiver->*method)(std::forward<Args>(args)...);
    };
    d._receiver = receiver;
    static_assert(sizeof(Method) <= kKeySize, "member pointer too large for a delegate key");
    std::memcpy(d._key.data(), &method, sizeof(Method));
    return d;
  }

  static Delegate Bind(R (*function)(Args...)) {
    Delegate d;
    d._call = function;
    d._receiver = reinterpret_cast<const void*>(function);
    return d;
  }

  // A delegate for any callable; its identity is fresh, shared only by its copies.
  template <typename F>
  static Delegate FromCallable(F&& callable) {
    Delegate d;
    d._call = std::forward<F>(callable);
    const uintptr_t id = Detail::NextCallableId().fetch_add(1);
    std::memcpy(d._key.data(), &id, sizeof(id));
    return d;
  }

  R operator()(Args... args) const { return _call(std::forward<Args>(args)...); }
  explicit operator bool() const { return static_cast<bool>(_call); }
  bool operator==(const Delegate& other) const { return _receiver == other._receiver && _key == other._key; }
  const void* Receiver() const { return _receiver; }

 private:
  static constexpr size_t kKeySize = 2 * sizeof(void*);
  std::function<R(Args...)> _call;
  const void* _receiver = nullptr;
  std::array<std::byte, kKeySize> _key{};
};

}  // namespace Engine
