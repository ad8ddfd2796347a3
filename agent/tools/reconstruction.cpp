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

}  // namespace reconstruction_detail
}  // namespace

AgentResult<Reconstruction> reconstruct_performance(const readonly::ReadOnlyPool& pool,
                                                    const PerformanceScope& scope,
                                                    const readonly::FxContext& fx) {
  using namespace reconstruction_detail;
  namespace valuation = vek::core::valuation;
  VEK_TRY(auto all_holdings, readonly::list_holdings(pool));
  VEK_TRY(auto all_transactions, readonly::whole_ledger(pool));
  VEK_TRY(const auto securities, readonly::list_securities(pool));
  const auto holdings = scoped(scope, std::move(all_holdings));
  const auto ledger = scoped(scope, std::move(all_transactions));
  const vek::data::repo::Ledger& transactions = *ledger;

  valuation::SecurityMap by_id;
  std::vector<vek::core::SecurityId> ids;
  ids.reserve(securities.size());
  for (const auto& s : securities) {
    by_id.insert_or_assign(s.id, s);
    ids.push_back(s.id);
  }
  // Every stored security's bars, held or not: together they make the date axis. Kept by
  // the repository's read cache for as long as no bar is stored.
  const auto repo = readonly::repository_over(pool);
  VEK_TRY(const auto series, readonly::to_agent(repo.read_cache().price_series(repo, ids, kBarsPerSecurity)));
  const valuation::SeriesMap& bars = *series;

  Reconstruction out;
  out.values = valuation::portfolio_value_history(holdings, transactions, by_id, bars, fx.rates, fx.base);
  std::unordered_set<vek::core::SecurityId> held;
  for (const auto& h : valuation::value_history_holdings(holdings, by_id)) held.insert(h.security_id);
  std::set<vek::core::Date> days;
  for (const auto& p : out.values) days.insert(vek::core::local_date(p.at));
  out.flows = valuation::trade_flows(transactions, held, days, by_id, bars, fx.rates, fx.base);
  out.growth = vek::core::time_weighted_return_with_flows(out.values, out.flows);
  return out;
}

AgentResult<std::shared_ptr<const Reconstruction>> kept_performance(const readonly::ReadOnlyPool& pool,
                                                                    const PerformanceScope& scope,
                                                                    vek::core::Currency base) {
  auto rebuild = [&]() -> AgentResult<Reconstruction> {
    VEK_TRY(const auto rates, readonly::load_fx_rates(pool));
    return reconstruct_performance(pool, scope, readonly::FxContext{base, *rates});
  };
  // An account's or a security's history is cheaper and there may be many of them.
  if (scope.kind != PerformanceScope::Kind::Portfolio) {
    VEK_TRY(auto history, rebuild());
    return std::make_shared<const Reconstruction>(std::move(history));
  }
  const auto repo = readonly::repository_over(pool);
  return repo.read_cache().get<Reconstruction>("agent_value_history:" + std::string(vek::core::code(base)),
                                               rebuild);
}

AgentResult<std::shared_ptr<const vek::core::cost_basis::History>> kept_lots(
    const readonly::ReadOnlyPool& pool, vek::core::Currency base) {
  const auto repo = readonly::repository_over(pool);
  return repo.read_cache().get<vek::core::cost_basis::History>(
      "agent_lots:" + std::string(vek::core::code(base)),
      [&]() -> AgentResult<vek::core::cost_basis::History> {
        VEK_TRY(const auto ledger, readonly::whole_ledger(pool));
        VEK_TRY(const auto rates, readonly::load_fx_rates(pool));
        return vek::core::cost_basis::position_lots(*ledger, *rates, base);
      });
}

}  // namespace vek::agent::tools
