#pragma once
// A value or an error, for every fallible operation of the libraries: failures are
// values, never exceptions across module boundaries.

#include <cassert>
#include <type_traits>
#include <utility>
#include <variant>

namespace vek {

template <class E>
struct Err {
  explicit Err(E e) : error(std::move(e)) {}
  E error;
};
template <class E>
Err(E) -> Err<E>;

template <class T, class E>
class [[nodiscard]] Result {
 public:
  using value_type = T;
  using error_type = E;

  Result(const T& value) : v_(std::in_place_index<0>, value) {}
  Result(T&& value) : v_(std::in_place_index<0>, std::move(value)) {}
  template <class U>
  requires std::is_constructible_v<E, U&&> Result(Err<U>&& e)
      : v_(std::in_place_index<1>, std::move(e.error)) {}
  template <class U>
  requires std::is_constructible_v<E, const U&> Result(const Err<U>& e)
      : v_(std::in_place_index<1>, e.error) {}

  bool ok() const { return v_.index() == 0; }
  explicit operator bool() const { return ok(); }

  T& value() & {
    assert(ok());
    return std::get<0>(v_);
  }
  const T& value() const& {
    assert(ok());
    return std::get<0>(v_);
  }
  T&& value() && {
    assert(ok());
    return std::get<0>(std::move(v_));
  }
  E& error() & {
    assert(!ok());
    return std::get<1>(v_);
  }
  const E& error() const& {
    assert(!ok());
    return std::get<1>(v_);
  }
  E&& error() && {
    assert(!ok());
    return std::get<1>(std::move(v_));
  }

  T& operator*() & { return value(); }
  const T& operator*() const& { return value(); }
  T&& operator*() && { return std::move(*this).value(); }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }

  template <class U>
  T value_or(U&& fallback) const& {
    return ok() ? value() : static_cast<T>(std::forward<U>(fallback));
  }

 private:
  std::variant<T, E> v_;
};

// For operations that give nothing but may fail.
struct Unit {
  friend bool operator==(Unit, Unit) = default;
};

}  // namespace vek

// Passing an error on to the caller, the one way it is written:
//   VEK_TRY(auto rows, load_rows(conn));   // declares `rows` from the value
//   VEK_TRY(step(conn));                     // for results whose value is not needed
// On failure the enclosing function returns the error, converted to its own error type.
#define VEK_TRY_CAT_(a, b) a##b
#define VEK_TRY_NAME_(line) VEK_TRY_CAT_(vek_try_result_, line)
#define VEK_TRY_PICK_(_1, _2, name, ...) name
#define VEK_TRY(...) VEK_TRY_PICK_(__VA_ARGS__, VEK_TRY_ASSIGN_, VEK_TRY_STATUS_, unused)(__VA_ARGS__)
#define VEK_TRY_STATUS_(expr)                                                    \
  do {                                                                           \
    auto&& vek_try_status_ = (expr);                                             \
    if (!vek_try_status_) return ::vek::Err(std::move(vek_try_status_).error()); \
  } while (false)
#define VEK_TRY_ASSIGN_(decl, expr) VEK_TRY_ASSIGN_IMPL_(VEK_TRY_NAME_(__LINE__), decl, expr)
#define VEK_TRY_ASSIGN_IMPL_(tmp, decl, expr)          \
  auto tmp = (expr);                                   \
  if (!tmp) return ::vek::Err(std::move(tmp).error()); \
  decl = std::move(tmp).value()
