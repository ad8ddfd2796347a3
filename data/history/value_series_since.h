#pragma once
// The value series found again after a change, with what they were found from kept for
// the next time (core/valuation_since.h).

#include <optional>
#include <span>
#include <vector>

#include "core/valuation_since.h"
#include "data/history/value_series.h"

namespace vek::data::history {

// A series with what it was found from, kept by a caller that builds it again after a
// change: the holdings walked (past positions included) and their value history. Given
// the earlier one (core::valuation::Earlier), the walk values again only the days the
// change can reach; the series are the same as without it.
struct FoundSeries {
  TwrSeries series;
  std::vector<core::Holding> walked;
  std::vector<core::ValuePoint> history;
};
FoundSeries total_series_since(std::span<const core::Holding> holdings,
                               std::span<const core::Transaction> transactions,
                               const core::valuation::SecurityMap& securities,
                               const core::valuation::SeriesMap& bars, const core::valuation::DateAxis& axis,
                               const core::FxRates& fx, core::Currency base,
                               const core::valuation::Earlier* earlier);

struct FoundAccountSeries {
  std::optional<AccountTwrSeries> series;
  std::vector<core::Holding> walked;
  std::vector<core::ValuePoint> history;
};
// `earlier`, when given, has one holder per account listed.
std::vector<FoundAccountSeries> account_series_since(
    std::span<const core::Holding> holdings, std::span<const core::Account* const> accounts,
    std::span<const core::Transaction> transactions, const core::valuation::SecurityMap& securities,
    const core::valuation::SeriesMap& bars, const core::valuation::DateAxis& axis, const core::FxRates& fx,
    core::Currency base, const core::valuation::Earlier* earlier);

// Whether account_series_since would give each account listed a series, without valuing
// every day: the same accounts and rows, each walk stopping at its newest point.
std::vector<bool> account_series_found(std::span<const core::Holding> holdings,
                                       std::span<const core::Account* const> accounts,
                                       std::span<const core::Transaction> transactions,
                                       const core::valuation::SecurityMap& securities,
                                       const core::valuation::SeriesMap& bars,
                                       const core::valuation::DateAxis& axis, const core::FxRates& fx,
                                       core::Currency base);

}  // namespace vek::data::history
