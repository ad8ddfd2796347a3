/*
 * Builds the bundle of signals that one chart pane's body reads and writes. `make_pane_inputs`
 * creates a fresh signal for each input and output, and `window_inputs` starts from that bundle
 * and puts the window's own handles in place of the window-wide ones. What it doesn't replace,
 * such as the interaction, the legend and the sub-pane slots, stays private to the pane. The
 * workspace signal and the indicator cache come from the caller, so several panes can be given the
 * same ones.
 */
#include "app/logic/pages/chart/pane_inputs.h"

#include "app/logic/window/display/rates_wait.h"
#include "app/logic/window/state/app_state.h"
#include "reactive/reactive.h"
#include "reactive/set_if_changed.h"

namespace vek::app::chart_pane {

// Leaves `history_generation`, `history_fetch` and `scheduler` empty and the clock on its default;
// a caller that needs them sets them on the result.
PaneBodyInputs make_pane_inputs(size_t pane_index) {
  using reactive::create_signal;
  PaneBodyInputs in;
  in.workspace = create_signal(std::optional<core::ChartWorkspace>());
  in.pane_index = pane_index;
  // Starts on an empty map instead of a null pointer, so a reader can look up a series before the
  // first one has arrived.
  in.history = create_signal(state::SeriesCache(std::make_shared<const state::SeriesMap>()));
  in.securities = create_signal(std::vector<core::Security>());
  in.holding_rows = create_signal(state::HoldingRows());
  in.accounts = create_signal(std::vector<core::Account>());
  in.symbol_tags = create_signal(state::SymbolTagMap());
  in.first_dates = create_signal(state::FirstHistoryDates());
  in.loading = create_signal(std::set<std::string>());
  in.no_history = create_signal(std::set<std::string>());
  in.unavailable = create_signal(std::set<std::string>());
  in.marked_labels = create_signal(std::set<std::string>());
  in.bars_wanted = create_signal(std::set<std::string>());
  // Positional, so the order must follow the fields of `PaneInteraction`. The first three signals
  // share one type, as do the last two, and a swap among them would still compile.
  in.interaction = {create_signal(std::optional<std::pair<double, double>>()),
                    create_signal(std::optional<std::pair<double, double>>()),
                    create_signal(std::optional<std::pair<double, double>>()),
                    create_signal(std::optional<core::TimeRange>()),
                    create_signal(std::optional<data::Clock::TimePoint>()),
                    create_signal(false),
                    create_signal(false)};
  in.preview_drawing = create_signal(std::optional<core::Drawing>());
  in.drawing_edits = create_signal(std::vector<core::Drawing>());
  in.events = create_signal(events_store::SharedEventsStore());
  in.market_events = create_signal(state::MarketEventMap());
  in.base_currency = create_signal(core::Currency::USD);
  in.rates_wait = create_signal(std::optional<std::string>());
  in.settings = create_signal(PaneSettings{});
  in.pane_width = create_signal(std::optional<double>());
  in.hide_amounts = create_signal(false);
  in.network_state = create_signal(uint8_t{0});
  in.none_stored = create_signal(std::set<std::string>());
  in.indicator_cache = std::make_shared<indicator_cache::IndicatorCache>();
  in.spec = create_signal(charts::ChartSpec{});
  in.legend = create_signal(std::vector<LegendRow>());
  in.show_empty = create_signal(true);
  in.data_extent = create_signal(std::optional<std::pair<int64_t, int64_t>>());
  in.status_text = create_signal(std::string());
  // Every slot gets its signals now, however few are in use; `sub_pane_count` says how many are,
  // starting at 0.
  for (SubPaneSlot& slot : in.sub_panes)
    slot = {create_signal(charts::ChartSpec{}), create_signal(0.0),
            create_signal(std::vector<SubPaneLabel>())};
  in.sub_pane_count = create_signal(size_t{0});
  in.rebased = create_signal(false);
  return in;
}

PaneBodyInputs window_inputs(const state::AppState& s,
                             state::Signal<std::optional<core::ChartWorkspace>> workspace, size_t pane_index,
                             std::shared_ptr<indicator_cache::IndicatorCache> cache) {
  PaneBodyInputs in = make_pane_inputs(pane_index);
  in.workspace = std::move(workspace);
  in.history = s.history.series;
  in.securities = s.portfolio.securities;
  in.holding_rows = s.portfolio.holding_rows;
  in.accounts = s.portfolio.accounts;
  in.symbol_tags = s.subject.symbol_tags;
  in.first_dates = s.history.first_dates;
  in.loading = s.history.loading;
  in.no_history = s.history.no_history;
  in.unavailable = s.history.unavailable;
  in.bars_wanted = s.history.bars_wanted;
  in.market_events = s.loaded.market_events;
  in.base_currency = s.portfolio.base_currency;
  // Unlike the handles around it, this input is derived: the effect reads the portfolio snapshot
  // and writes the reason into the pane's own signal, and `set_if_changed` leaves the signal alone
  // when the result is equal. Both handles are captured by value because `s` and `in` may be gone
  // when the effect runs again.
  reactive::create_effect([snapshot = s.portfolio.portfolio_snapshot, out = in.rates_wait] {
    reactive::set_if_changed(out, snapshot.with(window::rates_wait));
  });
  in.hide_amounts = s.prefs.hide_amounts;
  in.network_state = s.status.network_state;
  in.none_stored = s.history.none_stored;
  in.indicator_cache = std::move(cache);
  if (s.shared && s.shared->callbacks.history.history_fetch) {
    const auto slot = s.shared->callbacks.history.history_fetch;
    // Captures the slot and not the function in it, so a callback put there later is the one that
    // gets called. While the slot holds none, a request is dropped.
    in.history_fetch = [slot](std::vector<std::pair<std::string, std::string>> items, core::Instant from,
                              core::Instant to) {
      if (*slot) (*slot)(std::move(items), from, to);
    };
  }
  return in;
}

}  // namespace vek::app::chart_pane
