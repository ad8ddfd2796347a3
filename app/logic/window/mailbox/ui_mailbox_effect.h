#pragma once
// The window's end of the UI mailbox: one effect that runs on the main thread each time a
// producer wakes the window, applies what background work posted, and times the pass.
// Producers never touch the window's signals; they post, then wake through the UiWaker,
// whose adapter notifies the wake trigger on the main thread.

#include <functional>
#include <memory>
#include <optional>

#include "app/logic/support/perf/perf.h"
#include "data/clock.h"
#include "reactive/reactive.h"

namespace vek::app::window {

// Applies every pending message of the mailbox to the window's state; filled by the
// mailbox's owner. It reads signals without subscribing, so its own writes never re-run
// the effect.
using MailboxDrain = std::function<void()>;

struct UiMailboxEffectOptions {
  std::shared_ptr<const data::Clock> clock;  // null: the system clock
  perf::PerfMetric* metric = nullptr;        // null: the process-wide "UI mailbox drain"
  std::optional<bool> trace;                 // none: as VEK_PERF_LOG says
};

// Runs the drain now and after every notification of `wake`. A drain that throws is
// recorded in the crash log, logged once for the pass and skipped; the next wake drains
// again.
reactive::Effect install_ui_mailbox_effect(reactive::Trigger wake, MailboxDrain drain,
                                           UiMailboxEffectOptions options = {});

}  // namespace vek::app::window
