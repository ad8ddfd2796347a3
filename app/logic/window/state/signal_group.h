#pragma once
// Three signals the mailbox drain fills together.

#include <cstdint>
#include <string>
#include <unordered_set>

#include "app/logic/window/state/signals.h"

namespace vek::app::state {

// Three signals made together; the mailbox drain fills the set.
struct SignalGroup {
  Signal<std::unordered_set<std::string>> lowered_texts;
  Signal<uint64_t> count;
  Signal<uint64_t> limit;
};
SignalGroup make_signal_group();

}  // namespace vek::app::state
