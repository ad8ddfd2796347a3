#pragma once
// The active theme read where its signal keeps it. A style or colour asked for many times a
// build takes one field of the theme; `current` hands back a whole copy (its token map and
// font names) for each. The reference lives only for the call, so no later theme change can
// leave it dangling.

#include <utility>

#include "app/logic/kit/theme/store.h"
#include "core/theme/theme.h"
#include "reactive/reactive.h"

namespace vek::app::theme {

// The installed theme signal while it is alive, else null.
const reactive::Signal<core::theme::Theme>* installed_theme_signal();

// Calls `read` with the active theme in place, read so the running effect depends on it, and
// returns its result; before a signal is installed, with the same default `current` gives.
// `read` must not set the theme.
template <class F>
auto read_current(F&& read) {
  if (const auto* signal = installed_theme_signal()) return signal->with(std::forward<F>(read));
  const core::theme::Theme fallback = current();
  return read(fallback);
}

}  // namespace vek::app::theme
