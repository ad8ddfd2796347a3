#include "agent/tools/reconstruction.h"

#include <algorithm>
#include <exception>
#include <map>
#include <set>
#include <string_view>
#include <thread>
#include <utility>

#include "agent/readonly/market.h"
#include "agent/readonly/reference.h"
#include "agent/tools/kept_codec.h"
#include "agent/tools/transactions.h"
#include "core/ledger_cash.h"
#include "core/valuation.h"
#include "data/history/dated_position_series.h"
#include "data/history/return_series.h"
#include "data/history/value_series.h"
#include "data/repo/holding_snapshots.h"
#include "data/repo/kept_answers.h"
#include "data/repo/prices.h"
#include "data/repo/read_cache.h"
#include "data/repo/transactions.h"
#include "data/sha256.h"
#include "log/log.h"

namespace vek::agent::tools {

namespace {
namespace reconstruction_detail {

template <class T>
bool in_scope(const PerformanceScope& scope, const T& row) {
  switch (scope.kind) {
    case PerformanceScope::Kind::Portfolio: return true;
    case PerformanceScope::Kind::Account: return row.account_id.str() == scope.id;
    case PerformanceScope::Kind::Security: return row.security_id.str() == scope.id;
  }
  return false;
}

template <class T>
std::vector<T> scoped(const PerformanceScope& scope, std::vector<T> rows) {
  std::erase_if(rows, [&](const T& row) { return !in_scope(scope, row); });
  return rows;
}

// The scope's transactions: the shared ledger itself for the portfolio, else a copy of
// the scope's rows.
std::shared_ptr<const vek::data::repo::Ledger> scoped(const PerformanceScope& scope,
                                                      std::shared_ptr<const vek::data::repo::Ledger> ledger) {
  if (scope.kind == PerformanceScope::Kind::Portfolio) return ledger;
  auto kept = std::make_shared<vek::data::repo::Ledger>();
  for (const auto& t : *ledger)
    if (in_scope(scope, t)) kept->push_back(t);
  return kept;
}

// What the portfolio's history is rebuilt from, read in this order. The ledger and the
// bars are the read cache's own lists, the same object for as long as they are unchanged.
struct Inputs {
  std::vector<vek::core::Holding> holdings;
  std::shared_ptr<const vek::data::repo::Ledger> ledger;
  std::vector<vek::core::Security> securities;
  std::shared_ptr<const vek::core::valuation::SeriesMap> bars;
};

// The history under the stamp it was built at.
struct KeptHistory {
  std::string stamp;
  std::shared_ptr<const PerformanceHistory> history;
  // A portfolio's part: its total's walk and what it walked, which the whole history built
  // next over the same lists takes in place of walking the total again. Not held alive by it:
  // a part remembered past a change keeps no old ledger or bars in memory.
  vek::data::history::TotalWalkHandle total_walk = nullptr;
  std::weak_ptr<const vek::data::repo::Ledger> ledger{};
  std::weak_ptr<const vek::core::valuation::SeriesMap> bars{};
};

// Walked cash by account id, under the stamp it was walked at.
struct KeptCash {
  std::string stamp;
  std::map<std::string, vek::core::Decimal> cash;
};

// The last walk of the accounts' cash and what it walked: the value history needs the money
// from elsewhere it found, and walks the same rows again only when they differ.
struct WalkedCash {
  std::weak_ptr<const vek::data::repo::Ledger> ledger;
  std::vector<vek::core::Account> accounts;  // as stored
  std::vector<vek::core::Holding> holdings;
  std::vector<vek::core::Security> securities;
  vek::core::ledger_cash::LedgerCash cash;
};
constexpr std::string_view kWalkedCashKey = "agent_accounts_with_cash:walk";

struct KeptLots {
  std::optional<std::string> stamp;  // the file's change stamp read before the ledger
  std::weak_ptr<const vek::data::repo::Ledger> ledger;
  vek::core::FxRates rates;
  std::shared_ptr<const vek::core::cost_basis::LedgerBasis> lots;
  // What they were summed from; none for lots taken from the file, which read no ledger.
  std::shared_ptr<const vek::core::cost_basis::PositionChanges> changes;
};

// The basis history of one set of accounts, summed from the kept changes at their stamp.
struct KeptScopeLots {
  std::optional<std::string> stamp;
  std::shared_ptr<const vek::core::cost_basis::History> lots;
};

// Once a computation, as the whole ledger's walk says it.
void log_left_out(size_t count, std::optional<uint32_t> first, const vek::data::repo::Ledger* ledger) {
  if (count == 0) return;
  constexpr std::string_view kText = "transactions left out of the cost basis: beyond the decimal range";
  if (first && ledger && *first < ledger->size())
    vek::log::warn("vek_core::cost_basis", kText,
                   {{"count", std::to_string(count)}, {"first", (*ledger)[*first].id.str()}});
  else
    vek::log::warn("vek_core::cost_basis", kText, {{"count", std::to_string(count)}});
}

// The whole ledger's basis and the changes it is summed from, for the ledger and rates
// given: the kept ones while those are what they came from, else worked out again.
KeptLots walked_basis(const std::shared_ptr<const KeptLots>& was, const std::optional<std::string>& stamp,
                      const std::shared_ptr<const vek::data::repo::Ledger>& ledger,
                      const vek::core::FxRates& rates, vek::core::Currency base) {
  if (was && was->changes && was->ledger.lock() == ledger && was->rates == rates)
    return KeptLots{stamp, ledger, rates, was->lots, was->changes};
  auto changes = std::make_shared<const vek::core::cost_basis::PositionChanges>(
      vek::core::cost_basis::position_changes(*ledger, rates, base));
  auto summed = vek::core::cost_basis::sum_positions(*changes);
  log_left_out(
      changes->left_out + summed.left_out,
      std::min(changes->first_left_out.value_or(UINT32_MAX), summed.first_left_out.value_or(UINT32_MAX)),
      ledger.get());
  return KeptLots{stamp, ledger, rates,
                  std::make_shared<const vek::core::cost_basis::LedgerBasis>(std::move(summed.basis)),
                  changes};
}

AgentResult<std::shared_ptr<const vek::core::valuation::SeriesMap>> bars_of(
    const readonly::ReadOnlyPool& pool, std::span<const vek::core::Security> securities, uint32_t bars,
    const std::function<bool()>& stop = {}) {
  std::vector<vek::core::SecurityId> ids;
  ids.reserve(securities.size());
  for (const auto& s : securities) ids.push_back(s.id);
  // Every stored security's bars, held or not: together they make the date axis. Kept by
  // the repository's read cache for as long as no bar is stored.
  const auto repo = readonly::repository_over(pool);
  return readonly::to_agent(repo.read_cache().price_series(repo, ids, bars, stop));
}

// Every stored security's bars as the history reads them.
AgentResult<std::shared_ptr<const vek::core::valuation::SeriesMap>> history_series(
    const readonly::ReadOnlyPool& pool, uint32_t bars, const std::function<bool()>& stop) {
  VEK_TRY(const auto securities, readonly::list_securities(pool));
  return bars_of(pool, securities, bars, stop);
}

AgentResult<Inputs> read_inputs(const readonly::ReadOnlyPool& pool, uint32_t bars) {
  Inputs in;
  VEK_TRY(in.holdings, readonly::list_holdings(pool));
  VEK_TRY(in.ledger, readonly::whole_ledger(pool));
  VEK_TRY(in.securities, readonly::list_securities(pool));
  VEK_TRY(in.bars, bars_of(pool, in.securities, bars));
  return in;
}

// The window's history from the rows as its snapshot reads them: the accounts with the
// cash their rows leave where no balance states it, the return series over them (the
// portfolio's alone when `portfolio_only`), and the flows' rows of every transaction.
AgentResult<PerformanceHistory> build_history(const Inputs& in, std::span<const vek::core::Account> stored,
                                              std::span<const vek::data::repo::HoldingSnapshot> dated,
                                              const vek::core::FxRates& rates, vek::core::Currency base,
                                              vek::core::Date today, const WalkedCash* walked,
                                              bool portfolio_only,
                                              vek::data::history::TotalWalkHandle* total_walk) {
  namespace perf = vek::core::performance;
  vek::core::valuation::SecurityMap by_id;
  for (const auto& s : in.securities) by_id.insert_or_assign(s.id, s);
  const vek::data::repo::Ledger& ledger = *in.ledger;
  const bool same_walk =
      walked && walked->ledger.lock() == in.ledger &&
      std::equal(stored.begin(), stored.end(), walked->accounts.begin(), walked->accounts.end()) &&
      walked->holdings == in.holdings && walked->securities == in.securities;
  const auto cash =
      same_walk ? walked->cash : vek::core::ledger_cash::ledger_cash(stored, in.holdings, ledger, by_id);
  // Valued over the bars the history reads, as the window's snapshot values them.
  vek::core::ledger_cash::OutsideMoney outside = cash.outside;
  vek::core::ledger_cash::value_arrivals(outside.arrivals, by_id, *in.bars, rates, base);
  outside.appeared = vek::data::history::appearances(stored, dated, *in.bars, rates, base);
  // The flows' rows need no values: worked out beside the series.
  PerformanceHistory out;
  std::exception_ptr flows_failed;
  std::jthread flows([&] {
    try {
      std::vector<perf::FlowSource> rows;
      rows.reserve(ledger.size());
      for (const auto& t : ledger) {
        const auto found = by_id.find(t.security_id);
        rows.push_back(perf::flow_source(t, found == by_id.end() ? nullptr : &found->second, in.bars.get(),
                                         rates, base));
      }
      out.first = perf::first_activity_dates(std::span<const perf::FlowSource>(rows), outside);
      out.flow_rows = perf::flow_rows(std::span<const perf::FlowSource>(rows), outside, base);
    } catch (...) {
      flows_failed = std::current_exception();
    }
  });
  auto series = vek::data::history::return_series({cash.accounts, in.holdings, ledger, by_id, *in.bars, rates,
                                                   base, dated, today, nullptr, nullptr, &outside, nullptr,
                                                   portfolio_only, *total_walk});
  flows.join();
  if (!series) return Err(AgentError::invalid_params(series.error().message));
  if (flows_failed) std::rethrow_exception(flows_failed);
  out.series = std::move(series->series);
  out.accounts = std::move(series->pairs);
  *total_walk = std::move(series->total_walk);
  return out;
}

// Every field of the accounts and of the dated positions, in their order: what the history
// reads of the two tables that keep no change count.
std::string accounts_and_positions_digest(std::span<const vek::core::Account> accounts,
                                          std::span<const vek::data::repo::HoldingSnapshot> dated) {
  std::string text;
  auto field = [&](std::string_view v) {
    text += v;
    text += '\x1f';
  };
  auto optional = [&](const std::optional<std::string>& v) { field(v ? "=" + *v : std::string("-")); };
  for (const auto& a : accounts) {
    field(a.id.str());
    field(a.institution);
    field(a.account_type.key());
    field(a.account_type.label);
    optional(a.nickname);
    field(std::to_string(static_cast<int>(a.linked_via)));
    field(std::to_string(a.created_at.time_since_epoch().count()));
    field(a.cash_balance.to_string());
    field(vek::core::code(a.cash_currency));
    field(a.source);
    optional(a.display_name);
    optional(a.color);
    field(std::to_string(static_cast<int>(a.tracking)));
    optional(a.account_number);
    text += '\x1e';
  }
  text += '\x1d';
  for (const auto& r : dated) {
    field(r.account_id.str());
    field(r.security_id.str());
    field(vek::core::format_date(r.as_of));
    field(r.quantity.to_string());
    field(r.cost_basis.to_string());
    field(vek::core::code(r.currency));
    field(r.value ? r.value->to_string() : std::string("-"));
    field(r.source);
    text += '\x1e';
  }
  return vek::data::sha256_hex(text);
}

// The scope's history as the window walks a total: positions sold out by today count while
// they were held, and shares moved in or out are flows at their value.
AgentResult<Reconstruction> rebuild(const Inputs& in, const vek::core::FxRates& rates,
                                    vek::core::Currency base) {
  vek::core::valuation::SecurityMap by_id;
  for (const auto& s : in.securities) by_id.insert_or_assign(s.id, s);
  auto walk = vek::data::history::value_walk(in.holdings, *in.ledger, by_id, *in.bars, rates, base);
  Reconstruction out;
  out.values = std::move(walk.values);
  out.flows = std::move(walk.flows);
  out.growth.reserve(out.values.size());
  for (size_t i = 0; i < out.values.size() && i < walk.index.size(); ++i)
    out.growth.push_back({out.values[i].at, vek::core::Money{walk.index[i], base}});
  return out;
}

// What a kept answer was built from, as the file counts its changes (none without the
// counts): the history from every table it reads, the lots from the ledger and the rates.
std::optional<std::string> history_stamp(const vek::data::SqliteRepository& repo) {
  const auto c = vek::data::repo::change_counts(repo);
  if (!c) return std::nullopt;
  return std::to_string(c->ledger) + "," + std::to_string(c->prices) + "," + std::to_string(c->holdings) +
         "," + std::to_string(c->securities) + "," + std::to_string(c->fx_rates);
}
std::optional<std::string> lots_stamp(const vek::data::SqliteRepository& repo) {
  const auto c = vek::data::repo::change_counts(repo);
  if (!c) return std::nullopt;
  return std::to_string(c->ledger) + "," + std::to_string(c->fx_rates);
}

// The walk of the accounts' cash reads of the accounts and the holdings only which accounts
// take their cash from their rows and in what currency: that list stands in the stamp
// itself (as its digest), beside the counts of the ledger and of the securities (which
// trades move cash), so that neither table needs a count of its own.
std::optional<std::string> cash_stamp(const std::optional<vek::data::repo::ChangeCounts>& counts,
                                      std::span<const vek::core::Account> accounts,
                                      std::span<const vek::core::AccountId> candidates,
                                      const std::map<std::string, vek::core::Decimal>& in_funds) {
  if (!counts) return std::nullopt;
  // In the order of the ids: the table's own order is no part of the answer. What a fund
  // holds is, as the cash beside it is what the rows leave beyond it.
  std::set<std::string> walked;
  for (const auto& a : accounts)
    if (std::find(candidates.begin(), candidates.end(), a.id) != candidates.end()) {
      const auto fund = in_funds.find(a.id.str());
      walked.insert(a.id.str() + '\x1f' + std::string(vek::core::code(a.cash_currency)) + '\x1f' +
                    (fund == in_funds.end() ? std::string() : fund->second.to_string()));
    }
  std::string list;
  for (const auto& entry : walked) list += entry + '\x1e';
  return std::to_string(counts->ledger) + "," + std::to_string(counts->securities) + "," +
         vek::data::sha256_hex(list);
}

// The accounts with the kept cash of those walked; none unless it names them all.
std::optional<std::vector<vek::core::Account>> with_kept_cash(
    std::vector<vek::core::Account> accounts, std::span<const vek::core::AccountId> candidates,
    const std::map<std::string, vek::core::Decimal>& cash) {
  if (cash.size() != candidates.size()) return std::nullopt;
  for (const auto& id : candidates)
    if (!cash.count(id.str())) return std::nullopt;
  for (auto& a : accounts)
    if (auto it = cash.find(a.id.str()); it != cash.end()) a.cash_balance = it->second;
  return accounts;
}

// What is kept in the file under `key` at `stamp`, decoded; none when nothing decodes.
template <class Decode>
auto stored(const vek::data::SqliteRepository& repo, const std::string& key,
            const std::optional<std::string>& stamp, Decode decode) -> decltype(decode({})) {
  if (!stamp) return std::nullopt;
  auto bytes = vek::data::repo::load_kept_answer(repo, key, *stamp);
  if (!bytes || !*bytes) return std::nullopt;
  return decode(**bytes);
}

std::string history_key(vek::core::Currency base) {
  return "agent_value_history:" + std::string(vek::core::code(base));
}
// The portfolio's part alone, kept by the read cache only.
std::string portfolio_history_key(vek::core::Currency base) { return history_key(base) + ":portfolio"; }

// The stamp the portfolio's history is kept under on `today`, read before any of its
// inputs (none without the file's counts), with the accounts and the dated positions read
// for it.
struct HistoryStamp {
  std::optional<std::string> stamp;
  std::vector<vek::core::Account> accounts;
  std::vector<vek::data::repo::HoldingSnapshot> dated;
};
AgentResult<HistoryStamp> value_history_stamp(const readonly::ReadOnlyPool& pool,
                                              const vek::data::SqliteRepository& repo,
                                              vek::core::Date today) {
  HistoryStamp out;
  const auto counts = history_stamp(repo);
  VEK_TRY(out.accounts, readonly::list_accounts(pool));
  VEK_TRY(out.dated, readonly::to_agent(vek::data::repo::list_holding_snapshots(repo)));
  if (counts)
    out.stamp = *counts + "," + vek::core::format_date(today) + "," +
                accounts_and_positions_digest(out.accounts, out.dated);
  return out;
}

}  // namespace reconstruction_detail
}  // namespace

AgentResult<uint32_t> history_bars(const readonly::ReadOnlyPool& pool, vek::core::Date today) {
  VEK_TRY(const auto first,
          readonly::to_agent(vek::data::repo::earliest_history_date(readonly::repository_over(pool))));
  return vek::data::history::history_bar_limit(first, today);
}

AgentResult<Unit> warm_history_bars(const readonly::ReadOnlyPool& pool, vek::core::Date today,
                                    const std::function<bool()>& stop) {
  VEK_TRY(const uint32_t bars, history_bars(pool, today));
  VEK_TRY(reconstruction_detail::history_series(pool, bars, stop));
  return Unit{};
}

AgentResult<Unit> warm_history_inputs(const readonly::ReadOnlyPool& pool, vek::core::Date today) {
  VEK_TRY(const uint32_t bars, history_bars(pool, today));
  VEK_TRY(reconstruction_detail::read_inputs(pool, bars));
  return Unit{};
}

AgentResult<Reconstruction> reconstruct_performance(const readonly::ReadOnlyPool& pool,
                                                    const PerformanceScope& scope,
                                                    const readonly::FxContext& fx, uint32_t bars) {
  using namespace reconstruction_detail;
  VEK_TRY(auto inputs, read_inputs(pool, bars));
  VEK_TRY(const auto accounts, readonly::list_accounts(pool));
  // Shares held with no buy behind them arrive on their holding's day, as the window's
  // history moves them in: their value then is money put in, not a gain.
  vek::core::valuation::SecurityMap by_id;
  for (const auto& s : inputs.securities) by_id.insert_or_assign(s.id, s);
  const auto arrived = vek::core::ledger_cash::arrival_rows(
      vek::core::ledger_cash::arrivals(accounts, inputs.holdings, *inputs.ledger, by_id));
  if (scope.kind != PerformanceScope::Kind::Portfolio) {
    inputs.holdings = scoped(scope, std::move(inputs.holdings));
    inputs.ledger = scoped(scope, std::move(inputs.ledger));
  }
  if (!arrived.empty()) {
    auto with = std::make_shared<vek::data::repo::Ledger>(inputs.ledger->begin(), inputs.ledger->end());
    for (const auto& t : arrived)
      if (in_scope(scope, t)) with->push_back(t);
    inputs.ledger = std::move(with);
  }
  return rebuild(inputs, fx.rates, fx.base);
}

AgentResult<std::shared_ptr<const PerformanceHistory>> kept_performance_history(
    const readonly::ReadOnlyPool& pool, vek::core::Currency base, vek::core::Date today,
    const KeepAnswerHook& keep) {
  using namespace reconstruction_detail;
  const auto repo = readonly::repository_over(pool);
  auto& cache = repo.read_cache();
  const std::string key = history_key(base);
  using Kept = std::shared_ptr<const PerformanceHistory>;
  VEK_TRY(const auto kept, cache.get_on<Kept>(key, today, [&]() -> AgentResult<Kept> {
    // Read before any input: a change after it moves the stamp, so what is kept under it
    // was never built from older tables than the stamp's.
    VEK_TRY(const auto read, value_history_stamp(pool, repo, today));
    const auto& [stamp, accounts, dated] = read;
    if (auto was = cache.remembered<KeptHistory>(key); stamp && was && was->stamp == *stamp)
      return was->history;
    if (auto history = stored(repo, key, stamp, decode_history)) {
      auto shared = std::make_shared<const PerformanceHistory>(std::move(*history));
      cache.remember(key, std::make_shared<const KeptHistory>(KeptHistory{*stamp, shared}));
      return shared;
    }
    VEK_TRY(const uint32_t bars, history_bars(pool, today));
    VEK_TRY(const auto inputs, read_inputs(pool, bars));
    VEK_TRY(const auto rates, readonly::load_fx_rates(pool));
    // Taken once: a later build reads another ledger or other rows.
    const auto walked = cache.remembered<WalkedCash>(kWalkedCashKey);
    cache.remember(kWalkedCashKey, nullptr);
    // The total as the portfolio's part walked it, from the very ledger and bars read here.
    vek::data::history::TotalWalkHandle total_walk;
    if (auto part = cache.remembered<KeptHistory>(portfolio_history_key(base));
        stamp && part && part->stamp == *stamp && part->ledger.lock() == inputs.ledger &&
        part->bars.lock() == inputs.bars)
      total_walk = part->total_walk;
    VEK_TRY(auto history,
            build_history(inputs, accounts, dated, *rates, base, today, walked.get(), false, &total_walk));
    auto shared = std::make_shared<const PerformanceHistory>(std::move(history));
    if (stamp) {
      cache.remember(key, std::make_shared<const KeptHistory>(KeptHistory{*stamp, shared}));
      // The portfolio's part, where one was built, is held by the whole from now on.
      cache.remember(portfolio_history_key(base), nullptr);
      if (keep) keep(key, *stamp, encode_history(*shared));
    }
    return shared;
  }));
  return *kept;
}

AgentResult<std::shared_ptr<const PerformanceHistory>> kept_portfolio_history(
    const readonly::ReadOnlyPool& pool, vek::core::Currency base, vek::core::Date today) {
  using namespace reconstruction_detail;
  const auto repo = readonly::repository_over(pool);
  auto& cache = repo.read_cache();
  const std::string whole_key = history_key(base);
  const std::string key = portfolio_history_key(base);
  using Kept = std::shared_ptr<const PerformanceHistory>;
  VEK_TRY(const auto kept, cache.get_on<Kept>(key, today, [&]() -> AgentResult<Kept> {
    VEK_TRY(const auto read, value_history_stamp(pool, repo, today));
    const auto& [stamp, accounts, dated] = read;
    // The whole history where there is one at the stamp: the same figures, worked out once.
    if (auto was = cache.remembered<KeptHistory>(whole_key); stamp && was && was->stamp == *stamp)
      return was->history;
    if (auto was = cache.remembered<KeptHistory>(key); stamp && was && was->stamp == *stamp)
      return was->history;
    if (auto history = stored(repo, whole_key, stamp, decode_history)) {
      auto shared = std::make_shared<const PerformanceHistory>(std::move(*history));
      cache.remember(whole_key, std::make_shared<const KeptHistory>(KeptHistory{*stamp, shared}));
      return shared;
    }
    VEK_TRY(const uint32_t bars, history_bars(pool, today));
    VEK_TRY(const auto inputs, read_inputs(pool, bars));
    VEK_TRY(const auto rates, readonly::load_fx_rates(pool));
    // Left for the whole history's build, which takes it once.
    const auto walked = cache.remembered<WalkedCash>(kWalkedCashKey);
    vek::data::history::TotalWalkHandle total_walk;
    VEK_TRY(auto history,
            build_history(inputs, accounts, dated, *rates, base, today, walked.get(), true, &total_walk));
    auto shared = std::make_shared<const PerformanceHistory>(std::move(history));
    if (stamp)
      cache.remember(key, std::make_shared<const KeptHistory>(KeptHistory{
                              *stamp, shared, std::move(total_walk), inputs.ledger, inputs.bars}));
    return shared;
  }));
  return *kept;
}

AgentResult<bool> performance_history_kept(const readonly::ReadOnlyPool& pool, vek::core::Currency base,
                                           vek::core::Date today) {
  using namespace reconstruction_detail;
  const auto repo = readonly::repository_over(pool);
  const std::string key = history_key(base);
  VEK_TRY(const auto read, value_history_stamp(pool, repo, today));
  if (!read.stamp) return false;
  if (auto was = repo.read_cache().remembered<KeptHistory>(key); was && was->stamp == *read.stamp)
    return true;
  return readonly::to_agent(vek::data::repo::has_kept_answer(repo, key, *read.stamp));
}

namespace {
namespace reconstruction_detail {

using Basis = std::shared_ptr<const vek::core::cost_basis::LedgerBasis>;

// The whole ledger's history and positions, kept together: one walk gives both.
AgentResult<Basis> kept_basis(const readonly::ReadOnlyPool& pool, vek::core::Currency base,
                              const KeepAnswerHook& keep) {
  const auto repo = readonly::repository_over(pool);
  auto& cache = repo.read_cache();
  const std::string key = "agent_lots:" + std::string(vek::core::code(base));
  VEK_TRY(const auto kept, cache.get<Basis>(key, [&]() -> AgentResult<Basis> {
    const auto stamp = lots_stamp(repo);
    auto was = cache.remembered<KeptLots>(key);
    if (stamp && was && was->stamp == stamp) return was->lots;
    if (auto lots = stored(repo, key, stamp, decode_lots)) {
      auto shared = std::make_shared<const vek::core::cost_basis::LedgerBasis>(std::move(*lots));
      cache.remember(key, std::make_shared<const KeptLots>(KeptLots{stamp, {}, {}, shared, nullptr}));
      return shared;
    }
    VEK_TRY(auto ledger, readonly::whole_ledger(pool));
    VEK_TRY(const auto rates, readonly::load_fx_rates(pool));
    KeptLots made = walked_basis(was, stamp, ledger, *rates, base);
    const Basis lots = made.lots;
    cache.remember(key, std::make_shared<const KeptLots>(std::move(made)));
    if (stamp && keep) keep(key, *stamp, encode_lots(*lots));
    return lots;
  }));
  return *kept;
}

// The listed securities' part, from their own rows while the whole ledger is not at hand.
AgentResult<Basis> basis_of_securities(const readonly::ReadOnlyPool& pool, vek::core::Currency base,
                                       std::span<const vek::core::SecurityId> security_ids,
                                       const KeepAnswerHook& keep) {
  if (readonly::repository_over(pool).read_cache().current_ledger()) return kept_basis(pool, base, keep);
  VEK_TRY(const auto rates, readonly::load_fx_rates(pool));
  VEK_TRY(const auto rows, readonly::transactions_of_securities(pool, security_ids));
  return Basis(std::make_shared<const vek::core::cost_basis::LedgerBasis>(
      vek::core::cost_basis::ledger_basis(rows, *rates, base)));
}

}  // namespace reconstruction_detail
}  // namespace

AgentResult<std::shared_ptr<const vek::core::cost_basis::History>> kept_lots(
    const readonly::ReadOnlyPool& pool, vek::core::Currency base, const KeepAnswerHook& keep) {
  VEK_TRY(const auto basis, reconstruction_detail::kept_basis(pool, base, keep));
  return std::shared_ptr<const vek::core::cost_basis::History>(basis, &basis->history);
}

AgentResult<std::shared_ptr<const vek::core::cost_basis::History>> kept_account_lots(
    const readonly::ReadOnlyPool& pool, vek::core::Currency base, std::span<const std::string> account_ids) {
  using namespace reconstruction_detail;
  const auto repo = readonly::repository_over(pool);
  auto& cache = repo.read_cache();
  const std::string lots_key = "agent_lots:" + std::string(vek::core::code(base));
  std::vector<std::string> sorted(account_ids.begin(), account_ids.end());
  std::sort(sorted.begin(), sorted.end());
  sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
  std::string key = lots_key + ":accounts";
  for (const auto& id : sorted) key += "\x1f" + id;
  using Kept = std::shared_ptr<const vek::core::cost_basis::History>;
  VEK_TRY(const auto kept, cache.get<Kept>(key, [&]() -> AgentResult<Kept> {
    const auto stamp = lots_stamp(repo);
    if (auto was = cache.remembered<KeptScopeLots>(key); stamp && was && was->stamp == stamp)
      return was->lots;
    // The portfolio's own changes while the ledger and the rates are those they came from;
    // else worked out again, and kept for the portfolio's basis too.
    auto whole = cache.remembered<KeptLots>(lots_key);
    std::shared_ptr<const vek::core::cost_basis::PositionChanges> changes;
    std::shared_ptr<const vek::data::repo::Ledger> ledger;
    if (stamp && whole && whole->stamp == stamp && whole->changes) {
      changes = whole->changes;
      ledger = whole->ledger.lock();
    } else {
      VEK_TRY(ledger, readonly::whole_ledger(pool));
      VEK_TRY(const auto rates, readonly::load_fx_rates(pool));
      KeptLots made = walked_basis(whole, stamp, ledger, *rates, base);
      changes = made.changes;
      cache.remember(lots_key, std::make_shared<const KeptLots>(std::move(made)));
    }
    std::vector<vek::core::AccountId> ids;
    for (const auto& id : sorted) ids.emplace_back(id);
    auto summed = vek::core::cost_basis::sum_positions(*changes, ids, false);
    log_left_out(changes->left_out, changes->first_left_out, ledger.get());
    log_left_out(summed.left_out, summed.first_left_out, ledger.get());
    auto lots = std::make_shared<const vek::core::cost_basis::History>(std::move(summed.basis.history));
    cache.remember(key, std::make_shared<const KeptScopeLots>(KeptScopeLots{stamp, lots}));
    return lots;
  }));
  return *kept;
}

AgentResult<std::shared_ptr<const vek::core::cost_basis::PositionCosts>> kept_position_costs(
    const readonly::ReadOnlyPool& pool, vek::core::Currency base, const KeepAnswerHook& keep) {
  VEK_TRY(const auto basis, reconstruction_detail::kept_basis(pool, base, keep));
  return std::shared_ptr<const vek::core::cost_basis::PositionCosts>(basis, &basis->positions);
}

AgentResult<std::vector<vek::core::Account>> kept_accounts_with_cash(const readonly::ReadOnlyPool& pool,
                                                                     const KeepAnswerHook& keep) {
  using namespace reconstruction_detail;
  namespace ledger_cash = vek::core::ledger_cash;
  const auto repo = readonly::repository_over(pool);
  auto& cache = repo.read_cache();
  const std::string key = "agent_accounts_with_cash";
  using Kept = std::vector<vek::core::Account>;
  // Kept at the file's version too: the portfolio's and the allocation's parts of one call
  // ask for it at once, and a call during the warm-up waits for the warm-up's walk.
  VEK_TRY(const auto kept, cache.get<Kept>(key, [&]() -> AgentResult<Kept> {
    // Read before any input, as the other kept answers' stamps are.
    const auto counts = vek::data::repo::change_counts(repo);
    VEK_TRY(auto accounts, readonly::list_accounts(pool));
    const auto candidates = ledger_cash::row_cash_candidates(accounts);
    if (candidates.empty()) return accounts;
    VEK_TRY(const auto holdings, readonly::list_holdings(pool));
    VEK_TRY(const auto securities, readonly::list_securities(pool));
    vek::core::valuation::SecurityMap by_id;
    for (const auto& s : securities) by_id.insert_or_assign(s.id, s);
    const auto stamp =
        cash_stamp(counts, accounts, candidates, ledger_cash::held_in_funds(accounts, holdings, by_id));
    if (auto was = cache.remembered<KeptCash>(key); stamp && was && was->stamp == *stamp)
      if (auto out = with_kept_cash(accounts, candidates, was->cash)) return std::move(*out);
    if (auto cash = stored(repo, key, stamp, decode_account_cash))
      if (auto out = with_kept_cash(accounts, candidates, *cash)) {
        cache.remember(key, std::make_shared<const KeptCash>(KeptCash{*stamp, std::move(*cash)}));
        return std::move(*out);
      }
    // The read cache's ledger: the warm-up's own read, shared with a call meanwhile, and
    // after a change only the changed rows are decoded again.
    VEK_TRY(const auto ledger, readonly::whole_ledger(pool));
    auto walk = std::make_shared<WalkedCash>(
        WalkedCash{ledger, accounts, holdings, securities,
                   ledger_cash::ledger_cash(accounts, holdings, *ledger, by_id)});
    auto walked = walk->cash.accounts;
    cache.remember(kWalkedCashKey, std::move(walk));
    std::map<std::string, vek::core::Decimal> cash;
    for (const auto& id : candidates)
      for (const auto& a : walked)
        if (a.id == id) cash.insert_or_assign(id.str(), a.cash_balance);
    if (stamp) {
      if (keep) keep(key, *stamp, encode_account_cash(cash));
      cache.remember(key, std::make_shared<const KeptCash>(KeptCash{*stamp, std::move(cash)}));
    }
    return walked;
  }));
  return *kept;
}

AgentResult<std::shared_ptr<const vek::core::cost_basis::History>> lots_of_securities(
    const readonly::ReadOnlyPool& pool, vek::core::Currency base,
    std::span<const vek::core::SecurityId> security_ids, const KeepAnswerHook& keep) {
  VEK_TRY(const auto basis, reconstruction_detail::basis_of_securities(pool, base, security_ids, keep));
  return std::shared_ptr<const vek::core::cost_basis::History>(basis, &basis->history);
}

AgentResult<std::shared_ptr<const vek::core::cost_basis::PositionCosts>> position_costs_of_securities(
    const readonly::ReadOnlyPool& pool, vek::core::Currency base,
    std::span<const vek::core::SecurityId> security_ids, const KeepAnswerHook& keep) {
  VEK_TRY(const auto basis, reconstruction_detail::basis_of_securities(pool, base, security_ids, keep));
  return std::shared_ptr<const vek::core::cost_basis::PositionCosts>(basis, &basis->positions);
}

}  // namespace vek::agent::tools
