#pragma once
// A subject company beside its peers: comparison tables with ranks, summaries and the
// provenance of every value, and the points of a valuation-versus-growth scatter.

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/currency.h"
#include "core/decimal.h"
#include "core/derivation.h"
#include "core/fundamentals/period.h"
#include "core/overview.h"

namespace vek::core {

struct CompTemplate {
  enum Kind : uint8_t { TradingMultiples, Growth, Profitability, Leverage };
  Kind kind = TradingMultiples;

  constexpr CompTemplate() = default;
  constexpr CompTemplate(Kind k) : kind(k) {}  // NOLINT: kinds convert implicitly

  // "trading_multiples", "growth", "profitability", "leverage".
  std::string_view id() const;
  static std::optional<CompTemplate> from_id(std::string_view id);
  // The column labels, in order.
  std::span<const std::string_view> columns() const;

  friend constexpr bool operator==(CompTemplate a, CompTemplate b) { return a.kind == b.kind; }
};

struct CompCell {
  std::optional<Decimal> value;  // as stored, never rounded
  std::optional<uint32_t> rank;  // 1 for the largest; ties share the rank
  std::optional<uint32_t> rank_of;
  std::optional<Derivation> derivation;
  friend bool operator==(const CompCell&, const CompCell&) = default;
};

struct CompRow {
  std::string ticker;
  std::string name;
  std::vector<CompCell> cells;
  bool is_subject = false;
  Currency currency = Currency::USD;  // the company's own, for its amounts
  friend bool operator==(const CompRow&, const CompRow&) = default;
};

struct CompTable {
  std::vector<std::string> columns;
  std::vector<CompRow> rows;
  // One per column, over the peers: the subject's own value is left out (a table without a
  // subject summarises every row).
  std::vector<std::optional<Decimal>> min, median, avg, max;
  // Per column, the currency an amount column ranks and sums up in (none for ratios): a row
  // whose amount is in another currency keeps its value but has no rank there and stays out
  // of the summaries.
  std::vector<std::optional<Currency>> rank_currency;
  std::vector<size_t> left_out;  // per column, the rows so left out
  friend bool operator==(const CompTable&, const CompTable&) = default;
};

struct ScatterMetric {
  enum Kind : uint8_t { RevCagr3y, RevYoy, EpsGrowth, TevEbitda, Pe, Ps, TevRev };
  Kind kind = RevCagr3y;

  constexpr ScatterMetric() = default;
  constexpr ScatterMetric(Kind k) : kind(k) {}  // NOLINT: kinds convert implicitly

  // Exact key: "rev_cagr_3y", "rev_yoy", "eps_growth", "tev_ebitda", "pe", "ps", "tev_rev".
  static std::optional<ScatterMetric> parse(std::string_view text);
  std::string_view key() const;
  bool is_growth() const { return kind <= EpsGrowth; }

  friend constexpr bool operator==(ScatterMetric a, ScatterMetric b) { return a.kind == b.kind; }
  friend constexpr auto operator<=>(ScatterMetric a, ScatterMetric b) { return a.kind <=> b.kind; }
};

struct ScatterPoint {
  std::string ticker;
  std::string name;
  Decimal x;
  Decimal y;
  bool is_subject = false;
  friend bool operator==(const ScatterPoint&, const ScatterPoint&) = default;
};

// (ticker as the caller resolved it, its overview), in the caller's order.
using PeerCompany = std::pair<std::string, CompanyOverview>;
// Ticker to value, per scatter metric.
using MetricValues = std::map<ScatterMetric, std::map<std::string, Decimal>>;
// Ticker to the (start, end) periods of its 3-year revenue growth window.
using CagrWindows = std::map<std::string, std::pair<FundamentalPeriod, FundamentalPeriod>>;
// Ticker to its stored periods, oldest first.
using PeriodsByTicker = std::map<std::string, std::vector<FundamentalPeriod>>;

namespace comps {

// Trimmed and upper-cased, subject first, empties and repeats dropped.
std::vector<std::string> normalize_tickers(std::string_view subject, std::span<const std::string> peers);

// "Yahoo", or "EDGAR" with the accession number when there is one.
std::string source_label(const FundamentalPeriod& p);

// Provenance text of a percent: +12.3%. A fraction too large to write in percent has no text.
// (Multiples are written by `money_fmt::multiple_text`.)
std::optional<std::string> cell_percent_text(const Decimal& v);

// An amount column (market cap) ranks and summarises only the rows in one currency, raw
// amounts in two currencies being no comparison: the subject's when it has the amount, else
// the one most rows with an amount share (the first such row's on a tie).
CompTable build_table(std::string_view subject, std::span<const PeerCompany> peers,
                      const std::map<std::string, Decimal>& rev_cagr, const CagrWindows& windows,
                      CompTemplate tmpl);

// The labels of the Min, Median, Avg and Max rows: "Peer min" … "Peer max" beside a subject,
// whose own value they leave out; "Min" … "Max" in a table without one.
std::array<std::string_view, 4> summary_labels(const CompTable& table);

// The table as CSV: "Ticker,Name" and the column headers, one line per row (cells as plain
// decimals, empty when absent), then "Peer min", "Peer median", "Peer avg" and "Peer max" with
// an empty name ("Min", "Median", "Avg" and "Max" in a table without a subject).
// Every line ends with a line feed. Text fields come from market data: one holding a comma,
// a double quote or a line break is quoted, and one a spreadsheet would run as a formula is
// written after a single quote.
std::string table_csv(const CompTable& table);

// The ticker's entry of a non-empty map of the metric, else the overview's own figure for
// tev_ebitda, pe and ps.
std::optional<Decimal> axis_value(ScatterMetric m, std::string_view ticker, const CompanyOverview& o,
                                  const MetricValues& values);

// Peer-set order; companies lacking either value are left out.
std::vector<ScatterPoint> scatter_points(std::string_view subject, std::span<const PeerCompany> peers,
                                         const MetricValues& values, ScatterMetric x, ScatterMetric y);

}  // namespace comps

namespace derivation {
// The provenance of a 3-year revenue growth figure between two annual periods; none when
// either lacks revenue, the end is not later than the start, or the value has no text.
std::optional<Derivation> explain(const FundamentalPeriod& start, const FundamentalPeriod& end,
                                  const Decimal& value);
}  // namespace derivation

namespace comps_input {
// The 3-year revenue growth window of every normalised ticker that has one.
CagrWindows build(std::string_view subject, std::span<const std::string> peers,
                  const PeriodsByTicker& periods);
// rev_cagr_3y, rev_yoy and eps_growth of every normalised ticker that has them.
MetricValues build_growth(std::string_view subject, std::span<const std::string> peers,
                          const PeriodsByTicker& periods);
}  // namespace comps_input

}  // namespace vek::core
