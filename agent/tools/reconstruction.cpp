#include "agent/tools/reconstruction.h"

#include <algorithm>
#include <set>
#include <unordered_set>
#include <utility>

#include "agent/readonly/market.h"
#include "agent/readonly/reference.h"
#include "agent/tools/transactions.h"
#include "core/valuation.h"
#include "data/repo/prices.h"
#include "data/repo/read_cache.h"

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

// The ledger and the bars are held weakly: a history kept past a change must not keep the
// old lists alive, and once they are gone it cannot be the one wanted anyway.
struct KeptHistory {
  std::vector<vek::core::Holding> holdings;
  std::weak_ptr<const vek::data::repo::Ledger> ledger;
  std::vector<vek::core::Security> securities;
  std::weak_ptr<const vek::core::valuation::SeriesMap> bars;
  vek::core::FxRates rates;
  std::shared_ptr<const Reconstruction> history;

  bool built_from(const Inputs& in, const vek::core::FxRates& now) const {
    return ledger.lock() == in.ledger && bars.lock() == in.bars && holdings == in.holdings &&
           securities == in.securities && rates == now;
  }
};

struct KeptLots {
  std::weak_ptr<const vek::data::repo::Ledger> ledger;
  vek::core::FxRates rates;
  std::shared_ptr<const vek::core::cost_basis::History> lots;
};

AgentResult<std::shared_ptr<const vek::core::valuation::SeriesMap>> bars_of(
    const readonly::ReadOnlyPool& pool, std::span<const vek::core::Security> securities) {
  std::vector<vek::core::SecurityId> ids;
  ids.reserve(securities.size());
  for (const auto& s : securities) ids.push_back(s.id);
  // Every stored security's bars, held or not: together they make the date axis. Kept by
  // the repository's read cache for as long as no bar is stored.
  const auto repo = readonly::repository_over(pool);
  return readonly::to_agent(repo.read_cache().price_series(repo, ids, kBarsPerSecurity));
}

AgentResult<Inputs> read_inputs(const readonly::ReadOnlyPool& pool) {
  Inputs in;
  VEK_TRY(in.holdings, readonly::list_holdings(pool));
  VEK_TRY(in.ledger, readonly::whole_ledger(pool));
  VEK_TRY(in.securities, readonly::list_securities(pool));
  VEK_TRY(in.bars, bars_of(pool, in.securities));
  return in;
}

AgentResult<Reconstruction> rebuild(const Inputs& in, const vek::core::FxRates& rates,
                                    vek::core::Currency base) {
  namespace valuation = vek::core::valuation;
  valuation::SecurityMap by_id;
  for (const auto& s : in.securities) by_id.insert_or_assign(s.id, s);
  const vek::data::repo::Ledger& transactions = *in.ledger;
  const valuation::SeriesMap& bars = *in.bars;
  Reconstruction out;
  out.values = valuation::portfolio_value_history(in.holdings, transactions, by_id, bars, rates, base);
  std::unordered_set<vek::core::SecurityId> held;
  for (const auto& h : valuation::value_history_holdings(in.holdings, by_id)) held.insert(h.security_id);
  std::set<vek::core::Date> days;
  for (const auto& p : out.values) days.insert(vek::core::local_date(p.at));
  out.flows = valuation::trade_flows(transactions, held, days, by_id, bars, rates, base);
  out.growth = vek::core::time_weighted_return_with_flows(out.values, out.flows);
  return out;
}

}  // namespace reconstruction_detail
}  // namespace

AgentResult<Reconstruction> reconstruct_performance(const readonly::ReadOnlyPool& pool,
                                                    const PerformanceScope& scope,
                                                    const readonly::FxContext& fx) {
  using namespace reconstruction_detail;
  VEK_TRY(auto inputs, read_inputs(pool));
  if (scope.kind == PerformanceScope::Kind::Portfolio) return rebuild(inputs, fx.rates, fx.base);
  inputs.holdings = scoped(scope, std::move(inputs.holdings));
  inputs.ledger = scoped(scope, std::move(inputs.ledger));
  return rebuild(inputs, fx.rates, fx.base);
}

AgentResult<std::shared_ptr<const Reconstruction>> kept_performance(const readonly::ReadOnlyPool& pool,
                                                                    const PerformanceScope& scope,
                                                                    vek::core::Currency base) {
  using namespace reconstruction_detail;
  // An account's or a security's history is cheaper and there may be many of them.
  if (scope.kind != PerformanceScope::Kind::Portfolio) {
    VEK_TRY(const auto rates, readonly::load_fx_rates(pool));
    VEK_TRY(auto history, reconstruct_performance(pool, scope, readonly::FxContext{base, *rates}));
    return std::make_shared<const Reconstruction>(std::move(history));
  }
  const auto repo = readonly::repository_over(pool);
  auto& cache = repo.read_cache();
  const std::string key = "agent_value_history:" + std::string(vek::core::code(base));
  using Kept = std::shared_ptr<const Reconstruction>;
  VEK_TRY(const auto kept, cache.get<Kept>(key, [&]() -> AgentResult<Kept> {
    VEK_TRY(auto inputs, read_inputs(pool));
    VEK_TRY(const auto rates, readonly::load_fx_rates(pool));
    // A commit that changed none of them (a quote, a setting) leaves the history as it was.
    if (auto was = cache.remembered<KeptHistory>(key); was && was->built_from(inputs, *rates))
      return was->history;
    VEK_TRY(auto history, rebuild(inputs, *rates, base));
    auto shared = std::make_shared<const Reconstruction>(std::move(history));
    cache.remember(key, std::make_shared<const KeptHistory>(
                            KeptHistory{std::move(inputs.holdings), inputs.ledger,
                                        std::move(inputs.securities), inputs.bars, *rates, shared}));
    return shared;
  }));
  return *kept;
}

AgentResult<std::shared_ptr<const vek::core::cost_basis::History>> kept_lots(
    const readonly::ReadOnlyPool& pool, vek::core::Currency base) {
  using namespace reconstruction_detail;
  const auto repo = readonly::repository_over(pool);
  auto& cache = repo.read_cache();
  const std::string key = "agent_lots:" + std::string(vek::core::code(base));
  using Kept = std::shared_ptr<const vek::core::cost_basis::History>;
  VEK_TRY(const auto kept, cache.get<Kept>(key, [&]() -> AgentResult<Kept> {
    VEK_TRY(auto ledger, readonly::whole_ledger(pool));
    VEK_TRY(const auto rates, readonly::load_fx_rates(pool));
    if (auto was = cache.remembered<KeptLots>(key);
        was && was->ledger.lock() == ledger && was->rates == *rates)
      return was->lots;
    auto lots = std::make_shared<const vek::core::cost_basis::History>(
        vek::core::cost_basis::position_lots(*ledger, *rates, base));
    cache.remember(key, std::make_shared<const KeptLots>(KeptLots{ledger, *rates, lots}));
    return lots;
  }));
  return *kept;
}

AgentResult<std::shared_ptr<const vek::core::cost_basis::History>> lots_of_securities(
    const readonly::ReadOnlyPool& pool, vek::core::Currency base,
    std::span<const vek::core::SecurityId> security_ids) {
  if (readonly::repository_over(pool).read_cache().current_ledger()) return kept_lots(pool, base);
  VEK_TRY(const auto rates, readonly::load_fx_rates(pool));
  VEK_TRY(const auto rows, readonly::transactions_of_securities(pool, security_ids));
  return std::make_shared<const vek::core::cost_basis::History>(
      vek::core::cost_basis::position_lots(rows, *rates, base));
}

}  // namespace vek::agent::tools
