/*
 * Turns a ticker into a stored security by walking the full securities list, then reads bars, live
 * quote or splits by that security's id; fundamental periods are asked for by the symbol itself.
 * The readers hold no state between calls, and a failed or unmatched read comes back empty, so a
 * caller cannot tell the two apart. Rebinding touches no database: it splices bars read earlier
 * onto the history on show. Filling in multiples combines the same ticker match, a one-bar price
 * read and the periods list, and leaves an overview alone as soon as one of its inputs is missing.
 */
#include "app/logic/services/jobs/security_reads.h"

#include <algorithm>

#include "core/fundamentals/fundamentals.h"
#include "core/unicode.h"
#include "data/repo/fundamentals.h"
#include "data/repo/prices.h"
#include "data/repo/quotes.h"
#include "data/repo/securities.h"
#include "log/log.h"

namespace vek::app::services {

namespace {

// The first of the securities whose ticker matches, ASCII case ignored; a series the store
// keeps under a row of its own (the benchmark's) only when no security has the ticker.
std::optional<core::SecurityId> security_among(std::span<const core::Security> securities,
                                               std::string_view symbol) {
  const std::string wanted = core::unicode::ascii_lower(symbol);
  std::optional<core::SecurityId> kept;
  for (const core::Security& s : securities) {
    if (!s.ticker || core::unicode::ascii_lower(*s.ticker) != wanted) continue;
    // An ordinary security ends the walk at once, even when a store series with the same ticker
    // came earlier in the list. Such a series is only remembered, the first one winning, and is
    // returned after the whole list gave nothing better.
    if (!data::repo::is_store_series_id(s.id.str())) return s.id;
    if (!kept) kept = s.id;
  }
  return kept;
}

std::optional<core::SecurityId> security_of(const data::SqliteRepository& repo, std::string_view symbol) {
  auto securities = data::repo::list_securities(repo);
  if (!securities) return std::nullopt;
  return security_among(*securities, symbol);
}

}  // namespace

std::vector<core::FundamentalPeriod> read_fundamental_periods(const data::SqliteRepository& repo,
                                                              std::string_view symbol) {
  std::vector<core::FundamentalPeriod> out;
  // Annual rows must be gathered first: the stable sort below keeps this order for equal period
  // ends, so swapping the two pairs would put quarterly rows ahead.
  for (auto [freq, label] :
       {std::pair{core::PeriodFreq::Annual, "annual"}, std::pair{core::PeriodFreq::Quarterly, "quarterly"}}) {
    auto rows = data::repo::list_fundamental_periods(repo, symbol, freq);
    if (!rows) {
      log::debug("vek",
                 std::string("fundamentals periods read failed (") + label + "): " + rows.error().fmt());
      continue;
    }
    out.insert(out.end(), std::make_move_iterator(rows->begin()), std::make_move_iterator(rows->end()));
  }
  std::stable_sort(out.begin(), out.end(),
                   [](const auto& a, const auto& b) { return a.period_end < b.period_end; });
  return out;
}

std::vector<core::PriceBar> read_price_history(const data::SqliteRepository& repo, std::string_view symbol) {
  const std::optional<core::SecurityId> id = security_of(repo, symbol);
  if (!id) return {};
  const core::SecurityId ids[] = {*id};
  auto rows = data::repo::load_price_series(repo, ids, kPriceHistoryLimit);
  if (!rows) return {};
  auto it = rows->find(*id);
  // A security can be known and still have no bars; that gives the same empty list as an unknown
  // ticker.
  if (it == rows->end()) return {};
  return core::split_adjust::series_bars(*id, it->second);
}

std::optional<core::Quote> read_live_quote(const data::SqliteRepository& repo, std::string_view symbol) {
  const std::optional<core::SecurityId> id = security_of(repo, symbol);
  if (!id) return std::nullopt;
  auto quotes = data::repo::list_live_quotes(repo);
  if (!quotes) return std::nullopt;
  // The quotes belong to this call, so the match is moved out instead of copied.
  for (core::Quote& q : *quotes)
    if (q.security_id == *id) return std::move(q);
  return std::nullopt;
}

StoredPrices read_stored_prices(const data::SqliteRepository& repo, std::string_view symbol) {
  // Upper-cased because the rebinding compares symbols exactly, case included.
  return {core::unicode::ascii_upper(symbol), read_live_quote(repo, symbol),
          read_price_history(repo, symbol)};
}

std::optional<state::SecurityResearch> rebind_stored_prices(const state::SecurityResearch& shown,
                                                            const StoredPrices& now) {
  if (shown.symbol != now.symbol) return std::nullopt;
  // The stored bars from the day of the page's last bar on take that day's place.
  auto from = now.bars.begin();
  size_t kept = 0;  // of the page's bars, those before them
  if (!shown.prices.empty()) {
    const core::Instant last = shown.prices.back().ts;
    // The binary search relies on the stored bars being oldest first. With no bars on the page it
    // is skipped, and all stored bars are taken.
    from = std::lower_bound(now.bars.begin(), now.bars.end(), last,
                            [](const core::PriceBar& b, core::Instant t) { return b.ts < t; });
    // The page's last bar is dropped only when a stored bar has exactly its time. Page bars for
    // days 1 to 5 and stored bars for days 3 to 6 give `from` at day 5 and `kept` 4, so the result
    // is days 1 to 4, then stored 5 and 6. If the stored bars end at day 4, `from` is the end and
    // all five stay.
    kept = shown.prices.size() - (from != now.bars.end() && from->ts == last ? 1 : 0);
  }
  // Checked before the copy: it runs on the window's thread at each move of the file.
  const auto stays = shown.prices.begin() + static_cast<std::ptrdiff_t>(kept);
  // Both ranges have an end, so a differing length counts as a change too: a newly added day is
  // noticed even if the bar before it is the same.
  if (shown.quote == now.quote && std::equal(from, now.bars.end(), stays, shown.prices.end()))
    return std::nullopt;
  state::SecurityResearch out = shown;
  out.quote = now.quote;
  out.prices.erase(out.prices.begin() + static_cast<std::ptrdiff_t>(kept), out.prices.end());
  out.prices.insert(out.prices.end(), from, now.bars.end());
  return out;
}

core::split_adjust::Splits read_splits(const data::SqliteRepository& repo, std::string_view symbol) {
  const std::optional<core::SecurityId> id = security_of(repo, symbol);
  if (!id) return {};
  auto days = data::repo::list_split_days(repo);
  if (!days) return {};
  auto it = days->find(*id);
  return it == days->end() ? core::split_adjust::Splits{} : std::move(it->second);
}

void fill_current_multiples(const data::SqliteRepository& repo, std::span<core::CompanyOverview> overviews) {
  // Only an overview that lacks one of the multiples reads anything more.
  std::vector<std::pair<core::CompanyOverview*, core::SecurityId>> lacking;
  // Listed at the first overview that lacks a multiple, then reused for the others; when all are
  // complete no query runs.
  std::optional<std::vector<core::Security>> securities;
  for (core::CompanyOverview& o : overviews) {
    if (o.pe_ratio && o.ev_to_ebitda && o.price_to_sales) continue;
    if (!securities) {
      auto listed = data::repo::list_securities(repo);
      if (!listed) return;
      securities = std::move(*listed);
    }
    // The pointer leads into the caller's span, which is neither resized nor reordered here, so it
    // stays valid until the result is written back through it.
    if (auto id = security_among(*securities, o.symbol)) lacking.emplace_back(&o, std::move(*id));
  }
  if (lacking.empty()) return;
  std::vector<core::SecurityId> ids;
  ids.reserve(lacking.size());
  for (const auto& [o, id] : lacking) ids.push_back(id);
  // The multiples are taken at the newest bar alone, as the agent takes them.
  auto newest = data::repo::load_price_series(repo, ids, 1);
  if (!newest) return;
  for (const auto& [o, id] : lacking) {
    auto series = newest->find(id);
    if (series == newest->end()) continue;
    const std::vector<core::PriceBar> bars = core::split_adjust::series_bars(id, series->second);
    // Periods are read anew for each lacking overview that has a bar; a failed read gives an empty
    // list, not an early exit.
    const std::vector<core::FundamentalPeriod> periods = read_fundamental_periods(repo, o->symbol);
    *o = core::fundamentals::with_current_multiples(std::move(*o), bars, periods);
  }
}

}  // namespace vek::app::services
