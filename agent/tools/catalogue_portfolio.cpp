/*
 * Binds the portfolio and analytics tools to bodies that read stored data. stored_read runs each
 * adapter on the calling worker and passes the returned AgentResult to the reply, so a value and
 * an error take the same way out. Three of the adapters first build a PortfolioSource from the
 * session context; the transaction and audit reads need just the read-only pool. Nothing here is
 * kept between calls.
 */
#include "agent/tools/catalogue_routes.h"

#include "agent/tools/audit_log.h"
#include "agent/tools/holdings.h"
#include "agent/tools/performance.h"
#include "agent/tools/portfolio.h"
#include "agent/tools/transactions.h"
#include "data/config/config_store.h"

namespace vek::agent::tools::catalogue_detail {
namespace {

// The result holds a reference to the context inside its time callback, so it must not outlive c.
// That holds for the callers below, which pass it as a temporary to a body that returns before
// they do. A body that kept the source or answered later would need a shared pointer captured
// instead, as the note and tag scopes do. The config folder is asked for afresh on each call.
PortfolioSource portfolio_source(const AgentContext& c) {
  return {c.read_only, vek::data::config::config_folder(), [&c] { return wall_now(c); }, c.keep};
}

// The signature must match stored_read's Body parameter exactly, since the adapter's address is a
// template argument; that is why even a one-line forward needs a function of its own.
AgentResult<dto::PortfolioDto> get_portfolio_call(const AgentContext& c, const GetPortfolioParams& p) {
  return get_portfolio_body(portfolio_source(c), p);
}
// The benchmark symbol is a setting of the session context and not part of PortfolioSource, so it
// is passed beside it.
AgentResult<dto::PerformanceDto> get_performance_call(const AgentContext& c, const GetPerformanceParams& p) {
  return get_performance_body(portfolio_source(c), c.benchmark_symbol, p);
}
AgentResult<dto::HoldingListDto> list_holdings_call(const AgentContext& c, const ListHoldingsParams& p) {
  return list_holdings_body(portfolio_source(c), p);
}
// Takes no clock and no config folder: the amounts stay in each transaction's own currency, so no
// base currency has to be looked up.
AgentResult<dto::TransactionsPageDto> list_transactions_call(const AgentContext& c,
                                                             const ListTransactionsParams& p) {
  return list_transactions_body(c.read_only, p);
}
AgentResult<dto::AuditLogDto> get_audit_log_call(const AgentContext& c, const GetAuditLogParams& p) {
  return get_audit_log_body(c.read_only, p);
}
// The types in a row must agree: the parameter type stands in the input schema and the handler,
// the reply type in the output schema and the handler. The function pointers erase these types, so
// a mismatch would still compile and publish a schema that differs from what the handler decodes
// or answers. Adjacent string pieces are joined with nothing between them, so the space that ends
// a piece has to stay: "Totals " and "and " give "Totals and ".
constexpr RouteDef kPortfolioTable[] = {
    // portfolio
    {"get_portfolio", "Portfolio Snapshot", Capability::ReadPortfolio, Profile::LocalRead,
     &input_of<GetPortfolioParams>, &schema::output_schema<dto::PortfolioDto>,
     &stored_read<GetPortfolioParams, dto::PortfolioDto, &get_portfolio_call>,
     "One snapshot of the portfolio: totals, accounts, tags, and allocation weights by any dimension. Totals "
     "and "
     "allocation values are in the portfolio's base currency (`base_currency`); a held currency with no "
     "stored "
     "exchange rate is excluded and named in `fx_missing`. Pick parts with the `include` parameter and "
     "dimensions "
     "with `allocation`"},
    {"list_holdings", "List Holdings", Capability::ReadPortfolio, Profile::LocalRead,
     &input_of<ListHoldingsParams>, &schema::output_schema<dto::HoldingListDto>,
     &stored_read<ListHoldingsParams, dto::HoldingListDto, &list_holdings_call>,
     "Positions with their security, latest quote, and market value, filterable by account, tag, or ticker, "
     "and "
     "optionally carrying ledger-derived and broker-reported cost basis. `market_value` and `day_change` "
     "are in each position's native `currency`, `cost_basis` in the `cost_currency` it was paid in; their "
     "`_base` siblings restate them in the "
     "portfolio's base currency (`base_currency`) and are absent when that currency has no stored exchange "
     "rate. With `include_lots` each holding carries its security's cost over every account: sums in one "
     "currency stay in it, and across currencies the cost is given in the base as paid"},
    {"list_transactions", "List Transactions", Capability::ReadPortfolio, Profile::LocalRead,
     &input_of<ListTransactionsParams>, &schema::output_schema<dto::TransactionsPageDto>,
     &stored_read<ListTransactionsParams, dto::TransactionsPageDto, &list_transactions_call>,
     "Transactions with optional account, ticker, kind, and date filters, paginated by cursor. `price` "
     "and `amount` are in each transaction's native `currency`, `fees` in the `fees_currency` they were "
     "charged in; `amount` is the cash effect as the "
     "Transactions page shows it, positive when money comes in and negative when it goes out"},
    {"get_audit_log", "Audit Log", Capability::ReadPortfolio, Profile::LocalRead,
     &input_of<GetAuditLogParams>, &schema::output_schema<dto::AuditLogDto>,
     &stored_read<GetAuditLogParams, dto::AuditLogDto, &get_audit_log_call>,
     "Recent audit entries, newest first, optionally filtered to one actor. Filter to actor=agent to show "
     "the user "
     "everything an agent changed"},
    // analytics
    {"get_performance", "Performance", Capability::ReadPortfolio, Profile::LocalRead,
     &input_of<GetPerformanceParams>, &schema::output_schema<dto::PerformanceDto>,
     &stored_read<GetPerformanceParams, dto::PerformanceDto, &get_performance_call>,
     "Time-weighted and money-weighted returns, risk metrics, net contributions and market gain, the value "
     "series, and a benchmark overlay for the whole portfolio, one or more accounts, or one security over a "
     "time window: for the portfolio and its accounts the figures the Performance page shows for the same "
     "range; for a security `returns` is the holding's return over the range, and `price_returns` the "
     "trailing price returns (windows back from today) that its page's tiles show. The value series (and "
     "therefore "
     "`valuation_series` and `returns`) is in the portfolio's base currency (`base_currency`). Each "
     "percent is rounded once to the places the window shows it, and a figure not known is null, never "
     "0. Pick views with the `include` parameter; they share one reconstruction"},
};
// Five rows, get_performance included: analytics has no count of its own and is part of
// kPortfolioRoutes.
static_assert(std::size(kPortfolioTable) == kPortfolioRoutes);

}  // namespace

// The table is local to this translation unit, so this function is the way other code gets at the
// rows.
std::span<const RouteDef> portfolio_routes() { return kPortfolioTable; }

}  // namespace vek::agent::tools::catalogue_detail
