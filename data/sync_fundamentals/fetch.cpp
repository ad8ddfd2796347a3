/*
 * Fetches one ticker's fundamentals and joins both services' periods into one list.
 * fetch_fundamentals gathers the answers, merge_periods fills and sorts them, and merged_coverage
 * then judges the merged list, so it has to come last. The functions keep no state between calls.
 */
#include "data/sync_fundamentals/fetch.h"

#include <algorithm>
#include <tuple>

#include "data/edgar/company_facts.h"
#include "data/edgar/submissions.h"
#include "data/edgar/ticker_table.h"

namespace vek::data::sync_fundamentals {

bool same_fiscal_period(core::Date a, core::Date b) {
  // The bound is strict on both sides: 16 days apart match, 17 do not. Matching does not chain: of
  // three dates 10 days apart, the first and last are 20 apart and differ.
  constexpr auto kMatchWindow = std::chrono::days(17);
  const auto distance = std::chrono::sys_days(a) - std::chrono::sys_days(b);
  return distance < kMatchWindow && distance > -kMatchWindow;
}

std::vector<core::FundamentalPeriod> merge_periods(std::vector<core::FundamentalPeriod> edgar,
                                                   const std::vector<core::FundamentalPeriod>& yahoo) {
  std::vector<core::FundamentalPeriod> merged = std::move(edgar);
  for (const core::FundamentalPeriod& y : yahoo) {
    // The source test keeps a Yahoo period from matching one that this loop appended earlier. The
    // first EDGAR match in list order wins, even if a later one is nearer.
    auto match = std::find_if(merged.begin(), merged.end(), [&](const core::FundamentalPeriod& p) {
      return p.source == core::PeriodSource::Edgar && p.freq == y.freq &&
             same_fiscal_period(p.period_end, y.period_end);
    });
    if (match == merged.end()) {
      merged.push_back(y);
      continue;
    }
    // Only absent values are taken, so an EDGAR zero stays, and so does a value filled by an
    // earlier Yahoo period. The date and source remain EDGAR's.
    for (core::PeriodValue v : core::kPeriodValues)
      if (!((*match).*v)) (*match).*v = y.*v;
  }
  // Stability keeps an EDGAR period ahead of a Yahoo one with the same frequency and end.
  std::stable_sort(merged.begin(), merged.end(), [](const auto& a, const auto& b) {
    return std::tie(a.freq, a.period_end) < std::tie(b.freq, b.period_end);
  });
  return merged;
}

core::FundamentalsCoverage merged_coverage(const std::vector<core::FundamentalPeriod>& merged,
                                           core::FundamentalsCoverage yahoo) {
  const auto annual_with_revenue = std::count_if(merged.begin(), merged.end(), [](const auto& p) {
    return p.freq == core::PeriodFreq::Annual && p.revenue.has_value();
  });
  if (annual_with_revenue >= 2) return core::FundamentalsCoverage::Full;
  // One annual revenue with Yahoo at None gives Partial; an empty list with None stays None.
  if (!merged.empty() && yahoo == core::FundamentalsCoverage::None)
    return core::FundamentalsCoverage::Partial;
  return yahoo;
}

vek::Result<FetchedFundamentals, core::CoreError> fetch_fundamentals(const FundamentalsSources& sources,
                                                                     std::string_view ticker) {
  auto yahoo = yahoo_fundamentals::fetch_timeseries(*sources.yahoo, ticker, sources.clock->wall());
  if (!yahoo) return Err(yahoo.error().to_string());

  std::vector<core::FundamentalPeriod> edgar_periods;
  FetchedFundamentals out;
  if (sources.edgar) {
    if (const auto cik = edgar::cik_for_ticker(ticker)) {
      auto facts = edgar::fetch_company_facts(*sources.edgar, *cik);
      if (!facts) return Err(facts.error().to_string());
      // The check above is for a failed request, this one for an answer without data, which leaves
      // the EDGAR periods empty.
      if (*facts)
        edgar_periods = core::xbrl::fundamental_periods(ticker, edgar::index_company_facts(**facts));
      // Asked even when the facts were missing: a company may file without XBRL.
      auto recent = edgar::fetch_submissions(*sources.edgar, *cik);
      if (!recent) return Err(recent.error().to_string());
      if (*recent) out.filings = edgar::filings_from_submissions(ticker, *cik, **recent);
    }
  }
  // Must be read before the next line moves the periods away.
  out.has_edgar_periods = !edgar_periods.empty();
  out.periods = merge_periods(std::move(edgar_periods), yahoo->periods);
  out.coverage = merged_coverage(out.periods, yahoo->coverage);
  return out;
}

}  // namespace vek::data::sync_fundamentals
