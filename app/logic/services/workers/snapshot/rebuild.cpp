#include "app/logic/services/workers/snapshot/rebuild.h"

#include <malloc.h>

#include <algorithm>
#include <ctime>
#include <future>
#include <unordered_map>

#include "app/logic/services/workers/perf.h"
#include "app/logic/services/workers/snapshot/allocation.h"
#include "app/logic/services/workers/snapshot/gains.h"
#include "app/logic/services/workers/snapshot/inputs.h"
#include "app/logic/services/workers/snapshot/rows.h"
#include "app/logic/services/workers/snapshot/valuation.h"
#include "app/logic/window/display/transaction_row.h"
#include "app/logic/window/state/notes_reads.h"
#include "app/logic/window/state/snapshot_digest.h"
#include "core/config/sections.h"
#include "core/cost_basis.h"
#include "core/split_adjust.h"
#include "core/split_day.h"
#include "data/classifications/rules.h"
#include "data/clock.h"
#include "data/config/config_store.h"
#include "data/dirs.h"
#include "data/history/cash_history.h"
#include "data/history/dated_position_series.h"
#include "data/regions/dataset.h"
#include "data/repo/transactions.h"

namespace vek::app::services::snapshot {

namespace {

core::LotMethod configured_lot_method(const data::Env& env) {
  auto dir = data::paths::config_dir(env);
  if (!dir) return core::LotMethod::Fifo;
  auto layers = data::config::read_layers(*dir);
  const core::config::HoldingsConfig holdings =
      layers ? core::config::get_holdings(*layers).value_or({}) : core::config::HoldingsConfig{};
  return lot_method_from_setting(holdings.drawer.default_lot_method);
}

// The sparklines with the closes of a security the ledger splits read across its splits, as
// the security page's chart reads them.
state::SparklineMap across_splits(state::SparklineMap lines, const core::valuation::SeriesMap& bars,
                                  const core::split_day::SplitDays& splits) {
  for (const auto& [id, days] : splits) {
    const auto line = lines.find(id.str());
    const auto series = bars.find(id);
    if (line == lines.end() || series == bars.end() || series->second.size() < line->second.size()) continue;
    const size_t n = line->second.size();
    const core::split_adjust::Prices prices = core::split_adjust::adjust(
        core::split_adjust::series_bars(id, series->second, series->second.size() - n), days);
    if (!prices.adjusted) continue;
    for (size_t i = 0; i < n; ++i) line->second[i].value = prices.close[i].to_double();
  }
  return lines;
}

}  // namespace

BuildEnvironment BuildEnvironment::current() { return {data::local_today(), data::Env::process()}; }

Result<state::PortfolioSnapshot, data::history::SnapshotBuildError> build_portfolio_snapshot(
    const data::SqliteRepository& repo, data::history::SparklineCache& cache,
    std::string_view benchmark_symbol, core::Currency base, const BuildEnvironment& env) {
  // Counted first: a write stored after this count may or may not be in the rows below.
  std::optional<uint64_t> tag_writes_stored;
  if (env.tag_writes) tag_writes_stored = env.tag_writes->stored();
  const uint64_t notes_read_at = state::stamp_notes_read();
  // MAX reaches back to the first transaction or dated position: every series is read that far.
  const auto first_day = data::repo::earliest_history_date(repo);
  const uint32_t bar_limit =
      data::history::history_bar_limit(first_day ? *first_day : std::nullopt, env.today);
  SnapshotInputs in =
      load_snapshot_inputs(repo, benchmark_symbol, bar_limit, [&](std::span<const core::Security> listed) {
        return data::history::load_bars(repo, cache, listed, bar_limit);
      });
  // Without any of these every figure would be wrong (a total of cash alone, every holding
  // unpriced or unconverted) and still look right: the build fails instead, and the window
  // keeps what it shows.
  VEK_TRY(const auto stored_accounts, required(std::move(in.accounts), "accounts"));
  VEK_TRY(const auto holdings, required(std::move(in.holdings), "holdings"));
  VEK_TRY(const auto securities, required(std::move(in.securities), "securities"));
  VEK_TRY(const auto quotes, required(std::move(in.quotes), "quotes"));
  VEK_TRY(auto read_ledger, required(std::move(in.transactions), "transactions"));
  const std::shared_ptr<const data::repo::Ledger> ledger =
      read_ledger ? std::move(read_ledger) : std::make_shared<const data::repo::Ledger>();
  const data::repo::Ledger& transactions = *ledger;
  const std::shared_ptr<const data::repo::LedgerOrigin> ledger_origin = repo.read_cache().origin_of(ledger);
  VEK_TRY(const auto fx_rows, required(std::move(in.fx_rates), "exchange rates"));
  const core::FxRates fx = core::FxRates::from_rows(fx_rows);

  std::vector<core::LotDisposal> disposals;
  for (const auto& a : stored_accounts) {
    VEK_TRY(auto d, required(data::repo::list_lot_disposals_for_account(repo, a.id), "lot disposals"));
    disposals.insert(disposals.end(), d.begin(), d.end());
  }

  SecuritiesById securities_by_id;
  core::valuation::SecurityMap security_map;
  for (const auto& s : securities) {
    securities_by_id[s.id.str()] = &s;
    security_map.insert_or_assign(s.id, s);
  }
  // What every figure below reads: an account's cash from its rows where no balance states it.
  core::ledger_cash::LedgerCash cash =
      core::ledger_cash::ledger_cash(stored_accounts, holdings, transactions, security_map);
  const std::vector<core::Account> accounts = std::move(cash.accounts);
  QuotesById quotes_by_id;
  for (const auto& q : quotes) quotes_by_id[q.security_id.str()] = &q;
  AccountsById accounts_by_id;
  for (const auto& a : accounts) accounts_by_id[a.id.str()] = &a;

  // The return series are the longest part: the valuation and gains are worked out beside
  // them, from the same inputs.
  const data::history::BarsHandle bars = in.bars;
  core::ledger_cash::value_arrivals(cash.outside.arrivals, security_map, *bars, fx, base);
  VEK_TRY(auto holding_snapshots, required(std::move(in.holding_snapshots), "dated positions"));
  cash.outside.appeared = data::history::appearances(accounts, holding_snapshots, *bars, fx, base);
  auto series_done = std::async(std::launch::async, [&] {
    return data::history::return_series({accounts, holdings, transactions, security_map, *bars, fx, base,
                                         holding_snapshots, env.today, ledger, bars, &cash.outside,
                                         ledger_origin.get()});
  });
  // Once per snapshot: each position's lots at their trade dates' rates, what its cost was paid at.
  const core::cost_basis::PositionCosts lots = core::cost_basis::position_costs(transactions, fx, base);
  Valuation valued =
      value_portfolio(accounts_by_id, holdings, securities_by_id, quotes_by_id, fx, base, lots);
  const core::LotMethod method = configured_lot_method(env.env);
  const RealizedGain realized = realized_gain(ledger, method, disposals, fx, base, ledger_origin.get());
  AnnualIncome income = annual_income(transactions, fx, base, env.today);
  VEK_TRY(auto returns, series_done.get());
  // After the series: their working memory and the rows' would otherwise peak together.
  auto rows = transaction_rows(ledger, accounts, securities, accounts_by_id, securities_by_id, fx, base,
                               *bars, ledger_origin.get());

  state::PortfolioSnapshot s;
  s.base_currency = base;
  s.benchmark_symbol = std::string(benchmark_symbol);
  s.allocation = allocation_inputs(holdings, accounts_by_id, securities_by_id, quotes_by_id, fx, base,
                                   data::classifications::load(env.env), data::regions::dataset());
  s.series = std::move(returns.series);
  s.series_accounts = std::move(returns.pairs);
  s.outside_money = std::make_shared<const core::ledger_cash::OutsideMoney>(std::move(cash.outside));
  s.benchmark_series = data::history::benchmark_series(or_empty(std::move(in.benchmark_bars)));
  s.series_fingerprint = data::history::series_fingerprint(s.series, s.series_accounts, s.benchmark_series);
  s.history_start = first_day ? *first_day : std::nullopt;
  s.split_days = core::split_day::split_days(transactions);
  s.sparklines = std::make_shared<const state::SparklineMap>(
      across_splits(data::history::sparklines(*bars), *bars, s.split_days));
  s.transaction_rows = std::move(rows);
  s.quote_rows = quote_rows(securities, quotes_by_id);
  s.quotes_as_of = newest_quote_time(quotes);

  valued.currencies_in_use.insert(base);
  s.currencies_in_use.assign(valued.currencies_in_use.begin(), valued.currencies_in_use.end());
  s.fx_coverage = fx.coverage(s.currencies_in_use, base);

  // While no rate values the portfolio its unrealized gain is unknown, not zero.
  const std::optional<core::Decimal> unrealized =
      valued.texts.totals_wait ? std::nullopt : std::optional(valued.totals.unrealized_gain);
  s.realized = realized_and_income(realized, unrealized, std::move(income), base);
  s.positions = std::move(valued.positions);
  s.accounts = std::move(valued.accounts);
  s.totals = valued.totals;
  s.texts = std::move(valued.texts);

  s.tags = or_empty(std::move(in.tags));
  s.tag_memberships = or_empty(std::move(in.tag_memberships));
  s.tag_writes_stored = tag_writes_stored;
  s.notes = or_empty(std::move(in.notes));
  s.notes_read_at = notes_read_at;
  s.note_provenance = or_empty(std::move(in.note_provenance));
  for (const auto& [id, origin] : s.note_provenance) s.agent_note_ids.insert(id);
  s.sector_profiles = or_empty(std::move(in.sector_profiles));
  s.holding_snapshots = std::move(holding_snapshots);
  s.account_records = stored_accounts;
  s.security_records = securities;
  s.digests = state::snapshot_digests(s);
  return s;
}

Result<state::PortfolioSnapshot, data::history::SnapshotBuildError> rebuild_portfolio_snapshot(
    const data::SqliteRepository& repo, data::history::SparklineCache& cache,
    std::string_view benchmark_symbol, core::Currency base, const BuildEnvironment& env) {
  const auto start = std::chrono::steady_clock::now();
  auto snapshot = build_portfolio_snapshot(repo, cache, benchmark_symbol, base, env);
  record_perf(PerfPhase::PortfolioSnapshotRebuild, elapsed_ms(start, std::chrono::steady_clock::now()));
  // A rebuild reads and decodes far more than it keeps: the pages the idle connections
  // cached on the way, and the whole free pages among the allocator's small blocks that it
  // would otherwise hold on to between live ones, go back.
  repo.pool().release_idle_memory();
  ::malloc_trim(0);
  return snapshot;
}

}  // namespace vek::app::services::snapshot
