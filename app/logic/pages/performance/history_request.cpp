/*
 * Decides whether a range change needs older prices and, if so, sends one delayed request for
 * them. The effect turns the new preset into a range, an account scope and a list of securities;
 * the check against the shown series then either stops or passes them to the timer. A shared
 * generation counter lets each waiting timer see whether a newer request has replaced it.
 */
#include "app/logic/pages/performance/history_request.h"

#include <unordered_set>

#include "app/logic/pages/performance/loading.h"
#include "app/logic/pages/performance/selection.h"

namespace vek::app::performance {

namespace {
core::Instant wall_now(const data::Clock& clock) {
  return std::chrono::time_point_cast<std::chrono::nanoseconds>(clock.wall());
}
}  // namespace

void send_history_request(const HistoryRequester& requester, HistoryItems securities, core::Instant start) {
  if (!requester.fetch || !*requester.fetch || !requester.runtime.valid() || !requester.generation) return;
  // Taking a number makes every earlier waiting request stale. With the counter at 0, clicks at 0
  // and 100 ms take 1 and 2; the timer at 180 ms finds 2 and drops out, and the one at 280 ms
  // fetches.
  const uint64_t mine = ++*requester.generation;
  const data::RuntimeHandle rt = requester.runtime;
  const data::Clock& clock = rt.clock();
  clock.call_at(rt.io(), clock.now() + kHistoryRequestDelay,
                [requester, mine, securities = std::move(securities), start]() mutable {
                  if (requester.generation->load() != mine) return;
                  // The closure owns the fetch, the list and the clock, since it may run after
                  // this timer callback has ended. The end time is read when it runs, not when the
                  // request was made.
                  auto fetch = [fetch = requester.fetch, securities = std::move(securities), start,
                                clock = requester.runtime.shared_clock()]() mutable {
                    (*fetch)(std::move(securities), start, wall_now(*clock));
                  };
                  if (requester.on_window) {
                    requester.on_window(std::move(fetch));
                  } else {
                    fetch();
                  }
                });
}

HistoryRequester window_history_requester(const state::AppState& s,
                                          std::shared_ptr<std::atomic<uint64_t>> generation) {
  HistoryRequester r;
  if (s.shared->runtime) r.runtime = *s.shared->runtime;
  r.generation = std::move(generation);
  r.fetch = s.shared->callbacks.history.history_fetch;
  if (auto slot = s.shared->callbacks.reads.run_off_thread; slot && *slot) {
    // The job given to the slot does no work itself; it only hands back the fetch as the function
    // to run next.
    r.on_window = [slot](std::function<void()> fn) {
      (*slot)([fn = std::move(fn)]() mutable { return std::move(fn); });
    };
  }
  return r;
}

HistoryItems held_securities(std::span<const state::HoldingRow> rows,
                             std::optional<std::string_view> account) {
  HistoryItems out;
  std::unordered_set<std::string> taken;
  for (const state::HoldingRow& row : rows) {
    // The account filter comes before the duplicate check, so another account's row cannot use up
    // a security. Where rows share a security id, the ticker of the first one kept is used.
    if (account && row.account_id != *account) continue;
    if (row.ticker.empty() || row.security_id.empty() || row.security_id.ends_with(":VALUE")) continue;
    if (!taken.insert(row.security_id).second) continue;
    out.emplace_back(row.security_id, row.ticker);
  }
  return out;
}

core::Instant wanted_start(const core::TimeRange& range, core::Instant now,
                           std::optional<core::Date> history_start) {
  if (range.kind == core::TimeRange::Kind::All && history_start && history_start->ok()) {
    const core::Instant first{std::chrono::sys_days(*history_start)};
    // A first day that is not before now would leave an empty or reversed window, so the look-back
    // below is used instead.
    if (first < now) return first;
  }
  const int64_t days = core::time_range::lookback_days(range, now).value_or(kMaxLookbackDays);
  return now - std::chrono::days(days);
}

void request_history_if_short(const state::PortfolioSnapshot& snapshot, const core::TimeRange& range,
                              std::string_view series_name, HistoryItems securities,
                              const HistoryRequester& requester) {
  // The same guard stands in the send; here it also comes before the runtime's clock is used.
  if (!requester.fetch || !*requester.fetch || !requester.runtime.valid() || !requester.generation) return;
  if (securities.empty()) return;
  const core::Instant now = wall_now(requester.runtime.clock());
  const core::Instant start = wanted_start(range, now, snapshot.history_start);
  if (range.kind != core::TimeRange::Kind::All) {
    const auto it = snapshot.series.find(std::string(series_name));
    // Only ranges other than MAX need a series to compare with. If the wanted start is day 910, a
    // series from day 905 asks nothing and one from day 950 does.
    if (it == snapshot.series.end() || it->second.empty()) return;
    const std::chrono::sys_seconds first{std::chrono::seconds(it->second.front().time)};
    if (first <= start) return;
  }
  send_history_request(requester, std::move(securities), start);
}

void request_history_for_range(const PerformancePageState& page, const state::AppState& s,
                               std::function<HistoryRequester()> requester) {
  // Held outside the effect so that the last preset survives from one run to the next.
  auto seen = std::make_shared<std::optional<size_t>>();
  reactive::create_effect([page, s, requester = std::move(requester), seen] {
    const size_t preset = page.range_preset.get();
    const bool first = !seen->has_value();
    const bool changed = !first && **seen != preset;
    *seen = preset;
    if (!changed || preset >= 10) return;
    // The preset is the effect's only dependency; a new snapshot, selection or set of holdings
    // must not send a request by itself.
    reactive::untrack([&] {
      page.snapshot.with([&](const state::PortfolioSnapshot& snapshot) {
        const AccountScope scope = page.selected_accounts.with([&](const std::vector<std::string>& selected) {
          return resolve_account_scope(selected, scope_accounts(snapshot), page.compare.get());
        });
        if (scope.kind == AccountScope::Kind::Separate || scope.kind == AccountScope::Kind::Aggregate) return;
        // The cast relies on the range kinds having the same order as the ten presets, which is
        // why larger numbers were turned away above.
        const core::TimeRange range{static_cast<core::TimeRange::Kind>(preset), core::Date{}, core::Date{}};
        const bool one = scope.kind == AccountScope::Kind::One;
        const std::string series = one ? scope.ids.front() : std::string("total");
        HistoryItems securities =
            s.portfolio.holding_rows.with([&](const std::vector<state::HoldingRow>& rows) {
              return held_securities(rows, one ? std::optional<std::string_view>(series) : std::nullopt);
            });
        request_history_if_short(snapshot, range, series, std::move(securities), requester());
      });
    });
  });
}

}  // namespace vek::app::performance
