#pragma once
// The Yahoo side of the fundamentals sync: one request for a company's annual and quarterly
// reported figures over the last eleven years, turned into periods and a coverage. Calls
// block the calling worker thread, each bounded by the Yahoo request time-out.

#include <chrono>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/fundamentals/period.h"
#include "core/result.h"
#include "data/error.h"
#include "data/net/environment.h"
#include "data/net/transport.h"
#include "data/yahoo_fundamentals/timeseries.h"

namespace vek::data::yahoo_fundamentals {

struct YahooFundamentalsClient {
  std::string base;  // scheme and host of the query service, no trailing slash
  net::HttpClient http;
};

// The browser User-Agent and the Yahoo time-out, then the allowlist check on the base (a
// refusal logs its warning): Other("host not in network allowlist: …"), or Http when the
// client cannot be built.
vek::Result<std::shared_ptr<const YahooFundamentalsClient>, DataError> create_client(
    const net::NetEnvironment& env);

// The twelve series Yahoo is asked for, in request order, with the period field each fills.
inline constexpr std::string_view kSeriesNames[] = {"TotalRevenue",       "GrossProfit",
                                                    "OperatingIncome",    "NetIncome",
                                                    "DilutedEPS",         "DilutedAverageShares",
                                                    "TotalDebt",          "CashAndCashEquivalents",
                                                    "StockholdersEquity", "DepreciationAmortizationDepletion",
                                                    "FreeCashFlow",       "EBITDA"};

// "annualTotalRevenue,quarterlyTotalRevenue,annualGrossProfit,…": 24 names.
std::string timeseries_types();

struct TimeseriesPeriods {
  std::vector<core::FundamentalPeriod> periods;  // annual first, then by period end
  core::FundamentalsCoverage coverage = core::FundamentalsCoverage::None;
};

// The periods of a decoded answer, source Yahoo, the symbol upper-cased; unusable points
// (null, a bad date, no or a non-finite value) are passed over.
TimeseriesPeriods periods_from_answer(const TimeseriesBody& body, std::string_view ticker);

// Full with two annual periods that have a revenue, Partial with any value, else None.
core::FundamentalsCoverage coverage_of(const std::vector<core::FundamentalPeriod>& periods);

// GET the time series from `now` minus 4,015 days to `now`. 404 gives no periods; errors:
// "yahoo fundamentals send: {}", "yahoo fundamentals http {status} for {SYMBOL}",
// "yahoo fundamentals body: {}", "yahoo fundamentals parse: {}".
vek::Result<TimeseriesPeriods, DataError> fetch_timeseries(const YahooFundamentalsClient& client,
                                                           std::string_view ticker,
                                                           std::chrono::system_clock::time_point now);

}  // namespace vek::data::yahoo_fundamentals
