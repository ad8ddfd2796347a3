#pragma once
// The valuation module's record: the selected multiple's history in the window, one row per
// multiple against its own history and the related companies, the period-end multiples of
// the chosen frequency, and the enterprise-value bridge of the latest period. Pure over
// plain inputs; the module's effect reads the page's signals into them and replaces the
// whole record on every change.

#include <array>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/currency.h"
#include "core/datetime.h"
#include "core/decimal.h"
#include "core/derivation.h"
#include "core/fundamentals/fundamentals.h"
#include "core/fundamentals/multiples.h"
#include "core/overview.h"
#include "core/records.h"

namespace vek::app::security::valuation {

inline constexpr std::array<core::MultipleKind, core::MultipleKind::kCount> kMultiples = {
    core::MultipleKind::PeLtm, core::MultipleKind::TevRevenue, core::MultipleKind::TevEbitda,
    core::MultipleKind::PriceBook, core::MultipleKind::PriceSales};

// The stored key exactly ("pe_ltm" …); anything else, the empty text included, is P/E.
core::MultipleKind selected_multiple(std::string_view key);
// The chip's tooltip: "Price over trailing twelve-month EPS" and so on.
std::string_view multiple_description(core::MultipleKind kind);
// "1Y", "3Y", "5Y", "10Y", "Max".
std::string_view window_label(core::ValuationWindow window);

// "st", "nd", "rd" for a last digit 1, 2, 3 outside 11 to 13, else "th".
std::string_view ordinal_suffix(uint32_t n);

// One multiple against its own history in the window: the row of the module's list.
struct MultipleHistoryRow {
  std::string label;
  std::optional<core::Decimal> current;
  std::optional<uint32_t> percentile_rank;  // among the earlier points; two points at least
  std::optional<core::Quartiles> quartiles;
  std::optional<core::Decimal> related_median;  // the peers' (the security's own left out)
  std::optional<core::Decimal> vs_related;      // current ÷ related median
  std::optional<core::Derivation> derivation;
  friend bool operator==(const MultipleHistoryRow&, const MultipleHistoryRow&) = default;
};

struct PeriodMultiplesRow {
  std::string label;  // "FY24" or "Mar 24"
  std::array<std::optional<core::Decimal>, core::MultipleKind::kCount> values;
  std::optional<std::string> link;  // the filing's index page
  friend bool operator==(const PeriodMultiplesRow&, const PeriodMultiplesRow&) = default;
};

struct BridgeView {
  std::string caption;  // where shares, debt and cash come from
  std::optional<std::string> link;
  core::TevBridge bridge;
  core::Date price_date{};
  core::Currency currency = core::Currency::USD;
  friend bool operator==(const BridgeView&, const BridgeView&) = default;
};

struct ValuationView {
  std::vector<std::pair<core::Date, core::Decimal>> history;  // the selected multiple
  std::vector<MultipleHistoryRow> stats;                      // one per multiple, in order
  std::vector<PeriodMultiplesRow> period_rows;
  std::optional<BridgeView> bridge;
  std::string window_label;
  std::optional<core::Quartiles> quartiles;  // of `history`
  bool has_fundamentals = false;
  friend bool operator==(const ValuationView&, const ValuationView&) = default;
};

using PeriodsBySymbol = std::map<std::string, std::vector<core::FundamentalPeriod>>;
using OverviewsBySymbol = std::map<std::string, core::CompanyOverview>;

// What the record is built from, in the order the module reads the page's signals.
struct ValuationInputs {
  std::optional<std::string> symbol;
  const PeriodsBySymbol* periods = nullptr;
  const OverviewsBySymbol* overviews = nullptr;
  std::string bars_symbol;  // the loaded price history's; another symbol's counts as none
  std::span<const core::PriceBar> bars;
  std::string multiple_key;
  std::optional<uint64_t> cik;
  core::ValuationWindow window;
  bool annual = true;  // else quarterly rows
  // The peers the page compares the security with (its peer comparison's list), whose median
  // each multiple's row reads; none: the overview's related companies.
  std::optional<std::vector<std::string>> peers;
};

ValuationView build_view(const ValuationInputs& in);

// The five rows from each multiple's points in the window, with the related companies'
// values per multiple and the window's label. With `as_of` (the last bar's day), a multiple
// without a point on that day has no current value: an older point is history, not now.
std::vector<MultipleHistoryRow> multiple_stats(
    std::span<const std::pair<core::MultipleKind, std::vector<std::pair<core::Date, core::Decimal>>>> series,
    const std::map<core::MultipleKind::Kind, std::vector<core::Decimal>>& related,
    std::string_view window_label, std::optional<core::Date> as_of = std::nullopt);

}  // namespace vek::app::security::valuation
