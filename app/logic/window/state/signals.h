#pragma once
// The cell and callback forms every record of the window state is made of.

#include <cstddef>
#include <functional>
#include <memory>

#include "reactive/reactive.h"

namespace vek::app::state {

template <class T>
using Signal = reactive::Signal<T>;

// An optional, shared, thread-safe callback; empty until main installs one.
template <class F>
using Slot = std::shared_ptr<const std::function<F>>;

// Every member of a provider record is a slot: all the same size, so a record's size tells
// whether its `each` lists every member.
inline constexpr size_t kSlotSize = sizeof(Slot<void()>);

// A computation for a worker, answering with what the window's thread then applies (empty:
// nothing to apply).
using OffThreadWork = std::function<std::function<void()>()>;

}  // namespace vek::app::state
