#pragma once
// How the performance page keeps its range preset, chart range, series selection and event
// markers in step: hidden amounts force the second mode, a preset sets the range, an outside
// range request (an agent's, through the UI mailbox) is applied once, accounts the series no
// longer know leave the selection, and the page's trades become markers. Each step is a
// function the page's effects run; `install_range_effects` creates the five effects.

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/logic/window/charts/events_store.h"
#include "app/logic/window/state/portfolio_snapshot.h"
#include "app/logic/window/state/signals.h"
#include "core/chart/time_range.h"
#include "reactive/reactive.h"

namespace vek::app::performance {

inline constexpr size_t kPresetCount = 10;  // Day1 to All, in variant order
inline constexpr size_t kAllPreset = 9;
inline constexpr size_t kHiddenAmountsMode = 1;

// While amounts are hidden the mode becomes 1; showing them again restores nothing.
void force_mode_for_hidden(reactive::Signal<size_t> mode, bool hidden);
// A preset below 10 sets the range (also to the range it holds); others are ignored.
void apply_preset(size_t preset, reactive::Signal<core::TimeRange> range);
// A present request: a preset picks its index (the range follows from it), Custom sets the
// range as it is; then the request clears.
void apply_range_request(reactive::Signal<std::optional<core::TimeRange>> request,
                         reactive::Signal<size_t> preset, reactive::Signal<core::TimeRange> range);
// The markers of a store built from the trades alone: every per-security and per-tag
// marker, in time order.
std::vector<events_store::EventMarker> trade_markers(const events_store::EventsStore& store);

struct RangeEffectInputs {
  reactive::Signal<size_t> mode;
  reactive::Signal<size_t> preset;
  reactive::Signal<core::TimeRange> range;
  reactive::Signal<std::optional<core::TimeRange>> request;
  reactive::Signal<std::vector<std::string>> selection;
  reactive::Signal<state::PortfolioSnapshot> snapshot;  // its accounts and series
  reactive::Signal<bool> events_on;
  reactive::Signal<state::TransactionRows> transactions;
  reactive::Signal<std::shared_ptr<const std::vector<events_store::EventMarker>>> markers;
  reactive::Signal<events_store::SharedEventsStore> store;
  // Where the store is built: the trades are copied on this thread, the store built there,
  // and the markers applied back here unless a newer build was asked for meanwhile. Empty:
  // at once on this thread.
  std::function<void(state::OffThreadWork)> run;
};
// The five effects, owned by the current scope. While the events switch is off nothing is
// built and the last markers stay.
void install_range_effects(const RangeEffectInputs& in);

}  // namespace vek::app::performance
