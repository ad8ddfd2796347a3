/*
 * Works out what the performance chart and its figures show, and reruns that work only when
 * something it depends on has changed. The effect reads the page's signals into a key and a
 * request; an unchanged key ends the run. Otherwise the request goes to a derivation that computes
 * report, pins and account markers from its own copy of the inputs, and a second step publishes
 * the result to the page. The chart spec is replaced only when its hash or one of a few display
 * fields differs, so whatever is added to a spec must also reach its hash.
 */
#include "app/logic/pages/performance/loading.h"

#include <algorithm>
#include <array>
#include <bit>
#include <chrono>
#include <cmath>
#include <limits>
#include <optional>
#include <unordered_map>
#include <utility>

#include "app/logic/kit/charts/chart_dates.h"
#include "app/logic/kit/charts/range_labels.h"
#include "app/logic/kit/charts/ticks.h"
#include "app/logic/kit/theme/colors.h"
#include "app/logic/pages/performance/selection.h"
#include "app/logic/support/config/config.h"
#include "app/logic/support/perf/perf.h"
#include "app/logic/window/display/account_names.h"
#include "app/logic/window/performance/flows.h"
#include "app/logic/window/performance/settings.h"
#include "core/siphash.h"

namespace vek::app::performance {

namespace {
bool is_listed(std::span<const std::pair<std::string, std::string>> accounts, const std::string& id) {
  return std::any_of(accounts.begin(), accounts.end(), [&](const auto& a) { return a.first == id; });
}

bool in_scope(const AccountScope& scope, const std::string& id) {
  return std::find(scope.ids.begin(), scope.ids.end(), id) != scope.ids.end();
}

// 23:59:59 UTC of a custom range's last day; none for the other ranges.
std::optional<double> window_end(const core::TimeRange& range) {
  if (range.kind != core::TimeRange::Kind::Custom) return std::nullopt;
  return static_cast<double>(charts::utc_midnight(range.to) + 86399);
}

uint64_t markers_hash(std::span<const AccountMarker> markers) {
  core::SipHash13 h;
  // The count goes in first, and a flag byte precedes each colour, so a marker without a colour
  // does not hash like one with an all-zero colour.
  h.feed_u64(markers.size());
  for (const AccountMarker& m : markers) {
    h.feed_u64(static_cast<uint64_t>(m.time));
    h.feed(m.title);
    h.feed(m.detail);
    h.feed_byte(m.color ? 1 : 0);
    if (m.color) {
      h.feed_byte(m.color->r);
      h.feed_byte(m.color->g);
      h.feed_byte(m.color->b);
      h.feed_byte(m.color->a);
    }
  }
  return h.finish();
}

std::string empty_text(const FetchStatus& status, std::string_view range_label) {
  switch (status.kind) {
    case FetchStatus::Kind::Idle: return charts::not_enough_data_text(range_label);
    case FetchStatus::Kind::Computing: return std::string(kComputing);
    case FetchStatus::Kind::Text: return status.text + "...";
  }
  return {};
}
}  // namespace

AccountScope resolve_account_scope(std::span<const std::string> selected,
                                   std::span<const std::pair<std::string, std::string>> accounts,
                                   bool compare) {
  std::vector<std::string> kept;
  // Ids the account list no longer has are dropped before counting. With accounts A, B and C, a
  // pick of A and an unknown X therefore becomes the single account A, and a pick of only X counts
  // as no pick.
  for (const std::string& id : selected)
    if (is_listed(accounts, id)) kept.push_back(id);
  if (kept.empty()) return {};
  if (kept.size() == 1) return {AccountScope::Kind::One, std::move(kept)};
  // Compare is tested before the size: picking all of A, B and C gives separate lines with compare
  // on and the default scope with it off, while A and B without compare are aggregated.
  if (compare) return {AccountScope::Kind::Separate, std::move(kept)};
  if (kept.size() < accounts.size()) return {AccountScope::Kind::Aggregate, std::move(kept)};
  return {};
}

std::optional<std::string> no_history_text(const AccountScope& scope,
                                           const state::PortfolioSnapshot& snapshot) {
  // A scope without ids gets no text from here, so an empty chart then falls back to the fetch
  // status text.
  if (scope_has_history(snapshot, scope) || scope.ids.empty()) return std::nullopt;
  constexpr std::string_view kWhen = " yet: performance shows once it has transactions or dated positions.";
  if (scope.kind != AccountScope::Kind::One)
    return "No history in these accounts yet: performance shows once they have transactions or dated "
           "positions.";
  const AccountPairList accounts = scope_accounts(snapshot);
  const auto it = std::find_if(accounts.begin(), accounts.end(),
                               [&](const auto& entry) { return entry.first == scope.ids.front(); });
  const std::string name =
      it == accounts.end() ? std::string("this account") : accounts::short_account_name(it->second);
  return "No history in " + name + std::string(kWhen);
}

bool scope_accepts(const AccountScope& scope, const std::optional<std::string>& account) {
  // Only the full scope takes events that carry no account; a narrower one needs a listed account.
  if (scope.kind == AccountScope::Kind::All) return true;
  return account && in_scope(scope, *account);
}

bool pinned_event(const events_store::EventMarker& e, const AccountScope& scope, std::optional<double> start,
                  std::optional<double> end) {
  using Kind = events_store::EventMarkerKind;
  if (e.kind != Kind::Buy && e.kind != Kind::Sell && e.kind != Kind::Dividend) return false;
  if (!scope_accepts(scope, e.account)) return false;
  const double t = static_cast<double>(e.ts);
  // Both ends are inclusive, and a missing end leaves that side open.
  return !(start && t < *start) && !(end && t > *end);
}

namespace {
constexpr int64_t kDaySeconds = 86400;

int64_t day_number(int64_t seconds) {
  // Rounds down for negative times as well, where plain division would round towards zero: -1
  // gives day -1, not day 0, and -86400 gives -1 too.
  return seconds >= 0 ? seconds / kDaySeconds : -((-seconds + kDaySeconds - 1) / kDaySeconds);
}

// The events of one series in one column, as they come in time order.
struct ColumnGroup {
  // The numbers kept here are indexes into the event and series lists, so a group is only
  // meaningful beside the lists it was built from. An entry of first_of_kind counts only where the
  // same entry of kinds is above zero.
  size_t series = 0;
  std::vector<size_t> listed;  // the first few, into the events
  std::array<size_t, 8> first_of_kind{};
  std::array<uint32_t, 8> kinds{};
  uint32_t count = 0;
  size_t last = 0;
};

charts::EventPin group_pin(std::span<const events_store::EventMarker> events, const ColumnGroup& g) {
  // A lone event keeps its plain pin with no group attached. The group must already hold an event,
  // since the first listed one is read unchecked.
  if (g.count == 1) return events_store::event_pin(events[g.listed.front()]);
  size_t most = 0;
  for (size_t k = 1; k < g.kinds.size(); ++k)
    if (g.kinds[k] > g.kinds[most]) most = k;
  charts::EventPin pin = events_store::event_pin(events[g.first_of_kind[most]]);
  auto group = std::make_shared<charts::PinGroup>();
  group->count = g.count;
  group->kinds = g.kinds;
  group->first_date = events[g.listed.front()].date;
  group->last_date = events[g.last].date;
  for (size_t i : g.listed) group->listed.push_back(events_store::event_pin(events[i]));
  pin.group = std::move(group);
  return pin;
}
}  // namespace

std::vector<charts::EventPin> thinned_pins(std::span<const events_store::EventMarker> events,
                                           const AccountScope& scope, std::optional<double> start,
                                           std::optional<double> end,
                                           std::span<const charts::ChartSeries> series, charts::Range domain,
                                           size_t columns) {
  // The keys are views into the series passed in, which outlive the map. When two series share an
  // account key, the first one keeps it.
  std::unordered_map<std::string_view, size_t> by_account;
  for (size_t i = 0; i < series.size(); ++i)
    if (series[i].account_key) by_account.emplace(*series[i].account_key, i);
  const int64_t first_day =
      day_number(static_cast<int64_t>(std::floor(std::min(domain.first, domain.second))));
  const int64_t last_day =
      day_number(static_cast<int64_t>(std::floor(std::max(domain.first, domain.second))));
  // Days per column, rounded up and at least 1, so the domain never needs more columns than asked
  // for. A domain of 1000 days over 300 columns gives (1000 + 299) / 300 = 4 days each, which
  // fills 250 columns.
  const int64_t per_column = std::max<int64_t>(
      1, (last_day - first_day + 1 + static_cast<int64_t>(std::max<size_t>(columns, 1)) - 1) /
             static_cast<int64_t>(std::max<size_t>(columns, 1)));

  std::vector<charts::EventPin> out;
  std::vector<ColumnGroup> open;  // the current column's, by their first event
  std::optional<int64_t> column;
  auto close = [&] {
    for (const ColumnGroup& g : open) out.push_back(group_pin(events, g));
    open.clear();
  };
  // Events must come in time order. Each change of column closes the open groups, so an event that
  // went back to an earlier column would start a second pin there.
  for (size_t i = 0; i < events.size(); ++i) {
    const events_store::EventMarker& e = events[i];
    if (!pinned_event(e, scope, start, end)) continue;
    const int64_t day = day_number(e.ts) - first_day;
    // Rounds down again, so events before the domain keep columns of their own. At 4 days per
    // column, days 0 to 3 are column 0 and days -4 to -1 are column -1.
    const int64_t at = day >= 0 ? day / per_column : -((-day + per_column - 1) / per_column);
    if (column != at) {
      close();
      column = at;
    }
    // An event without an account, or whose account has no line of its own, sits on the first
    // series.
    size_t on = 0;
    if (e.account)
      if (auto it = by_account.find(*e.account); it != by_account.end()) on = it->second;
    auto g = std::find_if(open.begin(), open.end(), [&](const ColumnGroup& c) { return c.series == on; });
    if (g == open.end()) g = open.insert(open.end(), ColumnGroup{on, {}, {}, {}, 0, i});
    const size_t k = static_cast<size_t>(e.kind);
    if (g->kinds[k]++ == 0) g->first_of_kind[k] = i;
    // Only the list is capped; the count, the kinds and the last event still cover the whole
    // group.
    if (g->listed.size() < charts::PinGroup::kListed) g->listed.push_back(i);
    ++g->count;
    g->last = i;
  }
  // The last column has no later event to close it.
  close();
  return out;
}

std::optional<AccountMarker> account_marker(const FirstActivityDates& first, std::optional<double> start,
                                            std::string_view account_id, std::string_view account_name,
                                            std::optional<charts::Color> color) {
  const auto it = first.find(std::string(account_id));
  if (it == first.end()) return std::nullopt;
  const double time = static_cast<double>(charts::utc_midnight(it->second));
  // An account opened exactly at the start is still marked; only earlier ones are dropped.
  if (start && *start > time) return std::nullopt;
  AccountMarker m;
  m.title = "Opened: " + std::string(account_name);
  m.detail = charts::date_text(time);
  m.time = static_cast<int64_t>(time);
  m.color = color;
  return m;
}

std::vector<AccountMarker> account_markers(const AccountScope& scope,
                                           std::span<const std::pair<std::string, std::string>> accounts,
                                           const FirstActivityDates& first, std::optional<double> start,
                                           const core::theme::Theme& look) {
  std::vector<AccountMarker> out;
  auto add = [&](std::optional<AccountMarker> m) {
    if (m) out.push_back(std::move(*m));
  };
  switch (scope.kind) {
    case AccountScope::Kind::All:
      for (const auto& [id, name] : accounts) add(account_marker(first, start, id, name, std::nullopt));
      break;
    case AccountScope::Kind::Separate:
    case AccountScope::Kind::Aggregate: {
      size_t k = 0;
      for (const auto& [id, name] : accounts) {
        if (!in_scope(scope, id)) continue;
        // The colour number starts at 1 and moves on for each account in scope, even one that gets
        // no marker, so leaving a marker out does not shift the colours of the accounts after it.
        ++k;
        std::optional<charts::Color> color;
        if (scope.kind == AccountScope::Kind::Separate) color = theme::series_color(look, k);
        add(account_marker(first, start, id, name, color));
      }
      break;
    }
    case AccountScope::Kind::One: {
      // This scope must carry its one id; the front is read unchecked.
      const auto it = first.find(scope.ids.front());
      if (it == first.end()) break;
      const double day = static_cast<double>(charts::utc_midnight(it->second));
      if (start && *start > day) break;
      AccountMarker m;
      m.title = std::string(kAccountOpened);
      m.detail = charts::date_text(day);
      m.time = static_cast<int64_t>(day);
      out.push_back(std::move(m));
      break;
    }
  }
  return out;
}

uint32_t width_bucket(double width) {
  // Widths below 32 share bucket 1 with those up to 64, so the bucket is never 0. A width of 100
  // gives 3, and a resize to 120 stays in 3.
  if (!(width >= 32)) return 1;  // NaN too
  const double bucket = std::floor(width / 32);
  // Casting a double beyond the 32-bit range is undefined, so huge and infinite widths stop at the
  // maximum.
  return bucket >= 4294967295.0 ? UINT32_MAX : static_cast<uint32_t>(bucket);
}

// Works from the request alone and reads no signals, which lets it run away from the page. The
// inputs pointer must be set; the caller checks that before submitting.
LoadResult compute_load(const LoadRequest& r) {
  const performance::DerivationInputs& in = *r.inputs;
  const ReportOptions& o = r.options;
  PerformanceReport report = compute_report(in.series, r.history, o, in.first, r.theme, r.now, &in.flow_rows);
  LoadResult out;
  out.headline = report.headline;
  out.metrics = report.metrics;

  // One line with two points is enough to draw. This has to be settled before the series are moved
  // into the spec below.
  const bool has_data =
      std::any_of(report.series.begin(), report.series.end(),
                  [](const charts::ChartSeries& s) { return s.points && s.points->size() >= 2; });
  const charts::ChartValueKind unit = o.percent ? charts::ChartValueKind::signed_percent()
                                                : charts::ChartValueKind::money(in.series.base_currency);
  charts::ChartSpec spec = charts::ChartSpec::with_series(std::move(report.series), false);
  spec.value_kind = unit;
  if (has_data) {
    spec = charts::ChartSpec::with_time_span(std::move(spec), report.time_span);
    const std::optional<double> start = core::time_range::start_time(o.range, r.now);
    if (r.events_shown && r.events && !r.events->empty()) {
      // The plot spans the window, else the data: a column of the pins is a pixel of it.
      const std::optional<double> end = window_end(o.range);
      // The plot's time axis: the chart's own span, else the window's ends, else the data's.
      const std::optional<double> lo = spec.x_range ? std::optional(spec.x_range->first) : start;
      const std::optional<double> hi = spec.x_range ? std::optional(spec.x_range->second) : end;
      // The infinities give way to the first and last points of the series. At least one series
      // has points on this path, so none is left for the day arithmetic.
      double data_lo = std::numeric_limits<double>::infinity(), data_hi = -data_lo;
      for (const charts::ChartSeries& s : spec.series) {
        if (!s.points || s.points->empty()) continue;
        data_lo = std::min(data_lo, s.points->front().x);
        data_hi = std::max(data_hi, s.points->back().x);
      }
      const charts::Range domain{lo.value_or(data_lo), hi.value_or(data_hi)};
      const charts::Rect plot = charts::line_chart::plot_rect(o.chart_width, 2 * o.chart_width);
      const size_t columns = static_cast<size_t>(std::max(1.0, std::floor(plot.width())));
      spec.pins = thinned_pins(*r.events, o.scope, start, end, spec.series, domain, columns);
      // The spec comparison looks at the hash and not at the pins, so without this a change of
      // events alone would leave the old chart up. The markers are added for the same reason.
      if (!spec.pins.empty()) spec.content_hash += charts::pins_fingerprint(spec.pins);
    }
    spec.ref_lines = account_markers(o.scope, in.series.series_accounts, in.first, start, r.theme);
    if (!spec.ref_lines.empty()) spec.content_hash += markers_hash(spec.ref_lines);
  } else {
    // A wait for exchange rates comes first, then the scope's missing history, and only then the
    // fetch status.
    spec.empty_text = report.rates_wait ? *report.rates_wait
                      : r.no_history    ? *r.no_history
                                        : empty_text(r.fetch_status, report.range_label);
  }
  out.spec = std::move(spec);
  return out;
}

bool same_spec(const charts::ChartSpec& a, const charts::ChartSpec& b) {
  return a.content_hash == b.content_hash && a.log_scale == b.log_scale && a.value_kind == b.value_kind &&
         a.empty_text == b.empty_text;
}

void publish_load(const PerformancePageState& page, LoadResult result) {
  // The page may be gone by the time a result arrives; its chart signal stands for the whole page
  // here.
  if (!page.chart_spec.is_alive()) return;
  // The figures' arrival after a switch to the page, once a switch: what a visit waits for.
  static std::optional<std::chrono::steady_clock::time_point> timed_switch;
  if (const auto switched = perf::page_switch_instant();
      switched && switched != timed_switch && page.page_active.get_untracked()) {
    timed_switch = switched;
    perf::record(perf::timer("Performance figures after the switch"),
                 perf::elapsed_ms(*switched, std::chrono::steady_clock::now()));
  }
  page.headline.set(std::move(result.headline));
  page.metrics.set(std::move(result.metrics));
  const bool same = page.chart_spec.with_untracked(
      [&](const SharedSpec& held) { return held && same_spec(*held, result.spec); });
  // Keeping the held pointer for an equal spec spares the chart's listeners a change. The headline
  // and metrics are set either way.
  if (!same) page.chart_spec.set(std::make_shared<const charts::ChartSpec>(std::move(result.spec)));
}

std::optional<LoadKey> load_data(const std::optional<LoadKey>& previous, const PerformancePageState& page,
                                 const state::AppState& s, const LoadSource& source,
                                 const std::shared_ptr<performance::DerivationRuns>& runs) {
  if (!page.chart_spec.is_alive()) return previous;
  // While the page is inactive the run ends here, having tracked only this signal, so other
  // changes start no work until the page is active again.
  if (!page.page_active.get()) return previous;
  LoadRequest r;
  LoadKey key;
  page.snapshot.with([&](const state::PortfolioSnapshot& snapshot) {
    key.snapshot_stamp = snapshot.series_fingerprint;
    r.options.scope = page.selected_accounts.with([&](const std::vector<std::string>& selected) {
      return resolve_account_scope(selected, scope_accounts(snapshot), page.compare.get());
    });
    key.no_history = no_history_text(r.options.scope, snapshot);
  });
  key.chart_mode = page.chart_mode.get();
  key.line_style = page.line_style.get();
  key.range = page.time_range.get();
  key.scope_kind = r.options.scope.kind;
  key.scope_ids = r.options.scope.ids;
  // Picking the same accounts in another order gives an equal key. The request keeps the order of
  // the pick.
  std::sort(key.scope_ids.begin(), key.scope_ids.end());
  const state::SeriesCache cache = s.history.series.get();
  key.series = state::portfolio_entries(cache);
  key.inputs = page.load_inputs.get();
  key.events = page.chart_events.get();
  s.prefs.config.with(
      [&](const core::config::LayeredConfig& layers) { r.options.risk = risk_settings(layers); });
  // Bits are compared instead of values because a NaN never equals itself and would make every run
  // look like a change.
  key.risk_free_bits = std::bit_cast<uint64_t>(r.options.risk.risk_free_rate);
  key.confidence_bits = std::bit_cast<uint64_t>(r.options.risk.var_confidence);
  key.sortino_bits = std::bit_cast<uint64_t>(r.options.risk.sortino_target);
  const double width = page.chart_width.get();
  key.width_bucket = width_bucket(width);
  r.fetch_status = page.fetch_status.get();
  key.fetch_kind = r.fetch_status.kind;
  key.benchmark_shown = page.benchmark_shown.get();
  key.events_shown = page.events_shown.get();
  s.portfolio.transaction_rows.track();
  // The signals that should rerun the effect have to be read above this line, since a run that
  // ends here tracks only what it has read so far.
  if (previous && *previous == key) return previous;
  // Until the first inputs land the page shows its frame, not an empty portfolio's figures.
  if (!key.inputs || !key.inputs->built) return previous;

  r.inputs = key.inputs;
  r.history.cache = cache;
  // A shown benchmark forces percentages whatever the mode.
  r.options.percent = key.chart_mode == 1 || key.benchmark_shown;
  r.options.area = key.line_style == 1;
  r.options.range = key.range;
  r.options.show_benchmark = key.benchmark_shown;
  r.options.chart_width = width;
  // Read untracked: a change of theme starts no load by itself, and the next load picks it up.
  r.theme = s.prefs.theme.get_untracked();
  r.now = core::now_utc();
  r.events = key.events;
  r.events_shown = key.events_shown;
  r.no_history = key.no_history;
  // The job owns the request, so later signal changes cannot reach a running computation. It
  // returns a closure instead of writing to the page, which keeps the signal writes in the
  // publishing step.
  performance::submit_derivation(s, source.run, runs, [compute = source.compute, r = std::move(r), page] {
    LoadResult result = compute(r);
    return std::function<void()>(
        [page, result = std::move(result)]() mutable { publish_load(page, std::move(result)); });
  });
  return key;
}

void load_data_effect(const PerformancePageState& page, const state::AppState& s, LoadSource source) {
  auto runs = performance::scoped_derivation_runs();
  // The key and the runs are made once, outside the effect, so that each run compares with the
  // last one and submits to the same runs.
  auto key = std::make_shared<std::optional<LoadKey>>();
  reactive::create_effect(
      [page, s, source = std::move(source), runs, key] { *key = load_data(*key, page, s, source, runs); });
}

}  // namespace vek::app::performance
