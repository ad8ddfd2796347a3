#pragma once
// What the market-data loaders answer the window: a security's research, holders, bars and
// fundamentals, a tag's member series, chart events and market snapshots, and the per-symbol
// caches the window keeps of them.

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/datetime.h"
#include "core/filing.h"
#include "core/fundamentals/period.h"
#include "core/overview.h"
#include "core/records.h"
#include "core/split_adjust.h"
#include "data/repo/fundamentals.h"

namespace vek::app::state {

// A point of a chart series: Unix seconds and the value.
using SeriesPoint = std::pair<int64_t, double>;
using SharedSeries = std::shared_ptr<const std::vector<SeriesPoint>>;

struct HolderKey {
  std::string kind;
  std::string holder;
  friend auto operator<=>(const HolderKey&, const HolderKey&) = default;
};

// What the security page's research modules show: local data first, then the refreshed.
struct SecurityResearch {
  std::string symbol;  // upper case: the security it is about, also without an overview
  std::optional<core::CompanyOverview> overview;
  std::vector<core::PriceBar> prices;
  core::split_adjust::Splits splits;  // the ledger's, which returns and the chart read the prices across
  std::optional<core::Quote> quote;   // stored live; the header weighs it against the last bar
  std::vector<core::PriceBar> benchmark_prices;
  std::string benchmark_symbol;
  std::vector<std::pair<core::Date, uint64_t>> short_interest;  // oldest first
  std::map<HolderKey, std::vector<std::pair<core::Date, core::Decimal>>> holders;
  bool prices_pending = false;
  friend bool operator==(const SecurityResearch&, const SecurityResearch&) = default;
};

// The holder snapshots of one symbol by (kind, holder), each oldest first.
struct HolderSnapshots {
  std::string symbol;
  std::map<HolderKey, std::vector<std::pair<core::Date, core::Decimal>>> holders;
  friend bool operator==(const HolderSnapshots&, const HolderSnapshots&) = default;
};

// The bars a chart asked for, with the number of its request, in the service's order.
struct PriceBars {
  uint64_t sequence = 0;
  std::string symbol;
  std::string interval;
  std::vector<core::PriceBar> bars;
  friend bool operator==(const PriceBars&, const PriceBars&) = default;
};

// A tag's chart draws its first twelve members; the members table shows every member's trend.
inline constexpr size_t kChartedTagMembers = 12;

struct TagInsights {
  std::vector<std::pair<std::string, SharedSeries>> members;  // ticker, series: the charted members
  // The members past the charted ones, with their last weeks only: the table's trend lines.
  std::vector<std::pair<std::string, SharedSeries>> sparklines;
  std::optional<std::pair<std::string, SharedSeries>> benchmark;
  friend bool operator==(const TagInsights&, const TagInsights&) = default;
};

// One marker of the chart's event ribbon: a company's earnings or a filing.
struct ChartEvent {
  enum class Kind : uint8_t { Earnings, Filing };
  Kind kind = Kind::Earnings;
  int64_t time = 0;  // Unix seconds, 00:00 UTC of `date`
  core::Date date{};
  // Earnings
  std::string period;
  std::optional<core::Decimal> eps_actual;
  std::optional<core::Decimal> eps_estimate;
  core::Currency currency = core::Currency::USD;  // the overview's, which the EPS figures are in
  bool upcoming = false;
  // Filing
  std::string form;
  core::FilingFamily family;
  std::string accession;
  std::optional<core::Date> report_date;
  std::string url;
  friend bool operator==(const ChartEvent&, const ChartEvent&) = default;
};

struct MarketEventsEntry {
  std::string symbol;
  std::vector<ChartEvent> events;  // by time
  friend bool operator==(const MarketEventsEntry&, const MarketEventsEntry&) = default;
};

struct MarketSnapshotEntry {
  std::optional<double> change_pct;
  std::string symbol;
  std::string label;
  std::string last;                  // two decimals; empty without a quote
  std::optional<std::string> as_of;  // RFC 3339, with a quote only
  SharedSeries series;               // by time; null or empty without bars
  friend bool operator==(const MarketSnapshotEntry&, const MarketSnapshotEntry&) = default;
};

struct FundamentalsPeriods {
  std::string symbol;
  std::vector<core::FundamentalPeriod> periods;
};
struct FundamentalsOverview {
  std::string symbol;
  std::optional<core::CompanyOverview> overview;
};
struct FundamentalsFilings {
  std::string symbol;
  std::vector<data::repo::Filing> filings;
};

// The window's per-symbol market-data caches; each replaced whole on change.
using OverviewCache = std::shared_ptr<const std::map<std::string, core::CompanyOverview>>;
using MarketEventMap = std::shared_ptr<const std::map<std::string, MarketEventsEntry>>;
using MarketSnapshotMap = std::shared_ptr<const std::map<std::string, MarketSnapshotEntry>>;
using PeriodsCache = std::shared_ptr<const std::map<std::string, std::vector<core::FundamentalPeriod>>>;
using FilingsCache = std::shared_ptr<const std::map<std::string, std::vector<data::repo::Filing>>>;

}  // namespace vek::app::state
