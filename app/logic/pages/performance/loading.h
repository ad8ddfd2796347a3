#pragma once
// The Performance page's data loading: one effect that, while the page shows, turns the
// page's inputs (the portfolio's series, the selection, the range, the chart switches, the
// configuration, the chart width, the events) into the chart's specification, the headline
// and the window's figures. The window's thread only gathers the inputs and compares them
// with the last run's (`LoadKey`); the report, the window's flows and the chart are
// computed on a worker and applied when the answer comes back through the mailbox (an
// answer to inputs that have since changed is dropped). The headline and the figures are
// published on every computation, the chart spec only when what it draws changed.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/logic/kit/charts/line_chart.h"
#include "app/logic/pages/performance/page_state.h"
#include "app/logic/window/charts/events_store.h"
#include "app/logic/window/performance/derivation_runs.h"
#include "app/logic/window/performance/series.h"
#include "app/logic/window/state/app_state.h"
#include "core/chart/time_range.h"
#include "core/currency.h"

namespace vek::app::performance {

inline constexpr std::string_view kComputing = "Computing...";
inline constexpr std::string_view kAccountOpened = "Account opened";

// The selected ids the snapshot's accounts know, in selection order (repeats kept): none
// is All, one is One (compare or not); more are Separate with compare, else Aggregate
// unless they are as many as the accounts (All).
AccountScope resolve_account_scope(std::span<const std::string> selected,
                                   std::span<const std::pair<std::string, std::string>> accounts,
                                   bool compare);
// Why the chart of a scope is empty when none of its accounts has any history (a new
// account, one with a balance alone): "No history in Savings yet: ...". None for the whole
// portfolio and while any account of the scope has some.
std::optional<std::string> no_history_text(const AccountScope& scope,
                                           const state::PortfolioSnapshot& snapshot);

// All passes every event, one without an account too; the others pass their ids only.
bool scope_accepts(const AccountScope& scope, const std::optional<std::string>& account);

// Whether the chart pins an event: a buy, sell or dividend the scope passes, dated within
// the window (either end open when absent).
bool pinned_event(const events_store::EventMarker& event, const AccountScope& scope,
                  std::optional<double> start, std::optional<double> end);

// The pins of the events `pinned_event` passes, thinned to what the plot's pixels
// can show: from `domain`'s first day, columns of as many whole days as `columns` across the
// domain need (one at least, so a short window keeps a pin per day), and one pin for the
// events of one series (the account's, else the first) in one column. A pin of more than one
// event keeps how many of each kind it stands for and the first of them (`charts::PinGroup`)
// and sits where the first of its most frequent kind does; every other pin is its event's.
std::vector<charts::EventPin> thinned_pins(std::span<const events_store::EventMarker> events,
                                           const AccountScope& scope, std::optional<double> start,
                                           std::optional<double> end,
                                           std::span<const charts::ChartSeries> series, charts::Range domain,
                                           size_t columns);

// An account's opening on the chart: its label, date text, time and colour.
using AccountMarker = charts::ReferenceLine;
// "Opened: {name}" at 00:00 UTC of the account's first activity ("Mar 05, 2024"); none
// without a first activity or when the window starts after it.
std::optional<AccountMarker> account_marker(const FirstActivityDates& first, std::optional<double> start,
                                            std::string_view account_id, std::string_view account_name,
                                            std::optional<charts::Color> color);
// The markers of a scope: every account (All), the scope's accounts in snapshot order
// (coloured by their place for Separate), or one "Account opened" (One).
std::vector<AccountMarker> account_markers(const AccountScope& scope,
                                           std::span<const std::pair<std::string, std::string>> accounts,
                                           const FirstActivityDates& first, std::optional<double> start,
                                           const core::theme::Theme& look);

// ⌊max(width, 32) ÷ 32⌋.
uint32_t width_bucket(double width);

// The inputs of the last computation; none of the page's other signals can change what it
// computes. The shared lists are compared by identity: each reload replaces them whole.
struct LoadKey {
  uint64_t snapshot_stamp = 0;
  size_t chart_mode = 0;
  size_t line_style = 0;
  core::TimeRange range{core::TimeRange::Kind::All};
  AccountScope::Kind scope_kind = AccountScope::Kind::All;
  std::vector<std::string> scope_ids;  // sorted
  state::PortfolioEntries series;      // a security's arriving history is none of the page's
  LoadInputs inputs;                   // the first-activity dates and flow rows
  ChartEvents events;                  // the event list
  uint64_t risk_free_bits = 0;
  uint64_t confidence_bits = 0;
  uint64_t sortino_bits = 0;
  uint32_t width_bucket = 1;
  FetchStatus::Kind fetch_kind = FetchStatus::Kind::Idle;
  bool benchmark_shown = false;
  bool events_shown = false;
  std::optional<std::string> no_history;  // the scope's accounts have none
  friend bool operator==(const LoadKey&, const LoadKey&) = default;
};

// What one computation reads, gathered on the window's thread.
struct LoadRequest {
  LoadInputs inputs;
  CacheHandle history;
  ReportOptions options;
  core::theme::Theme theme;
  core::Instant now{};
  ChartEvents events;
  bool events_shown = false;
  FetchStatus fetch_status;
  std::optional<std::string> no_history;  // the empty chart's text, in place of "not enough data"
};
struct LoadResult {
  PerformanceHeadline headline;
  PerformanceMetrics metrics;
  charts::ChartSpec spec;
};
// The report, the window's flows, the total gain, the money-weighted return and the chart.
LoadResult compute_load(const LoadRequest& request);

// Equal when the chart would draw the same: content hash, log switch, unit, empty text.
bool same_spec(const charts::ChartSpec& a, const charts::ChartSpec& b);
// The headline and the figures always; the chart spec only when not the same.
void publish_load(const PerformancePageState& page, LoadResult result);

// Where the computation runs; tests put counting fakes in its place.
struct LoadSource {
  std::function<LoadResult(const LoadRequest&)> compute = compute_load;
  // Empty: the window's workers once main installed them, else at once on this thread.
  performance::Runner run;
};

// One run: nothing while the page is gone or hidden (the previous key comes back); else
// the key of the current inputs, and a computation handed off when it differs from
// `previous`.
std::optional<LoadKey> load_data(const std::optional<LoadKey>& previous, const PerformancePageState& page,
                                 const state::AppState& s, const LoadSource& source,
                                 const std::shared_ptr<performance::DerivationRuns>& runs);
// The effect, owned by the current scope, keeping the key between runs.
void load_data_effect(const PerformancePageState& page, const state::AppState& s, LoadSource source = {});

}  // namespace vek::app::performance
