/*
 * Compares snapshots by content and answers small read-only questions about them. Equality ties
 * the compared fields into one tuple and takes the sparklines separately, through their handle.
 * Outside money is not part of that equality and has its own comparison.
 */
#include "app/logic/window/state/portfolio_snapshot.h"

#include <algorithm>
#include <tuple>
#include <unordered_set>

#include "core/datetime.h"
#include "core/money_fmt.h"

namespace vek::app::state {

namespace {

// The sparkline handle compares by what it holds: two rebuilds from one cache entry and
// from two equal entries are the same picture.
bool same_sparklines(const std::shared_ptr<const SparklineMap>& a,
                     const std::shared_ptr<const SparklineMap>& b) {
  if (a == b) return true;
  const SparklineMap empty;
  // A null handle equals an empty map.
  return (a ? *a : empty) == (b ? *b : empty);
}

// The tuple holds references into `s`, so it must not outlive it; a new field takes part in
// equality only once listed here.
auto fields(const PortfolioSnapshot& s) {
  return std::tie(s.base_currency, s.benchmark_symbol, s.tags, s.tag_memberships, s.notes, s.agent_note_ids,
                  s.note_provenance, s.sector_profiles, s.holding_snapshots, s.account_records,
                  s.security_records, s.positions, s.accounts, s.totals, s.texts, s.realized,
                  s.currencies_in_use, s.fx_coverage, s.allocation, s.series, s.series_accounts,
                  s.benchmark_series, s.series_fingerprint, s.history_start, s.split_days, s.transaction_rows,
                  s.quote_rows, s.quotes_as_of);
}

}  // namespace

PortfolioSnapshot::PortfolioSnapshot() = default;
PortfolioSnapshot::PortfolioSnapshot(const PortfolioSnapshot&) = default;
// Moving leaves the source's shared handles null, a state the sparkline comparison and
// outside_money_of read as empty.
PortfolioSnapshot::PortfolioSnapshot(PortfolioSnapshot&&) noexcept = default;
PortfolioSnapshot& PortfolioSnapshot::operator=(PortfolioSnapshot&&) noexcept = default;
PortfolioSnapshot::~PortfolioSnapshot() = default;

bool operator==(const PortfolioSnapshot& a, const PortfolioSnapshot& b) {
  return fields(a) == fields(b) && same_sparklines(a.sparklines, b.sparklines);
}

const core::ledger_cash::OutsideMoney& outside_money_of(const PortfolioSnapshot& snapshot) {
  // Static, so the returned reference stays valid after the call; otherwise it points into the map
  // the snapshot's handle keeps alive.
  static const core::ledger_cash::OutsideMoney kNone;
  return snapshot.outside_money ? *snapshot.outside_money : kNone;
}

bool same_outside_money(const PortfolioSnapshot& a, const PortfolioSnapshot& b) {
  // One shared handle settles it without walking the maps.
  return a.outside_money == b.outside_money || outside_money_of(a) == outside_money_of(b);
}

bool has_history(const PortfolioSnapshot& snapshot) {
  // An entry without points does not count: a "total" key with an empty series alone gives false.
  return std::any_of(snapshot.series.begin(), snapshot.series.end(),
                     [](const auto& entry) { return !entry.second.empty(); });
}

std::optional<std::string> quotes_as_of_text(const PortfolioSnapshot& snapshot) {
  if (!snapshot.quotes_as_of) return std::nullopt;
  return core::format_rfc3339_z(*snapshot.quotes_as_of);
}

size_t held_security_count(std::span<const PositionRow> positions) {
  std::unordered_set<std::string_view> symbols;
  // The views borrow the rows' text, which outlives this local set. Symbols A, A, B and two empty
  // ones count 3.
  for (const PositionRow& p : positions) symbols.insert(p.symbol);
  return symbols.size();
}

std::string empty_total_text(core::Currency base) { return core::money_fmt::format_money({}, base); }

// The percentage is fixed text, so it keeps two decimals even where the currency has none: "¥0
// (0.00%)".
std::string empty_change_text(core::Currency base) { return empty_total_text(base) + " (0.00%)"; }

}  // namespace vek::app::state
