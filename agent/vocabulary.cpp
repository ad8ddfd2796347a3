/*
 * Holds the fixed vocabulary of selector words and turns a row of it into prose. Each parameter
 * has a pair of arrays, its defaults and its accepted values with their meanings, and one table
 * row ties the pair to a tool name. A caller finds the row by tool name and can pass it on to be
 * rendered as one description string. Nothing here changes at run time, so rows and the views into
 * them stay valid for the whole program.
 */
#include "agent/vocabulary.h"

namespace vek::agent {

namespace {

// Each default repeats a word from the values array beside it. Nothing checks this at compile
// time, so rename a word in both places.
constexpr std::string_view kPortfolioDefaults[] = {"summary"};
constexpr VocabularyValue kPortfolioValues[] = {
    {"summary", "totals: market value, day change, cash, cost basis, unrealized gain"},
    {"accounts", "one row per brokerage account, with opaque ids and cash balances"},
    {"tags", "every tag, optionally with its member securities"},
};

constexpr std::string_view kPerformanceDefaults[] = {"returns", "metrics"};
constexpr VocabularyValue kPerformanceValues[] = {
    {"returns", "time-weighted and money-weighted return plus the period table"},
    {"metrics", "annualized return, annualized volatility, max drawdown, net contributions and market gain"},
    {"valuation_series", "the reconstructed value series with running cost basis (paginates)"},
    {"benchmark", "growth of the scope against a benchmark ticker, both normalized to 1.0"},
};

constexpr std::string_view kCompanyDefaults[] = {"profile"};
constexpr VocabularyValue kCompanyValues[] = {
    {"profile",
     "identity, sector and industry, market cap, key stats, dividend, 52-week range, and the sector/industry "
     "weight breakdown"},
    {"estimates",
     "analyst price targets, recommendation consensus, and forward period EPS/revenue estimates"},
    {"ownership",
     "insider and institutional ownership, top holders, insider transactions, and short interest"},
    {"related", "Yahoo's related-ticker seed list, the default peer set for compare_companies"},
    {"in_portfolio",
     "this ticker's position, cost basis, tags, and note count; requires the read_portfolio capability as "
     "well"},
};

constexpr std::string_view kFinancialsDefaults[] = {"statements"};
constexpr VocabularyValue kFinancialsValues[] = {
    {"statements", "reported period rows with per-period source, accession, and EDGAR filing-index URL"},
    {"growth", "year-over-year series, the latest YoY, and 3/5-year CAGR per metric"},
    {"margins", "gross, operating, net, and EBITDA margin series"},
    {"multiples",
     "trailing multiple series, current value against its own 5-year history band, and the "
     "market-cap-to-enterprise-value bridge"},
};

// All five families are defaults here, in the order of the values below, unlike the other tables,
// which default to a subset.
constexpr std::string_view kFilingsDefaults[] = {"annual", "quarterly", "current", "proxy", "other"};
constexpr VocabularyValue kFilingsValues[] = {
    {"annual", "10-K, 10-K/A, 10-KT, 20-F, 40-F"},
    {"quarterly", "10-Q, 10-Q/A, 10-QT"},
    {"current", "8-K, 8-K/A, 6-K"},
    {"proxy", "DEF 14A, DEFA14A"},
    {"other", "any other stored form"},
};

constexpr std::string_view kCompareDefaults[] = {"trading_multiples"};
constexpr VocabularyValue kCompareValues[] = {
    {"trading_multiples", "Mkt Cap, P/E, Fwd P/E, EV/EBITDA, P/S"},
    {"growth", "Mkt Cap, Rev CAGR 3Y, 52w Chg"},
    {"profitability", "Profit Mgn, ROE, ROA, Div Yield"},
    {"leverage", "Mkt Cap, EV/EBITDA, Beta, Short Ratio"},
};

}  // namespace

// The row count is also part of the declaration in the header, so a new row changes both. Rows
// hold spans over the arrays above, not copies, which is why those arrays need static storage.
const std::array<ParamVocabulary, 6> kParamVocabulary = {{
    {"get_portfolio", "include", "Which parts of the portfolio snapshot to assemble.", kPortfolioDefaults,
     kPortfolioValues},
    {"get_performance", "include", "Which performance views to compute over the requested window.",
     kPerformanceDefaults, kPerformanceValues},
    {"get_company", "sections",
     "Which parts of the company view to assemble. Sections resolve independently: one section's upstream "
     "failure is reported in `sections` while the rest still answer.",
     kCompanyDefaults, kCompanyValues},
    {"get_financials", "view",
     "Which fundamentals views to compute. All are served from the locally synced statement history, so this "
     "tool is offline-capable and does not count against the research rate budget.",
     kFinancialsDefaults, kFinancialsValues},
    {"list_filings", "families", "Which filing families to return.", kFilingsDefaults, kFilingsValues},
    {"compare_companies", "templates",
     "Which comp column sets to render. One table is returned per template, sharing the same peer set and "
     "ranking.",
     kCompareDefaults, kCompareValues},
}};

// Matches the tool name exactly, case included, and ignores the parameter name. The first match
// wins, so a tool can have only one reachable row.
const ParamVocabulary* find_vocabulary(std::string_view tool) {
  // Iterates by reference because the row's address is returned; a copy would be gone after the
  // loop.
  for (const auto& row : kParamVocabulary)
    if (row.tool == tool) return &row;
  return nullptr;
}

// For `get_performance` the result ends in "both normalized to 1.0. Defaults to returns, metrics."
std::string vocabulary_description(const ParamVocabulary& row) {
  std::string out(row.description);
  out += " Accepted values: ";
  for (size_t i = 0; i < row.values.size(); ++i) {
    // The separator goes before every entry but the first, so none trails. The text is for
    // reading, not splitting: the meaning of `in_portfolio` has a semicolon of its own.
    if (i) out += "; ";
    out.append(row.values[i].value).append(" \u2014 ").append(row.values[i].meaning);
  }
  // Closes the list of values, so meanings are written without a final period, while row
  // descriptions carry theirs.
  out += ". Defaults to ";
  for (size_t i = 0; i < row.defaults.size(); ++i) {
    if (i) out += ", ";
    out.append(row.defaults[i]);
  }
  out += ".";
  return out;
}

}  // namespace vek::agent
