#pragma once

// The coroutine library types under their C++20 names. The C++ library of the browser build
// (Emscripten 3.1.6) ships them only in <experimental/coroutine>, which its compiler still accepts
// (with a deprecation warning that the browser build turns off).

#if __has_include(<coroutine>)
#include <coroutine>
#else
#include <experimental/coroutine>
namespace std {
using std::experimental::coroutine_handle;
using std::experimental::noop_coroutine;
using std::experimental::suspend_always;
using std::experimental::suspend_never;
}  // namespace std
#endif
