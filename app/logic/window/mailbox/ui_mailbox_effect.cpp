/*
 * Installs the effect that empties the mailbox after each wake. A throw from the drain is reported
 * and swallowed inside the pass, so the time is recorded for failed passes too.
 */
#include "app/logic/window/mailbox/ui_mailbox_effect.h"

#include <exception>

#include "app/logic/support/panic_hook.h"
#include "app/logic/window/mailbox/log_target.h"
#include "log/log.h"

namespace vek::app::window {

reactive::Effect install_ui_mailbox_effect(reactive::Trigger wake, MailboxDrain drain,
                                           UiMailboxEffectOptions options) {
  // Defaults are filled in before the options move into the closure, so the effect body can
  // dereference clock and metric without checks.
  if (!options.clock) options.clock = data::SystemClock::shared();
  if (!options.metric) options.metric = &perf::ui_mailbox_drain();
  return reactive::create_effect([wake, drain = std::move(drain), options = std::move(options)] {
    wake.track();
    const auto t0 = options.clock->now();
    try {
      if (drain) drain();
    } catch (...) {
      // The window outlives one bad pass: what the pass took stays taken, the rest waits
      // for the next wake.
      panic_hook::report_caught(panic_hook::info_from_exception(std::current_exception()));
      vek::log::error(kMailboxLogTarget,
                      "ui bridge effect body panicked; skipping this tick (panic hook has details)");
    }
    const uint64_t ms = perf::elapsed_ms(t0, options.clock->now());
    // An unset trace asks tracing_on() on each pass, not once at install.
    perf::record(*options.metric, ms, options.trace.value_or(perf::tracing_on()));
  });
}

}  // namespace vek::app::window
