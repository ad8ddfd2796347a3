/*
 * Builds the answer as a tree with FinancialsDto at its root: ticker, currency and cadence stand
 * there once, and four optional views hang below them. MetricPointDto is the shared element of the
 * growth, margin and multiple series. Amounts carry no currency of their own and are read against
 * the root's `currency`. No arithmetic happens here, so figures that depend on one another, such
 * as a TEV and its parts, agree only when the code that fills them keeps them in step.
 */
#pragma once
// The records of get_financials: statement periods with their provenance, growth
// profiles, margin lines and valuation multiples, each view present only when served.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "agent/selectors/section_status.h"
#include "agent/tools/record.h"
#include "core/datetime.h"
#include "core/decimal.h"

namespace vek::agent::dto {

// One word more than kPeriodFreqWords: a whole answer can be served as `ttm`, while a single
// statement period is `annual` or `quarterly`. The two lists are not interchangeable.
inline constexpr std::array<std::string_view, 3> kCadenceWords = {"annual", "quarterly", "ttm"};
inline constexpr std::array<std::string_view, 2> kPeriodFreqWords = {"annual", "quarterly"};
inline constexpr std::array<std::string_view, 2> kPeriodSourceWords = {"yahoo", "edgar"};
inline constexpr std::array<std::string_view, 3> kCoverageWords = {"full", "partial", "none"};
inline constexpr std::array<std::string_view, 5> kMultipleWords = {"pe_ltm", "tev_revenue", "tev_ebitda",
                                                                   "price_book", "price_sales"};

using OptionalDecimal = std::optional<vek::core::Decimal>;

struct PeriodDto {
  // The braces give a default-made record a definite date in place of an indeterminate one. It is
  // a placeholder and not a mark for "unknown", so it has to be filled.
  vek::core::Date period_end{};
  record::OneOf<kPeriodFreqWords> freq;
  std::string fiscal_label;
  // The statement lines are optional one by one, which keeps a line the source did not report
  // apart from a reported zero.
  OptionalDecimal revenue;
  OptionalDecimal gross_profit;
  OptionalDecimal operating_income;
  OptionalDecimal net_income;
  OptionalDecimal ebitda;
  // Has to be set together with `ebitda`, as false claims a reported figure. With operating income
  // of 80 and `dep_amort` of 20, a filled-in EBITDA of 100 goes with true; the same 100 taken from
  // the source goes with false.
  bool ebitda_is_derived = false;
  OptionalDecimal dep_amort;
  OptionalDecimal eps_diluted;
  OptionalDecimal shares_diluted;
  OptionalDecimal total_debt;
  OptionalDecimal cash_and_equivalents;
  OptionalDecimal total_equity;
  OptionalDecimal fcf;
  record::OneOf<kPeriodSourceWords> source;
  // Held apart from `filing_url` because the link needs the registrant's CIK as well: a period can
  // have an accession and still no link.
  std::optional<std::string> accession;
  std::optional<std::string> filing_url;

  static constexpr record::RecordInfo kRecord{
      "PeriodDto", "vek_agent::dto::financials::PeriodDto",
      "One reported statement period, with the provenance an agent needs to\ncite it: which source reported "
      "it, and \u2014 for EDGAR-sourced periods \u2014 the\naccession number and the filing's SEC index "
      "page. Amounts are in the answer's `currency`."};
  template <class Self, class V>
  static void fields(Self& s, V& v) {
    v.field("period_end", s.period_end, "Fiscal period end (statement date, not filing date), YYYY-MM-DD.");
    v.field("freq", s.freq, "Reporting cadence: `annual` or `quarterly`.");
    v.field("fiscal_label", s.fiscal_label, "Reported label, e.g. `FY2025`.");
    v.field("revenue", s.revenue);
    v.field("gross_profit", s.gross_profit);
    v.field("operating_income", s.operating_income);
    v.field("net_income", s.net_income);
    v.field("ebitda", s.ebitda, "EBITDA, reported or derived \u2014 see `ebitda_is_derived`.");
    v.field(
        "ebitda_is_derived", s.ebitda_is_derived,
        "True when `ebitda` is `operating_income + dep_amort` rather than a\nreported figure. Never cite a "
        "derived EBITDA as reported.");
    v.field("dep_amort", s.dep_amort);
    v.field("eps_diluted", s.eps_diluted);
    v.field("shares_diluted", s.shares_diluted);
    v.field("total_debt", s.total_debt);
    v.field("cash_and_equivalents", s.cash_and_equivalents);
    v.field("total_equity", s.total_equity);
    v.field("fcf", s.fcf);
    v.field("source", s.source, "`yahoo` or `edgar`.");
    v.field("accession", s.accession, "SEC accession number, for EDGAR-sourced periods.");
    v.field(
        "filing_url", s.filing_url,
        "The filing's SEC index page, when the accession and the registrant's\nCIK are both known. Fetch it "
        "with your own web tools \u2014 Vek serves the\nindex only and never retrieves document bodies.");
  }
};

struct MetricPointDto {
  vek::core::Date date{};
  vek::core::Decimal value;

  static constexpr record::RecordInfo kRecord{
      "MetricPointDto", "vek_agent::dto::financials::MetricPointDto",
      "One `(date, value)` point of a fundamentals-derived series: an amount in the\n"
      "answer's `currency`, a ratio as a fraction."};
  template <class Self, class V>
  static void fields(Self& s, V& v) {
    v.field("date", s.date, "Period end the point is dated at, YYYY-MM-DD.");
    v.field("value", s.value);
  }
};

struct GrowthMetricDto {
  std::string metric;
  std::string label;
  std::vector<MetricPointDto> series;
  // Can be shorter than `series`, so the two are matched by date and not by index. Levels of 100,
  // 110 and 121 over three years, with nothing before them, give two points of 0.10 each, the
  // first year having no comparison.
  std::vector<MetricPointDto> yoy;
  // Speaks for the last point of `series` and no earlier one. When `yoy` ends at that same date
  // with 0.08, this is 0.08; when `yoy` stops a period sooner, this is empty and the older figure
  // is not carried forward.
  OptionalDecimal cagr_1y;
  OptionalDecimal cagr_3y;
  // Growth from 100 to 161.051 over five years gives 0.10 here. With four years of history it
  // stays empty, since a four-year rate under this name would mislead.
  OptionalDecimal cagr_5y;

  static constexpr record::RecordInfo kRecord{
      "GrowthMetricDto", "vek_agent::dto::financials::GrowthMetricDto",
      "One metric's growth profile: its level series, its year-over-year series,\nthe latest year's growth "
      "and its compound annual growth over 3 and 5\nyears. At `freq` quarterly these are the security "
      "page's growth table\n(YoY, 3Y CAGR, 5Y CAGR), which reads the quarters whenever any are\nfiled; at "
      "annual and ttm the same rules over that cadence's series."};
  template <class Self, class V>
  static void fields(Self& s, V& v) {
    v.field("metric", s.metric, "Registry metric id, e.g. `revenue`.");
    v.field("label", s.label);
    v.field("series", s.series);
    v.field("yoy", s.yoy,
            "Year-over-year change per point, as a fraction. Points with no\neligible comparison (not enough "
            "history, or a non-positive prior)\nare omitted rather than reported as zero.");
    v.field("cagr_1y", s.cagr_1y,
            "YoY: the latest point's change against a year before, as a fraction,\nthe last `yoy` point's "
            "value when that point is the series' last;\nabsent when the latest point has no eligible "
            "comparison. (Named\nfor the rates beside it, it is the year's change, not a compound rate.)");
    v.field("cagr_3y", s.cagr_3y,
            "3Y CAGR and 5Y CAGR: compound annual growth over 3 and 5 years, as\nfractions. A window the "
            "history does not actually cover is absent,\nnever silently clamped to the oldest point.");
    // Sent without a text of its own: the one on `cagr_3y` describes both fields, so a change of
    // meaning in either belongs there.
    v.field("cagr_5y", s.cagr_5y);
  }
};

struct MarginLineDto {
  std::string metric;
  std::string label;
  std::vector<MetricPointDto> series;
  // Repeats the value of the newest point in `series`. Nothing links the two, so whoever changes
  // the series sets this again.
  OptionalDecimal latest;

  static constexpr record::RecordInfo kRecord{"MarginLineDto", "vek_agent::dto::financials::MarginLineDto",
                                              "One margin line's series."};
  template <class Self, class V>
  static void fields(Self& s, V& v) {
    v.field("metric", s.metric, "Registry metric id, e.g. `gross_margin`.");
    v.field("label", s.label);
    v.field("series", s.series, "Ratio per period, as a fraction (0.42 == 42%).");
    v.field("latest", s.latest, "Most recent point's value, for convenience.");
  }
};

struct MultipleDto {
  record::OneOf<kMultipleWords> multiple;
  std::string label;
  // The spacing is uneven at the end: the latest close can follow the last monthly sample by a few
  // days, so a position in the vector does not stand for a number of months.
  std::vector<MetricPointDto> series;
  OptionalDecimal current;
  OptionalDecimal p25;
  OptionalDecimal median;
  OptionalDecimal p75;
  // A whole number on a 0-100 scale, unlike the growth and margin ratios in these records, which
  // are fractions. The type does not enforce the upper bound.
  std::optional<uint32_t> percentile_rank;

  static constexpr record::RecordInfo kRecord{
      "MultipleDto", "vek_agent::dto::financials::MultipleDto",
      "One valuation multiple: its sampled history, where it stands today, and\nthe band it has traded in."};
  template <class Self, class V>
  static void fields(Self& s, V& v) {
    // The words are typed out in this text by hand, so a change to kMultipleWords has to be
    // repeated here.
    v.field("multiple", s.multiple, "`pe_ltm`, `tev_revenue`, `tev_ebitda`, `price_book`, or `price_sales`.");
    v.field("label", s.label);
    v.field("series", s.series, "Monthly samples plus the latest close, oldest first.");
    v.field("current", s.current, "Value at the latest close.");
    v.field("p25", s.p25, "25th percentile of the sampled history.");
    v.field("median", s.median);
    v.field("p75", s.p75, "75th percentile of the sampled history.");
    v.field("percentile_rank", s.percentile_rank,
            "Where `current` ranks within its own sampled history, 0-100.");
  }
};

struct TevBridgeDto {
  vek::core::Decimal price;
  vek::core::Decimal shares;
  vek::core::Decimal market_cap;
  OptionalDecimal total_debt;
  OptionalDecimal cash;
  // A market cap of 1000 with debt of 300 and no cash line gives 1300. `cash` itself then stays
  // empty, which is how a reader tells an assumed zero from a reported one.
  OptionalDecimal tev;
  vek::core::Date as_of{};

  static constexpr record::RecordInfo kRecord{
      "TevBridgeDto", "vek_agent::dto::financials::TevBridgeDto",
      "The market-cap-to-enterprise-value bridge at the latest close; amounts in the\n"
      "answer's `currency`."};
  template <class Self, class V>
  static void fields(Self& s, V& v) {
    v.field("price", s.price);
    v.field("shares", s.shares);
    v.field("market_cap", s.market_cap);
    v.field("total_debt", s.total_debt);
    v.field("cash", s.cash);
    v.field("tev", s.tev, "`market_cap + total_debt - cash`, treating a missing debt or cash\nline as zero.");
    v.field("as_of", s.as_of);
  }
};

struct MultiplesViewDto {
  std::vector<MultipleDto> multiples;
  // Optional as a whole because price, shares and market cap are required inside it: without them
  // there is no bridge to give, while `multiples` can still be sent.
  std::optional<TevBridgeDto> tev_bridge;

  static constexpr record::RecordInfo kRecord{
      "MultiplesViewDto", "vek_agent::dto::financials::MultiplesViewDto",
      "The `multiples` view: one entry per multiple, plus the TEV bridge."};
  template <class Self, class V>
  static void fields(Self& s, V& v) {
    v.field("multiples", s.multiples);
    v.field("tev_bridge", s.tev_bridge);
  }
};

struct FinancialsDto {
  std::string ticker;
  std::string currency;
  record::OneOf<kCadenceWords> freq;
  uint32_t periods_returned = 0;
  // The optional around the vector keeps two cases apart: no value means the view was not served,
  // an empty vector means it was served and had no rows.
  std::optional<std::vector<PeriodDto>> statements;
  std::optional<std::vector<GrowthMetricDto>> growth;
  std::optional<std::vector<MarginLineDto>> margins;
  std::optional<MultiplesViewDto> multiples;
  std::vector<selectors::SectionStatusDto> views;
  std::optional<vek::core::Instant> fetched_at;
  // No value and the word `none` differ: the first means there is no marker, the second is a
  // marker stating that the security has no income statement.
  std::optional<record::OneOf<kCoverageWords>> coverage;
  // Starts as true, so a record whose freshness was not worked out reads as out of date and not as
  // current.
  bool stale = true;

  static constexpr record::RecordInfo kRecord{"FinancialsDto", "vek_agent::dto::financials::FinancialsDto",
                                              "`get_financials` output. Views the caller did not request are "
                                              "absent;\n`views` reports what was served."};
  template <class Self, class V>
  static void fields(Self& s, V& v) {
    using record::Absent;
    v.field("ticker", s.ticker);
    v.field("currency", s.currency,
            "ISO 4217 code every amount in this answer is in (statement lines, EPS, the TEV\n"
            "bridge): the company's reporting currency as its stored overview gives it, else USD.");
    v.field("freq", s.freq, "Cadence served: `annual`, `quarterly`, or `ttm`.");
    v.field("periods_returned", s.periods_returned, "How many periods this response actually carries.");
    // The empty text only fills the third place so that Absent::Omit can be passed as the fourth
    // argument. Omit is what leaves an unserved view out of the answer; `views` still reports on
    // it.
    v.field("statements", s.statements, "", Absent::Omit);
    v.field("growth", s.growth, "", Absent::Omit);
    v.field("margins", s.margins, "", Absent::Omit);
    v.field("multiples", s.multiples, "", Absent::Omit);
    v.field("views", s.views, "Per-view outcome, in the registry's declaration order.");
    v.field("fetched_at", s.fetched_at, "When the fundamentals sweep last refreshed this ticker.");
    v.field("coverage", s.coverage,
            "Sweep coverage marker: `full`, `partial`, or `none`. `none` is a\ndeliberate negative-cache "
            "entry for "
            "a security with no income\nstatement (an ETF, a money-market fund), not a fetch failure.");
    v.field("stale", s.stale, "True when the stored history is past the sweep's staleness window.");
  }
};

}  // namespace vek::agent::dto
