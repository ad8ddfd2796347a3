/*
 * Gathers up to four requested views under PerformanceDto, plus price returns that depend on the
 * scope and not on the request. Figures are held as text, already rounded for display, so a reader
 * parses them before doing arithmetic. SeriesPointDto serves both the valuation series, where
 * values are money, and the benchmark comparison, where they are growth from 1.0. Several records
 * repeat the range, the base currency or the time of the answer, and nothing here keeps those
 * copies equal. An empty optional stands for a figure that is unknown or does not apply, not for
 * zero.
 */
#pragma once
// The records of get_performance: returns with the trailing-period table, statistics, one
// page of the valuation series, and the benchmark comparison, each served only when asked
// for, with one outcome per view.

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "agent/cursor/cursor.h"
#include "agent/selectors/section_status.h"
#include "agent/tools/record.h"
#include "core/datetime.h"

namespace vek::agent::dto {

inline constexpr std::array<std::string_view, 3> kScopeWords = {"portfolio", "account", "security"};

// What `prices_as_of` says, in the returns and the metrics alike.
inline constexpr const char* kPricesAsOfText =
    "Present when the stored values stop a week or more before the range's last\nday: the day of the "
    "last one, YYYY-MM-DD, whose prices the figures carry forward\nto `last_date`, as the window notes it "
    "(\"Data to\" the day).";

struct SeriesPointDto {
  std::string date;
  // Text, so it has to be parsed before it is compared: as strings, "9.5" sorts after "12.0".
  std::string value;
  // Empty means the cost is not known for that day, so a chart should break the line there and not
  // draw it down to zero.
  std::optional<std::string> basis;

  friend bool operator==(const SeriesPointDto&, const SeriesPointDto&) = default;

  static constexpr record::RecordInfo kRecord{
      "SeriesPointDto", "vek_agent::dto::SeriesPointDto",
      "Single data point in a time series (for metrics, performance data, etc.).\n`basis` is set only by "
      "`get_valuation_series`, where it carries the\nrunning cost-basis total for that date; every other "
      "producer leaves it\n`None`."};
  template <class Self, class V>
  static void fields(Self& s, V& v) {
    v.field("date", s.date);
    v.field("value", s.value, "In the answer's `base_currency`, as every amount of the series.");
    v.field("basis", s.basis,
            "In the answer's `base_currency`: each lot at its trade date's rate, what was paid. "
            "Null from the day an account kept by snapshots in the scope first holds something: "
            "its cost is in no lot.");
  }
};

// The four windows stand or fall one by one: prices that reach back two years can fill `one_year`
// and leave `five_year` empty.
struct PeriodReturnsDto {
  std::optional<std::string> ytd;
  std::optional<std::string> one_year;
  std::optional<std::string> three_year;
  // The return over the whole five years, not a yearly rate: growth of 10% a year for five years
  // shows as "61.1", not "10.0".
  std::optional<std::string> five_year;

  static constexpr record::RecordInfo kRecord{
      "PeriodReturnsDto", "vek_agent::dto::PeriodReturnsDto",
      "The scope's time-weighted returns over the ranges running back from today,\neach a percentage string "
      "(e.g. \"12.5\" for +12.5%, at one place): the `twr_pct` a call with\nthat range (\"ytd\", \"1y\", "
      "\"3y\", \"5y\") "
      "gives for the same scope, as the\nPerformance page shows it. For a security this is the holding's "
      "return,\nwhich its buys and sells shape; the price returns its page's tiles show\nare "
      "`PerformanceDto::price_returns`. Null where that range holds fewer\nthan two stored points (prices "
      "that stopped before it began)."};
  template <class Self, class V>
  static void fields(Self& s, V& v) {
    v.field("ytd", s.ytd, "Time-weighted return from the start of this calendar year to today.");
    v.field("one_year", s.one_year, "Time-weighted return over the year to today (range \"1y\").");
    v.field("three_year", s.three_year, "Time-weighted return over the three years to today.");
    v.field("five_year", s.five_year, "Time-weighted return over the five years to today.");
  }
};

// A price of 90 at `to_date` against 80 on a window's first day gives (90 / 80 - 1) x 100, sent as
// "12.50". The two decimal places set these apart from the time-weighted returns, which have one;
// the two kinds answer different questions and should not be compared as if equal.
struct PriceReturnsDto {
  // Required, and shared by the four windows: they differ in where they start and not in where
  // they end. It can lie before today, as on a day without a close.
  std::string to_date;
  std::optional<std::string> ytd;
  std::optional<std::string> one_year;
  std::optional<std::string> three_year;
  std::optional<std::string> five_year;
  // One flag for the whole record: it says that some starting price was adjusted, not which. With
  // a later split of ratio 4, a close of 200 is read as 50, so a price of 60 now is a return of
  // 20% and not a fall of 70%.
  bool split_adjusted = false;

  static constexpr record::RecordInfo kRecord{
      "PriceReturnsDto", "vek_agent::dto::PriceReturnsDto",
      "A security's trailing price returns over the windows that run back from\ntoday, as every range of "
      "that name does (\"ytd\", \"1y\", \"3y\", \"5y\"), each a\npercentage string at two places (e.g. "
      "\"12.50\" for "
      "+12.5%): (price at `to_date` / price\non the window's first day - 1) x 100, the figures its page's "
      "tiles show\n(\"1Y Price Return\"). A bar's price is its adjusted "
      "close,\nelse its close read across the splits the ledger holds. They do not depend\non what was "
      "held or when; null where the bars do not reach back that far,\nor where no bar lies after the "
      "window's first day."};
  template <class Self, class V>
  static void fields(Self& s, V& v) {
    v.field("to_date", s.to_date,
            "The day of the last close on or before today, YYYY-MM-DD: the price every\nwindow ends on.");
    // The base may be a close from December: when 1 January has no bar, the last one before it is
    // used.
    v.field("ytd", s.ytd, "From the last close on or before 1 January of this year.");
    v.field("one_year", s.one_year, "Over the 12 months to today.");
    v.field("three_year", s.three_year, "Over the 36 months to today.");
    v.field("five_year", s.five_year, "Over the 60 months to today.");
    v.field("split_adjusted", s.split_adjusted,
            "True when a price one of these returns starts from was divided by the\nratio of a later split "
            "the ledger holds, its bar carrying no adjusted close.");
  }
};

struct ReturnsDto {
  std::optional<std::string> twr_pct;
  // A yearly rate, whereas `twr_pct` covers the window as it is. Over two years with no money
  // moved, a value growing from 100 to 121 gives a `twr_pct` of 21.0 and about 10.0 here, so a gap
  // between the two does not by itself show good or bad timing.
  std::optional<std::string> mwr_pct;
  // Runs back from today whatever `range` was asked for. It is not optional, so the object is
  // present even when its four members are empty.
  PeriodReturnsDto period;
  std::string range;
  // The days the figures really cover, which can be fewer than `range` suggests: a scope whose
  // first activity was eight months ago starts there even for a "1y" call.
  std::optional<std::string> first_date;
  std::optional<std::string> last_date;
  std::optional<std::string> prices_as_of;
  vek::core::Instant as_of{};

  static constexpr record::RecordInfo kRecord{
      "ReturnsDto", "vek_agent::dto::ReturnsDto",
      "Portfolio, account or holding return summary: for the portfolio and its\naccounts the figures the "
      "Performance page shows for the same range,\naccounts and base currency; for a security the return of "
      "the holding (what\nwas held of it, valued daily), not its price return. `twr_pct`\n(time-weighted) "
      "and "
      "`mwr_pct` (money-weighted, a yearly rate) "
      "are in percent (12.5 == +12.5%),\nas every `_pct` field an agent reads, each at the one "
      "place the page writes it."};
  template <class Self, class V>
  static void fields(Self& s, V& v) {
    v.field("twr_pct", s.twr_pct,
            "Time-weighted return over the window's points, from the scope's first\nactivity on; null "
            "when it is unknown (its first growth value is zero, or the window\nholds fewer than two stored "
            "points: "
            "prices that stopped before it\nbegan), as the page shows \"\u2014\", never 0.");
    v.field(
        "mwr_pct", s.mwr_pct,
        "Money-weighted yearly rate: the window's first value put in, the money\nput in and taken out "
        "(deposits, withdrawals, shares moved in or out at\ntheir value, and for an account whose cash the "
        "record does not follow its\ntrades), and the last value taken out on `last_date`. Null "
        "over\nfewer than 90 days or when no rate solves. For a security its own buys\nand sells are the "
        "money.");
    v.field("period", s.period);
    v.field("range", s.range);
    v.field("first_date", s.first_date, "The first day the window's figures cover, YYYY-MM-DD.");
    v.field("last_date", s.last_date, "The last day the window's figures cover, YYYY-MM-DD.");
    // Shares its text with the same field of PerfMetricsDto, so a new wording in the constant
    // changes both.
    v.field("prices_as_of", s.prices_as_of, kPricesAsOfText, record::Absent::Omit);
    v.field("as_of", s.as_of);
  }
};

struct PerfMetricsDto {
  std::string range;
  std::optional<std::string> total_return_pct;
  // A total return of 21% over two years becomes about 10.0 here. The test is the span from
  // `first_date` to `last_date`, not the range's name, so a "1y" call on a scope eight months old
  // leaves this empty while `total_return_pct` is filled.
  std::optional<std::string> annualized_return_pct;
  std::optional<std::string> annualized_volatility_pct;
  // Carries its own minus sign: a fall from a high of 200 to 150 is -25.0, and a window without a
  // fall gives zero. Code that puts a minus in front would turn a loss into a gain.
  std::optional<std::string> max_drawdown_pct;
  std::optional<std::string> mwr_pct;
  // Negative when more left than came in: 500 paid in and 800 taken out make -300.
  std::optional<std::string> net_contributions;
  // With a last value of 1300, a first value of 1000 and net contributions of 200, the gain is
  // 100. When the window starts with the history the first value counts as 0, so contributions of
  // 1200 against the same 1300 also give 100.
  std::optional<std::string> market_gain;
  std::optional<std::string> first_date;
  std::optional<std::string> last_date;
  std::optional<std::string> prices_as_of;
  std::string base_currency;
  vek::core::Instant as_of{};

  static constexpr record::RecordInfo kRecord{
      "PerfMetricsDto", "vek_agent::dto::PerfMetricsDto",
      "At-a-glance performance statistics for one time window, the figures the\nPerformance page shows for "
      "the same range, accounts and base currency.\nEvery `_pct` field is in percent (12.5 == 12.5%), as "
      "the page shows it,\nat its one place; none is to be multiplied by 100 again. The two amounts are in "
      "`base_currency`."};
  template <class Self, class V>
  static void fields(Self& s, V& v) {
    v.field("range", s.range);
    v.field("total_return_pct", s.total_return_pct, "Time-weighted return over the window, as `twr_pct`.");
    v.field(
        "annualized_return_pct", s.annualized_return_pct,
        "The time-weighted return as a yearly rate over the days the window's points\nspan (`first_date` to "
        "`last_date`), the Performance page's Annualized. Null when\nthe figures cover less than a year: a "
        "shorter return is not scaled up to one.");
    v.field("annualized_volatility_pct", s.annualized_volatility_pct,
            "The Performance page's Volatility: the daily returns' spread as a yearly figure, in percent.");
    v.field(
        "max_drawdown_pct", s.max_drawdown_pct,
        "The Performance page's Max Drawdown: the deepest fall from a high within the\nwindow, in percent "
        "at or below zero (-14.96 == a fall of 14.96%).");
    v.field("mwr_pct", s.mwr_pct, "Money-weighted yearly rate, as `ReturnsDto::mwr_pct`.");
    v.field(
        "net_contributions", s.net_contributions,
        "The Performance page's Net Contributions: money put in less money taken\nout over the window "
        "(deposits and withdrawals, shares moved in or out at\ntheir value, and what an account whose cash "
        "the record does not follow\ntraded), in `base_currency`. Null for a security.");
    v.field("market_gain", s.market_gain,
            "The Performance page's Market Gain for the range: the window's last value\nless its first (0 "
            "when the window starts with the history) less\n`net_contributions`, in `base_currency`. Not "
            "the overview's Total G/L\n(unrealized plus realized gain). Null for a security, and where "
            "the\nwindow "
            "holds fewer than two stored points.");
    v.field("first_date", s.first_date, "The first day the window's figures cover, YYYY-MM-DD.");
    v.field("last_date", s.last_date, "The last day the window's figures cover, YYYY-MM-DD.");
    v.field("prices_as_of", s.prices_as_of, kPricesAsOfText, record::Absent::Omit);
    v.field("base_currency", s.base_currency,
            "ISO 4217 code the underlying valuation series was reconstructed in, and\nthe currency of "
            "`net_contributions` and `market_gain`.");
    v.field("as_of", s.as_of);
  }
};

struct ValuationSeriesDto {
  // Holds one page's points, so a return or a drawdown worked out from them covers that page
  // alone; the figures for the full window are in the returns and metrics records.
  std::vector<SeriesPointDto> points;
  cursor::PageMeta page;

  static constexpr record::RecordInfo kRecord{"ValuationSeriesDto", "vek_agent::dto::ValuationSeriesDto",
                                              "One page of a portfolio valuation series."};
  template <class Self, class V>
  static void fields(Self& s, V& v) {
    v.field("points", s.points);
    v.field("page", s.page);
  }
};

struct BenchmarkCompareDto {
  std::string range;
  std::string benchmark_symbol;
  // Growth and not money: 1.25 means 25% above the start of the window. Both series start from
  // 1.0, which is what makes them comparable, and `basis` stays empty in their points.
  std::vector<SeriesPointDto> portfolio_series;
  std::vector<SeriesPointDto> benchmark_series;
  std::string base_currency;
  vek::core::Instant as_of{};

  static constexpr record::RecordInfo kRecord{
      "BenchmarkCompareDto", "vek_agent::dto::BenchmarkCompareDto",
      "Portfolio vs. benchmark growth comparison, both series normalized to 1.0\nat the start of the "
      "requested window."};
  template <class Self, class V>
  static void fields(Self& s, V& v) {
    v.field("range", s.range);
    v.field("benchmark_symbol", s.benchmark_symbol);
    v.field("portfolio_series", s.portfolio_series);
    v.field("benchmark_series", s.benchmark_series);
    v.field("base_currency", s.base_currency,
            "ISO 4217 code the portfolio series was reconstructed in before\nnormalization. The benchmark "
            "series is normalized growth and carries\nno currency of its own.");
    v.field("as_of", s.as_of);
  }
};

struct PerformanceDto {
  record::OneOf<kScopeWords> scope;
  // Empty for the whole portfolio, which names neither an account nor a ticker.
  std::optional<std::string> id;
  std::string range;
  std::optional<ReturnsDto> returns;
  std::optional<PerfMetricsDto> metrics;
  std::optional<ValuationSeriesDto> valuation_series;
  std::optional<BenchmarkCompareDto> benchmark;
  // Driven by the scope, so it can be present when `include` asked for other views, and its
  // absence for a portfolio or an account is no failure.
  std::optional<PriceReturnsDto> price_returns;
  // The metrics and benchmark records carry a base currency too; whoever fills this one has to
  // give all of them the same code.
  std::string base_currency;
  // A non-empty list means the figures are given but partial: with holdings in USD, EUR and JPY
  // and no rate for JPY, they cover the first two. That differs from `values_unknown`, where
  // nothing converts and no view is given.
  std::vector<std::string> fx_missing;
  std::optional<std::string> values_unknown;
  // The outcome of the views, not an echo of the request: a reader who finds a view absent looks
  // here to learn whether it was left unasked or could not be served.
  std::vector<selectors::SectionStatusDto> include;
  vek::core::Instant as_of{};

  static constexpr record::RecordInfo kRecord{
      "PerformanceDto", "vek_agent::dto::PerformanceDto",
      "`get_performance` output. Views the caller did not request are absent;\n`include` reports what was "
      "served and why anything is missing."};
  template <class Self, class V>
  static void fields(Self& s, V& v) {
    v.field("scope", s.scope, "What was measured: `portfolio`, `account`, or `security`.");
    v.field("id", s.id, "The account id or ticker the scope named, echoed back.");
    v.field("range", s.range, "The resolved time window's label.");
    // The empty string holds the place of the description, so that Absent::Omit can follow it.
    // Without Omit an unserved view would not be left out of the answer.
    v.field("returns", s.returns, "", record::Absent::Omit);
    v.field("metrics", s.metrics, "", record::Absent::Omit);
    v.field("valuation_series", s.valuation_series, "", record::Absent::Omit);
    v.field("benchmark", s.benchmark, "", record::Absent::Omit);
    v.field("price_returns", s.price_returns,
            "Scope `security` only, whatever `include` asks: the security's trailing\nprice returns over the "
            "windows back "
            "from today, as its page's tiles show them. Not the holding's\nreturn over `range`, which "
            "`returns` gives.",
            record::Absent::Omit);
    v.field("base_currency", s.base_currency,
            "ISO 4217 code the reconstructed valuation series (and therefore\n`valuation_series` and "
            "`returns`) is expressed in.");
    v.field("fx_missing", s.fx_missing,
            "Currencies held in the scope with no stored FX rate against\n`base_currency`; their amounts are "
            "left out of every figure rather than\ncounted as zero.");
    v.field(
        "values_unknown", s.values_unknown,
        "Present while nothing the scope holds converts into `base_currency`:\nthen no view is given (each "
        "`include` entry is an error saying so) and\nthis says why, in the window's words. The figures are "
        "unknown, not zero.",
        record::Absent::Omit);
    v.field("include", s.include, "Per-view outcome, in the registry's declaration order.");
    v.field("as_of", s.as_of);
  }
};

}  // namespace vek::agent::dto
