/*
 * Binds the market data, financials and filings tools to their bodies along two paths. Four tools
 * may go to the network: live_read builds a research scope from the session context and the body
 * answers through the reply, on whatever thread the request ends. The other two read synced data,
 * so stored_read calls an adapter here that returns the result directly.
 */
#include "agent/tools/catalogue_routes.h"

#include "agent/tools/compare.h"
#include "agent/tools/filings.h"
#include "agent/tools/financials.h"

namespace vek::agent::tools::catalogue_detail {
namespace {

// The body gets the pool alone, with no scope to fetch through, which keeps the tool a local read.
AgentResult<dto::FilingsDto> list_filings_call(const AgentContext& c, const ListFilingsParams& p) {
  return list_filings_body(c.read_only, p);
}
// The time is read once and passed as a value, so the whole answer is worked out against a single
// instant; the portfolio bodies get a callback instead.
AgentResult<dto::FinancialsDto> get_financials_call(const AgentContext& c, const GetFinancialsParams& p) {
  return get_financials_body(c.read_only, p, wall_now(c));
}

// Profile and handler go together: LocalRead rows use stored_read and OutsideRead rows use
// live_read. Making get_financials fetch would mean changing both, and giving its body the scope,
// token and reply signature. Handlers find their route again by tool name, so a name must be
// unique across all four tables. The schema columns hold functions, so a schema is built when one
// is called, not when the table is.
constexpr RouteDef kResearchTable[] = {
    // research
    {"get_quote", "Get Quotes", Capability::Research, Profile::OutsideRead, &input_of<GetQuoteParams>,
     &schema::output_schema<dto::QuoteListDto>,
     &live_read<GetQuoteParams, dto::QuoteListDto, &get_quote_body>,
     "Live or cached last price, day change, and volume for up to 20 tickers. Prices are in each security's "
     "native "
     "`currency`"},
    {"get_price_history", "Price History", Capability::Research, Profile::OutsideRead,
     &input_of<GetPriceHistoryParams>, &schema::output_schema<dto::PriceHistoryDto>,
     &live_read<GetPriceHistoryParams, dto::PriceHistoryDto, &get_price_history_body>,
     "OHLCV bars for a ticker over a date range; serves the local cache when it covers the window, otherwise "
     "fetches through. Bars are in the security's native `currency`, carried once at the page level"},
    {"search_symbols", "Search Symbols", Capability::Research, Profile::OutsideRead,
     &input_of<SearchSymbolsParams>, &schema::output_schema<dto::SymbolSearchResultDto>,
     &live_read<SearchSymbolsParams, dto::SymbolSearchResultDto, &search_symbols_body>,
     "Search for ticker symbols in the local index, optionally also querying Yahoo Finance"},
    // financials
    {"get_financials", "Company Financials", Capability::Research, Profile::LocalRead,
     &input_of<GetFinancialsParams>, &schema::output_schema<dto::FinancialsDto>,
     &stored_read<GetFinancialsParams, dto::FinancialsDto, &get_financials_call>,
     "Statement history, growth, margins, and valuation multiples for one company, from the locally synced "
     "fundamentals (Yahoo and SEC EDGAR). Every period carries its source and, when EDGAR-sourced, its "
     "accession "
     "number and filing URL. A local read: offline-capable and free of the research rate budget"},
    {"compare_companies", "Compare Companies", Capability::Research, Profile::OutsideRead,
     &input_of<CompareCompaniesParams>, &schema::output_schema<dto::CompareDto>,
     &live_read<CompareCompaniesParams, dto::CompareDto, &compare_companies_body>,
     "Rank a company against a peer set on valuation, growth, profitability, or leverage columns, with "
     "per-cell "
     "provenance and an optional valuation-versus-growth scatter. Peers come from an explicit ticker list, a "
     "Vek "
     "tag, or a ticker's related-securities list"},
    {"list_filings", "List SEC Filings", Capability::Research, Profile::LocalRead,
     &input_of<ListFilingsParams>, &schema::output_schema<dto::FilingsDto>,
     &stored_read<ListFilingsParams, dto::FilingsDto, &list_filings_call>,
     "The locally synced SEC EDGAR filing index for one company: form, dates, accession, and URLs. Vek "
     "serves the "
     "index only and never fetches document bodies \u2014 retrieve the document itself with your own web "
     "tools "
     "using the returned URL, and use get_financials for the numbers"},
};
// Six rows, four live and two stored; with 5 portfolio, 7 company and 3 app routes they make the
// 21 of kToolCount.
static_assert(std::size(kResearchTable) == kResearchRoutes);

}  // namespace

// Hands out a read-only view; the rows are constants, so sessions can share them without a lock.
std::span<const RouteDef> research_routes() { return kResearchTable; }

}  // namespace vek::agent::tools::catalogue_detail
