#pragma once
// Holding a scope's effects back: a page built ahead or left behind does no work for changes
// while it is hidden, and catches up once when it shows.

#include "reactive/reactive.h"

namespace vek::reactive {

namespace detail {
void hold_scope(NodeId scope, bool held);
}  // namespace detail

// While held, an effect under `scope` that a change makes due waits instead of running
// (effects made meanwhile still run once when made); the release runs each waiting effect
// once, in creation order. A hold asked for while effects run starts after the effects
// already due have run, so those that react to the change asking for it still do.
inline void hold(const Scope& scope, bool held) {
  detail::hold_scope(scope.run([] { return detail::current_scope(); }), held);
}

}  // namespace vek::reactive
