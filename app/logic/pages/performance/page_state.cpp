/*
 * Builds the page's record of signals and starts the effects that keep it current. Some signals in
 * the record are made here and some are the window's own, so a write to one of the latter is seen
 * outside the page too. The effects made with the record carry the current view, the history
 * notice and the derivation inputs into it. The second step takes the finished record and connects
 * the range, loading, history, activity and brush effects to it, with one runner that sends work
 * to the window's worker or does it on the spot.
 */
#include "app/logic/pages/performance/page_state.h"

#include "app/logic/pages/performance/brush_data.h"
#include "app/logic/pages/performance/history_request.h"
#include "app/logic/pages/performance/loading.h"
#include "app/logic/pages/performance/range_effects.h"

namespace vek::app::performance {

FetchStatus fetch_status_of(const std::optional<std::string>& notice) {
  if (!notice) return {};
  return {FetchStatus::Kind::Text, *notice};
}

PerformancePageState make_page_state(const state::AppState& s) {
  using reactive::create_signal;
  // Untracked, so a scope that builds the page does not come to depend on the view or the notice
  // and run again when they change.
  const state::View view = reactive::untrack([&] { return s.nav.current_view.get(); });
  const FetchStatus status = reactive::untrack([&] { return fetch_status_of(s.history.notice.get()); });
  PerformancePageState p{
      .snapshot = s.portfolio.portfolio_snapshot,
      .chart_mode = create_signal(size_t{0}),
      .line_style = create_signal(size_t{1}),
      .range_preset = create_signal(kAllPreset),
      .time_range = create_signal(core::TimeRange{core::TimeRange::Kind::All}),
      .range_request = s.layout.performance_range_request,
      .selected_accounts = create_signal(std::vector<std::string>()),
      .benchmark_shown = create_signal(false),
      .events_shown = create_signal(false),
      .compare = create_signal(false),
      .chart_width = create_signal(kDefaultChartWidth),
      .chart_spec = create_signal(std::make_shared<const charts::ChartSpec>()),
      .headline = create_signal(PerformanceHeadline{}),
      .metrics = create_signal(PerformanceMetrics{}),
      .metrics_minimized = s.layout.performance_metrics_minimized,
      .widgets_visible = s.layout.performance_widgets_visible,
      .widget_selected = s.layout.performance_widget_selected,
      .page_active = create_signal(view == state::View::Performance),
      .fetch_status = create_signal(status),
      .chart_events =
          create_signal(ChartEvents(std::make_shared<const std::vector<events_store::EventMarker>>())),
      .events_store = create_signal(events_store::SharedEventsStore()),
      .load_inputs = create_signal(LoadInputs(std::make_shared<const performance::DerivationInputs>())),
      .activity_start = create_signal(std::optional<double>()),
      .brush = create_signal(std::make_shared<const brush::BrushData>()),
      .ribbon = create_signal(std::make_shared<const ribbon::RibbonData>()),
  };
  // Written only on a real change: going between two other views computes false over false and
  // wakes no reader.
  reactive::create_effect([active = p.page_active, view = s.nav.current_view] {
    const bool now = view.get() == state::View::Performance;
    if (active.get_untracked() != now) active.set(now);
  });
  // The comparison covers kind and text, so posting the same notice twice sets nothing.
  reactive::create_effect([status = p.fetch_status, notice = s.history.notice] {
    FetchStatus next = notice.with(fetch_status_of);
    if (status.get_untracked() != next) status.set(std::move(next));
  });
  performance::derivation_inputs_effect(s, p.page_active, p.load_inputs);
  return p;
}

void install_page_effects(const PerformancePageState& page, const state::AppState& s) {
  // The window's workers as they are when the work comes, at once without them.
  auto run = [shared = std::weak_ptr<state::SharedHandles>(s.shared)](state::OffThreadWork work) {
    // The runner holds the handles weakly and does not keep them alive; once they are gone the
    // work runs on this thread.
    const auto held = shared.lock();
    const auto slot = held ? held->callbacks.reads.run_off_thread : nullptr;
    // Both the pointer and the function behind it are tested, since either can be empty.
    if (slot && *slot) {
      (*slot)(std::move(work));
    } else if (std::function<void()> apply = work()) {
      // The work returns its apply step, which may be empty when there is nothing to apply.
      apply();
    }
  };
  // These fill the inputs by position, so they must follow the field order; the mode and the
  // preset have one type and would swap without a compile error.
  install_range_effects({page.chart_mode, page.range_preset, page.time_range, page.range_request,
                         page.selected_accounts, page.snapshot, page.events_shown,
                         s.portfolio.transaction_rows, page.chart_events, page.events_store, std::move(run)});
  load_data_effect(page, s);
  request_history_for_range(
      page, s, [s, generation = page.history_generation] { return window_history_requester(s, generation); });
  activity_start_effect(page);
  range_clamp_effect(page);
  brush_effect(page, s, page.brush, page.ribbon);
}

}  // namespace vek::app::performance
