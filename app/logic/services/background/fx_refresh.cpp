/*
 * Keeps daily US dollar rates per currency in the `fx_rates` table. A refresh collects the
 * currencies in use, decides whether they are due, and derives one shared date window from the
 * newest stored dates. Worker threads then fetch the pairs, and the results are stored in one
 * transaction on the calling thread. The loop state remembers the last set and time, which drive
 * the next due check, and failures are reported according to whether a stored rate exists.
 */
#include "app/logic/services/background/fx_refresh.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <thread>
#include <utility>

#include "app/logic/services/background/log_target.h"
#include "data/repo/accounts.h"
#include "data/yahoo/day_change.h"
#include "log/log.h"

namespace vek::app::background {

namespace {
// A currency has one row per date. Windows overlap between refreshes, so a date fetched again
// replaces its rate and fetch time instead of failing as a duplicate.
constexpr std::string_view kUpsert =
    "INSERT INTO fx_rates (currency, date, usd_per_unit, fetched_at) VALUES (?, ?, ?, ?) "
    "ON CONFLICT(currency, date) DO UPDATE SET usd_per_unit = excluded.usd_per_unit, "
    "fetched_at = excluded.fetched_at";

core::Date add_days(core::Date d, int n) {
  return core::Date(std::chrono::sys_days(d) + std::chrono::days(n));
}

// The newest stored date of the currency; none without a row, and (after a warning) when
// the read fails or the text is not a date.
std::optional<core::Date> latest_fx_date(const data::SqliteRepository& repo, core::Currency c) {
  const std::string code(core::code(c));
  auto read = [&]() -> Result<std::optional<core::Date>, SyncStepError> {
    auto conn = repo.connection();
    if (!conn) return Err(SyncStepError{SyncStepErrorKind::Storage, conn.error().fmt()});
    // An aggregate without matching rows still yields one row holding NULL, hence the null test
    // below. MAX compares the dates as text, which matches calendar order as long as they are
    // stored year first.
    auto row = (*conn)->query_row("SELECT MAX(date) FROM fx_rates WHERE currency = ?", {code});
    if (!row) return Err(SyncStepError{SyncStepErrorKind::Storage, data::stored::Error(row.error()).fmt()});
    if (!*row || (*row)->size() == 0) return std::optional<core::Date>();
    const data::sql::Value& v = (*row)->at(0);
    if (v.is_null()) return std::optional<core::Date>();
    const std::string text = v.text() ? *v.text() : std::string();
    auto date = core::parse_date(text);
    if (!date)
      return Err(SyncStepError{SyncStepErrorKind::BadStoredValue,
                               "malformed date value " + text + ": " + date.error().message});
    return std::optional<core::Date>(*date);
  };
  auto latest = read();
  // The caller can't tell a failed read from an empty table: either one makes `fx_start_date`
  // choose the full history.
  if (!latest) {
    log::warn(kLogTarget, "latest_fx_date failed: " + latest.error().message, {{"currency", code}});
    return std::nullopt;
  }
  return *latest;
}

using PairOutcome = Result<std::vector<core::FxRateRow>, SyncStepError>;

// The rows of the first pair that gives any, completed with today's live rate; else the
// last failure's text.
PairOutcome fetch_currency(MarketData& market, core::Currency c, int64_t from, int64_t to, core::Date today,
                           core::Instant fetched_at) {
  // This text stands until a pair fails; a later failure overwrites an earlier one, so the caller
  // sees the reason of the last pair tried.
  SyncStepError error{SyncStepErrorKind::NoData, "no yahoo fx pair for " + std::string(core::code(c))};
  for (const FxPair& pair : fx_pairs(c)) {
    auto bars = market.fetch_bars(pair.symbol, "1d", from, to);
    if (!bars) {
      error = {SyncStepErrorKind::Service, bars.error().fmt()};
      continue;
    }
    auto rows = fx_rows_from_bars(c, *bars, pair.inverted, today, fetched_at);
    if (rows.empty()) {
      error = {SyncStepErrorKind::NoData, "yahoo returned no fx bars for " + pair.symbol};
      continue;
    }
    const std::vector<std::string> symbols{pair.symbol};
    const QuoteBatch live = market.fetch_quotes(symbols, false);
    if (!live.quotes.empty()) {
      const core::Quote& q = live.quotes.front();
      const auto rate = data::yahoo::fx_rate_from_close(q.last, pair.inverted);
      // The live quote counts if it is dated today or later and its price converts to a rate. An
      // older quote, such as one from before a weekend, must not be stored as today's rate.
      if (data::yahoo::fx_bar_date(q.ts) >= today && rate) {
        // Today's daily bar, if there is one, takes the live rate in place; otherwise a row for
        // today is added. A missing live quote leaves the bar rows as they are.
        auto same_day =
            std::find_if(rows.begin(), rows.end(), [&](const auto& r) { return r.date == today; });
        if (same_day != rows.end())
          same_day->usd_per_unit = *rate;
        else
          rows.push_back({c, today, *rate, fetched_at});
      }
    }
    return rows;
  }
  return Err(std::move(error));
}

struct Fetched {
  std::vector<core::FxRateRow> rows;                               // in completion order
  std::vector<std::pair<core::Currency, SyncStepError>> failures;  // in completion order
};

// Two currencies at a time, each result taken as it finishes.
Fetched fetch_all(MarketData& market, std::span<const core::Currency> set, int64_t from, int64_t to,
                  core::Date today, core::Instant fetched_at) {
  // `work` captures these locals by reference, so the helpers must be joined before the function
  // returns.
  Fetched out;
  std::mutex mu;
  std::atomic<size_t> next{0};
  auto work = [&] {
    // The atomic counter gives each index to one thread, so no currency is fetched twice, and a
    // thread that finishes early takes the next one.
    for (size_t i = next++; i < set.size(); i = next++) {
      PairOutcome got = fetch_currency(market, set[i], from, to, today, fetched_at);
      // The lock is taken after the fetch, so the slow requests overlap and only the appends wait
      // for each other.
      std::lock_guard lock(mu);
      if (got)
        out.rows.insert(out.rows.end(), got->begin(), got->end());
      else
        out.failures.emplace_back(set[i], std::move(got).error());
    }
  };
  std::vector<std::thread> helpers;
  // Counting starts at 1 because the calling thread also works: two in flight means one helper. A
  // single currency or an empty set starts none.
  for (size_t k = 1; k < std::min(kFxPairsInFlight, set.size()); ++k) helpers.emplace_back(work);
  work();
  for (auto& t : helpers) t.join();
  return out;
}

data::repo::RepoResult<Unit> store_rows(data::SqliteRepository& repo, std::span<const core::FxRateRow> rows) {
  // All rows go into one transaction, and the first failing statement ends the loop and returns
  // its error.
  return repo.with_transaction([&](data::sql::Connection& conn) -> data::repo::RepoResult<Unit> {
    for (const core::FxRateRow& r : rows) {
      auto done =
          conn.execute(kUpsert, {std::string(core::code(r.currency)), core::format_date(r.date),
                                 r.usd_per_unit.to_string(), core::format_rfc3339_offset(r.fetched_at)});
      if (!done) return Err(data::stored::Error(done.error()));
    }
    return Unit{};
  });
}

// Names the first three currencies in completion order; the messages give the full count
// separately, so a longer list is cut without a mark.
std::string code_list(std::span<const std::pair<core::Currency, SyncStepError>> failures) {
  std::string text;
  for (size_t i = 0; i < failures.size() && i < 3; ++i) {
    if (i) text += ", ";
    text += core::code(failures[i].first);
  }
  return text;
}
}  // namespace

std::vector<core::Currency> fx_currency_set(LoopState& loop, const Cycle& cycle) {
  std::vector<core::Currency> used(cycle.currencies.begin(), cycle.currencies.end());
  // A failed read only loses the accounts' currencies for this cycle.
  if (auto accounts = data::repo::list_accounts(*loop.repo)) {
    for (const core::Account& a : *accounts) used.push_back(a.cash_currency);
  }
  core::Currency base;
  {
    // The window can write the base currency while the loop runs, so it is copied under the lock
    // and used after release.
    std::lock_guard lock(loop.base_currency->mu);
    base = loop.base_currency->value;
  }
  return core::fx::required_currencies(used, base);
}

// A grown set is due at once, whatever the throttle says. An empty set is not due even when
// forced. Within the throttle, a set of equal or smaller size is due if it holds a newcomer: {EUR,
// GBP} to {EUR, JPY} refreshes, while {EUR, GBP} to {EUR} waits.
bool fx_refresh_due(std::span<const core::Currency> set, std::span<const core::Currency> previous,
                    std::optional<data::Clock::TimePoint> last, data::Clock::TimePoint now, bool forced) {
  if (set.size() > previous.size()) return true;
  if (set.empty()) return false;
  if (!last || now - *last >= kFxThrottle || forced) return true;
  return std::any_of(set.begin(), set.end(), [&](core::Currency c) {
    return std::find(previous.begin(), previous.end(), c) == previous.end();
  });
}

// For EUR this gives "EURUSD=X", whose price is already dollars per euro, then "USDEUR=X", whose
// price must be inverted. The order matters, because `fetch_currency` stops at the first pair that
// yields rows.
std::array<FxPair, 2> fx_pairs(core::Currency currency) {
  const std::string code(core::code(currency));
  return {FxPair{code + "USD=X", false}, FxPair{"USD" + code + "=X", true}};
}

std::vector<core::FxRateRow> fx_rows_from_bars(core::Currency currency, std::span<const core::PriceBar> bars,
                                               bool inverted, core::Date today, core::Instant fetched_at) {
  std::vector<core::FxRateRow> rows;
  for (const core::PriceBar& b : bars) {
    // A close that gives no usable rate drops that bar alone; the rest of the series is kept.
    auto rate = data::yahoo::fx_rate_from_close(b.close, inverted);
    if (!rate) continue;
    // The date is capped at today, so a bar dated tomorrow is filed under today and no future date
    // enters the table, where it would become the currency's newest date.
    rows.push_back({currency, std::min(data::yahoo::fx_bar_date(b.ts), today), *rate, fetched_at});
  }
  return rows;
}

// One window serves the whole set, so the currency furthest behind decides it: newest dates of 3
// May and 10 May start from 3 May, less the overlap. A single currency without a date, or an empty
// set, takes the full history.
core::Date fx_start_date(std::span<const std::optional<core::Date>> latest, core::Date today) {
  std::optional<core::Date> earliest;
  for (const auto& l : latest) {
    if (!l) return add_days(today, -kFxHistoryDays);
    if (!earliest || *l < *earliest) earliest = l;
  }
  if (!earliest) return add_days(today, -kFxHistoryDays);
  return add_days(*earliest, -kFxOverlapDays);
}

void refresh_fx(LoopState& loop, Cycle& cycle) {
  const std::vector<core::Currency> set = fx_currency_set(loop, cycle);
  if (!fx_refresh_due(set, loop.fx_last_set, loop.fx_last_refresh, loop.clock->now(), cycle.fx_forced))
    return;

  // No path returns between here and the matching `false` at the end, failures included; an early
  // return added in between would leave the window showing a refresh in progress.
  loop.cells.fx_refreshing.send(true);
  std::vector<std::optional<core::Date>> latest;
  // Read before anything is stored, so these dates describe the state before this refresh. The
  // order follows `set`, which the failure handling below relies on to find a currency's date by
  // index.
  for (core::Currency c : set) latest.push_back(latest_fx_date(*loop.repo, c));

  const core::Instant now = std::chrono::time_point_cast<std::chrono::nanoseconds>(loop.clock->wall());
  const core::Date today = core::utc_date(now);
  const core::Date start = fx_start_date(latest, today);
  // The request is a day wider at both ends than the dates wanted: it starts a day before `start`
  // and ends 86400 seconds after now.
  const int64_t from = unix_seconds(core::Instant(std::chrono::sys_days(add_days(start, -1))));
  const int64_t to = unix_seconds(now) + 86400;

  const Fetched fetched = fetch_all(*loop.market, set, from, to, today, now);
  if (!fetched.rows.empty()) {
    if (auto stored = store_rows(*loop.repo, fetched.rows)) {
      // No bar changed, but the series valued with the rates are built again.
      loop.repo->bump_price_generation(std::span<const core::SecurityId>());
    } else {
      const std::string err = stored.error().fmt();
      log::warn(kLogTarget, "failed to store fx rates: " + err);
      push_sync(loop, true, "Could not save exchange rates: " + err);
    }
  }
  // A currency with a stored rate is still valued, by its latest one: that is news, not a
  // failure. Only a currency with no rate at all is one.
  std::vector<std::pair<core::Currency, SyncStepError>> stale, missing;
  std::optional<core::Date> oldest;
  for (auto& failure : fetched.failures) {
    // The failed currencies come from `set`, so the search finds a match and the index into
    // `latest` is valid.
    const auto at = std::find(set.begin(), set.end(), failure.first) - set.begin();
    const std::optional<core::Date> stored = latest[static_cast<size_t>(at)];
    // Tracks the oldest rate still being relied on. With stored dates of 2 May and 6 May, the
    // message names 2 May for both currencies.
    if (stored && (!oldest || *stored < *oldest)) oldest = stored;
    (stored ? stale : missing).push_back(failure);
  }
  if (!stale.empty())
    push_sync(loop, false,
              "Using stored exchange rates from " + core::calendar_date_text(*oldest) + " for " +
                  std::to_string(stale.size()) + " currency(ies): " + code_list(stale));
  if (!missing.empty())
    push_sync(
        loop, true,
        "No exchange rate for " + std::to_string(missing.size()) + " currency(ies): " + code_list(missing));
  if (!fetched.rows.empty())
    push_sync(loop, false,
              "Refreshed " + std::to_string(fetched.rows.size()) + " exchange rate(s) for " +
                  std::to_string(set.size()) + " currency(ies)");

  // Recorded even when fetches or the store failed, so a failing service is asked again after the
  // throttle and not on the next cycle, unless the refresh is forced or a new currency appears.
  loop.fx_last_refresh = loop.clock->now();
  loop.fx_last_set = set;
  loop.cells.fx_refreshing.send(false);
}

}  // namespace vek::app::background
