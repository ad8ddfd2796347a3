#pragma once
// Writing a signal only when the value differs, so its readers run only for a change.

#include <concepts>
#include <type_traits>
#include <utility>

#include "reactive/reactive.h"

namespace vek::reactive {

// A gone signal is left alone. True when it wrote.
template <std::equality_comparable T>
bool set_if_changed(const Signal<T>& signal, std::type_identity_t<T> value) {
  if (!signal.is_alive()) return false;
  if (signal.with_untracked([&](const T& current) { return current == value; })) return false;
  signal.set(std::move(value));
  return true;
}

}  // namespace vek::reactive
