/*
 * Builds a company's stored fundamentals into up to four views: statements, growth, margins and
 * multiples. The entry point settles cadence, period count and view names, reads the periods once,
 * and hands them to a builder for each view. Growth and margin lines are computed over the whole
 * history and cut to the asked length last. The multiples view reads prices as well and can fail
 * on its own, reported as a section status. The series and axis helpers are shared outside this
 * call, and the comparison tool uses the axis and point ones.
 */
#include "agent/tools/financials.h"

#include <algorithm>
#include <array>

#include "agent/log_text.h"
#include "agent/readonly/market.h"
#include "agent/readonly/reference.h"
#include "agent/selectors/resolve.h"
#include "agent/vocabulary.h"
#include "core/filing.h"
#include "core/fundamentals/fundamentals.h"
#include "core/fundamentals/multiples.h"
#include "core/fundamentals/stats.h"
#include "core/unicode.h"
#include "data/repo/fundamentals.h"

namespace vek::agent::tools {

namespace {
namespace financials_detail {

using vek::core::Cadence;
using vek::core::Decimal;
using vek::core::FundamentalPeriod;
using vek::core::PeriodFreq;

// The order here is the order of the growth lines in the answer, whatever order the caller asks
// in.
constexpr std::array<std::string_view, 12> kGrowthKeys = {
    "revenue", "gross_profit", "ebitda",     "operating_income",     "net_income",   "eps_diluted",
    "fcf",     "dep_amort",    "total_debt", "cash_and_equivalents", "total_equity", "shares_diluted"};
constexpr std::array<std::string_view, 4> kMarginKeys = {"gross_margin", "operating_margin", "net_margin",
                                                         "ebitda_margin"};
// Sets the order of the multiples in the answer; the view builds one entry for each, even when it
// has no values.
constexpr std::array<vek::core::MultipleKind, 5> kMultiples = {
    vek::core::MultipleKind::PeLtm, vek::core::MultipleKind::TevRevenue, vek::core::MultipleKind::TevEbitda,
    vek::core::MultipleKind::PriceBook, vek::core::MultipleKind::PriceSales};
// Upper bound on the periods one call can ask for; larger requests are clamped, not refused.
constexpr uint32_t kMostPeriods = 40;
constexpr uint32_t kBarLimit = 5000;
// Seven days (604800 / 86400) before a fetch counts as stale.
constexpr auto kFreshFor = std::chrono::seconds(604800);
// Three days (259200 / 86400), the shorter window for a ticker whose coverage is "none".
constexpr auto kNoneFreshFor = std::chrono::seconds(259200);

// Asks the growth code for a single key, so the last row's series is the one wanted. The window is
// the maximum, which leaves cutting to the caller; no rows gives an empty series.
vek::core::growth::Series series_of(std::string_view key, std::span<const FundamentalPeriod> periods,
                                    Cadence cadence) {
  const std::string keys[] = {std::string(key)};
  auto rows = vek::core::growth::metric_growth_rows(periods, vek::core::ValuationWindow::Max, cadence, keys);
  if (rows.empty()) return {};
  return std::move(rows.back().series);
}

// `cik` 0: no filing index on file to link to.
dto::PeriodDto period_dto(const FundamentalPeriod& p, uint64_t cik) {
  dto::PeriodDto d;
  d.period_end = p.period_end;
  d.freq.text = std::string(vek::core::key(p.freq));
  d.fiscal_label = p.fiscal_label;
  d.revenue = p.revenue;
  d.gross_profit = p.gross_profit;
  d.operating_income = p.operating_income;
  d.net_income = p.net_income;
  d.ebitda = vek::core::growth::ebitda_or_derived(p);
  // True only when the period states no EBITDA and the helper still produced one, so a missing
  // value is not marked as derived.
  d.ebitda_is_derived = !p.ebitda && d.ebitda.has_value();
  d.dep_amort = p.dep_amort;
  d.eps_diluted = p.eps_diluted;
  d.shares_diluted = p.shares_diluted;
  d.total_debt = p.total_debt;
  d.cash_and_equivalents = p.cash_and_equivalents;
  d.total_equity = p.total_equity;
  d.fcf = p.fcf;
  d.source.text = std::string(vek::core::key(p.source));
  d.accession = p.accession;
  // The link needs an Edgar period, an accession and a known CIK; otherwise it stays unset while
  // the accession is still given.
  if (p.source == vek::core::PeriodSource::Edgar && p.accession && cik != 0)
    d.filing_url = vek::core::filing::filing_index_url(cik, *p.accession);
  return d;
}

// Shared by two cases in multiples_view, an unknown security and a security without bars, so the
// caller sees the same error for both.
AgentError no_prices(const std::string& ticker) {
  return AgentError::not_found("no price history on file for '" + log_text(ticker) +
                               "'; multiples need a price series");
}

// Computes one value per sample date, drops the undefined ones, and derives current, quartiles and
// rank from what is left. `overview` may be null when none is stored.
dto::MultipleDto multiple_dto(vek::core::MultipleKind kind, std::span<const vek::core::PriceBar> bars,
                              std::span<const FundamentalPeriod> by_end,
                              std::span<const vek::core::Date> samples,
                              const vek::core::CompanyOverview* overview) {
  dto::MultipleDto d;
  d.multiple.text = std::string(kind.id());
  d.label = std::string(kind.label());
  const auto values = vek::core::multiples::multiple_series(kind, bars, by_end, samples);
  std::vector<std::pair<vek::core::Date, Decimal>> defined;
  // `values` runs parallel to `samples` by index, and the double bound guards against differing
  // lengths. Values of [12, none, 15] leave two dated points.
  for (size_t i = 0; i < samples.size() && i < values.size(); ++i)
    if (values[i]) defined.emplace_back(samples[i], *values[i]);
  // The current P/E, EV/EBITDA and P/S are the ones the security page and `get_company` give.
  vek::core::fundamentals::pin_current_multiple(
      kind, defined, overview, samples.empty() ? std::nullopt : std::optional(samples.back()));
  // Built after pinning, so a pinned value reaches the series, the quartiles, `current` and the
  // rank alike.
  std::vector<Decimal> levels;
  for (const auto& [day, value] : defined) {
    levels.push_back(value);
    d.series.push_back({day, value});
  }
  // Leaves the id and label with an empty series; levels.back() below needs at least one value.
  if (defined.empty()) return d;
  d.current = levels.back();
  if (auto q = vek::core::multiples::quartiles(defined)) {
    d.p25 = q->p25;
    d.median = q->median;
    d.p75 = q->p75;
  }
  // Ranks the current value among the levels, which include that value itself.
  d.percentile_rank = vek::core::stats::percentile_rank(levels, levels.back());
  return d;
}

// Takes the periods unfiltered, so neither the asked cadence nor the period count changes this
// view. A ticker without a security or without bars is an error, which the caller records against
// this section.
AgentResult<dto::MultiplesViewDto> multiples_view(const readonly::ReadOnlyPool& pool,
                                                  const std::string& ticker,
                                                  std::span<const FundamentalPeriod> periods) {
  VEK_TRY(const auto securities, readonly::list_securities(pool));
  const auto security = readonly::find_security_by_ticker(securities, ticker);
  if (!security) return Err(no_prices(ticker));
  VEK_TRY(auto bars, readonly::price_bars(pool, security->id.str(), kBarLimit));
  if (bars.empty()) return Err(no_prices(ticker));
  // Bars arrive newest first and are turned to oldest first, so that back() is the latest bar for
  // the bridge below.
  std::reverse(bars.begin(), bars.end());
  const auto samples = vek::core::multiples::sample_dates(bars, std::nullopt);
  // The multiples walk the periods of both cadences as they became known.
  std::vector<FundamentalPeriod> by_end(periods.begin(), periods.end());
  std::stable_sort(by_end.begin(), by_end.end(), [](const FundamentalPeriod& a, const FundamentalPeriod& b) {
    return a.period_end < b.period_end;
  });
  // A ticker with no stored overview is not an error here; a null pointer is passed on instead.
  VEK_TRY(const auto overview, readonly::get_overview(pool, ticker));
  dto::MultiplesViewDto view;
  for (const auto kind : kMultiples)
    view.multiples.push_back(multiple_dto(kind, bars, by_end, samples, overview ? &*overview : nullptr));

  // The loop overwrites its pick, so the last quarterly period in the given order wins. Annual
  // periods are tried only when there is no quarterly one.
  const FundamentalPeriod* bridge_period = nullptr;
  for (const auto& p : periods)
    if (p.freq == PeriodFreq::Quarterly) bridge_period = &p;
  if (!bridge_period && !periods.empty()) {
    for (const auto& p : periods)
      if (p.freq == PeriodFreq::Annual) bridge_period = &p;
  }
  if (bridge_period) {
    const auto& latest = bars.back();
    // The bridge pairs the latest close with the chosen period's balance figures. When no
    // enterprise value can be computed, `tev_bridge` stays unset and the multiples are still
    // returned.
    if (auto b = vek::core::multiples::enterprise_value(latest.close, vek::core::utc_date(latest.ts),
                                                        *bridge_period))
      view.tev_bridge =
          dto::TevBridgeDto{b->price, b->shares, b->market_cap, b->total_debt, b->cash, b->tev, b->as_of};
  }
  return view;
}

}  // namespace financials_detail
}  // namespace

// Walks the defaults and not the request, so the output keeps the default order, has no repeats
// from the caller and ignores unknown names. Asking for ["fcf", "foo", "revenue"] gives revenue,
// then fcf. An absent or empty request means the full list.
std::vector<std::string> filter_metric_keys(std::span<const std::string_view> defaults,
                                            const std::optional<std::vector<std::string>>& requested) {
  std::vector<std::string> out;
  for (std::string_view key : defaults) {
    if (requested && !requested->empty() &&
        std::find(requested->begin(), requested->end(), key) == requested->end())
      continue;
    out.emplace_back(key);
  }
  return out;
}

std::vector<dto::MetricPointDto> metric_points(std::span<const vek::core::growth::DatedValue> points) {
  std::vector<dto::MetricPointDto> out;
  out.reserve(points.size());
  for (const auto& p : points) out.push_back({p.date, p.value});
  return out;
}

// Keeps the tail: 10 points with n = 4 lose the first 6. A shorter list is returned whole, and the
// size check keeps the erase range from starting before begin().
std::vector<dto::MetricPointDto> last_points(std::vector<dto::MetricPointDto> points, size_t n) {
  if (points.size() > n) points.erase(points.begin(), points.end() - static_cast<std::ptrdiff_t>(n));
  return points;
}

// Returns nothing for a key without a metric definition, which callers skip. A known key with no
// data still gives a line, with empty series and no rates.
std::optional<dto::GrowthMetricDto> growth_metric(std::string_view key,
                                                  std::span<const vek::core::FundamentalPeriod> periods,
                                                  vek::core::Cadence cadence, size_t n) {
  using namespace financials_detail;
  const auto def = vek::core::MetricDef::by_key(key);
  if (!def) return std::nullopt;
  dto::GrowthMetricDto d;
  d.metric = std::string(def->key);
  d.label = std::string(def->label);
  const auto series = series_of(key, periods, cadence);
  // The flag is true for quarterly and TTM series and false for annual ones.
  const std::vector<vek::core::growth::YoyPoint> changes =
      vek::core::growth::yoy_series(series, cadence != Cadence::Annual);
  // Points without a defined change are left out, so `yoy` can be shorter than `series`; match the
  // two by date, not by index.
  vek::core::growth::Series yoy;
  for (const auto& p : changes)
    if (p.change) yoy.push_back({p.date, *p.change});
  // A year's growth is the latest point's YoY, as the security page's growth table reads it,
  // not a one-year compound rate that differs from it in the last digits.
  if (!changes.empty()) d.cagr_1y = changes.back().change;
  if (!series.empty()) {
    // Over the whole series, so the cut below never changes a rate.
    std::optional<Decimal>* rates[] = {&d.cagr_3y, &d.cagr_5y};
    const int months[] = {36, 60};
    for (size_t i = 0; i < 2; ++i) {
      // Counted back from the series' own last date and not from today, so old data still gets its
      // rates. Without a start date the rate stays unset.
      const auto start = vek::core::fundamentals::months_back(series.back().date, months[i]);
      if (start) *rates[i] = vek::core::growth::cagr(series, start);
    }
  }
  // The cut comes last: with n = 1 the answer shows one point but still carries the 3- and 5-year
  // rates.
  d.series = last_points(metric_points(series), n);
  d.yoy = last_points(metric_points(yoy), n);
  return d;
}

// Shares the growth line's lookup and cut but has no rates. An unknown key gives nothing; a known
// key without data gives a line with `latest` unset.
std::optional<dto::MarginLineDto> margin_line(std::string_view key,
                                              std::span<const vek::core::FundamentalPeriod> periods,
                                              vek::core::Cadence cadence, size_t n) {
  const auto def = vek::core::MetricDef::by_key(key);
  if (!def) return std::nullopt;
  dto::MarginLineDto d;
  d.metric = std::string(def->key);
  d.label = std::string(def->label);
  const auto series = financials_detail::series_of(key, periods, cadence);
  if (!series.empty()) d.latest = series.back().value;
  d.series = last_points(metric_points(series), n);
  return d;
}

// `param` is used only to name the offending field in the error. The fallback applies to an absent
// text, while a text that does not parse is refused.
AgentResult<vek::core::ScatterMetric> parse_scatter_axis(std::string_view param,
                                                         const std::optional<std::string>& text,
                                                         vek::core::ScatterMetric fallback) {
  if (!text) return fallback;
  if (auto metric = vek::core::ScatterMetric::parse(vek::core::unicode::trim(*text))) return *metric;
  return Err(
      AgentError::invalid_params("invalid " + std::string(param) + " '" + log_text(*text) +
                                 "', expected one of rev_cagr_3y, rev_yoy, eps_growth, tev_ebitda, pe, "
                                 "ps, tev_rev"));
}

// Fixes the field name and the EV/EBITDA default that compare_companies_body's run also uses for
// its vertical axis.
AgentResult<vek::core::ScatterMetric> parse_scatter_y(const std::optional<std::string>& text) {
  return parse_scatter_axis("scatter_y", text, vek::core::ScatterMetric::TevEbitda);
}

std::vector<dto::ScatterPointDto> scatter_point_dtos(std::span<const vek::core::ScatterPoint> points) {
  std::vector<dto::ScatterPointDto> out;
  out.reserve(points.size());
  for (const auto& p : points) out.push_back({p.ticker, p.name, p.is_subject, p.x, p.y});
  return out;
}

// Parameters are checked before storage is read, so a bad freq or view costs no query. `now` is
// passed in and used only to judge staleness.
AgentResult<dto::FinancialsDto> get_financials_body(const readonly::ReadOnlyPool& pool,
                                                    const GetFinancialsParams& params,
                                                    vek::core::Instant now) {
  using namespace financials_detail;
  dto::FinancialsDto out;
  out.ticker = vek::core::unicode::to_upper(vek::core::unicode::trim(params.ticker));
  if (out.ticker.empty()) return Err(AgentError::invalid_params("ticker must not be empty"));

  Cadence cadence = Cadence::Annual;
  if (params.freq) {
    const auto parsed =
        vek::core::cadence_from_key(vek::core::unicode::ascii_lower(vek::core::unicode::trim(*params.freq)));
    if (!parsed)
      return Err(AgentError::invalid_params("invalid freq '" + log_text(*params.freq) +
                                            "', expected annual, quarterly, or ttm"));
    cadence = *parsed;
  }
  out.freq.text = std::string(vek::core::key(cadence));
  // TTM is built from quarters, so it shares the quarterly base. That base decides which rows must
  // exist and which rows the statements view shows.
  const PeriodFreq base = cadence == Cadence::Annual ? PeriodFreq::Annual : PeriodFreq::Quarterly;
  const uint32_t wanted = params.periods.value_or(cadence == Cadence::Annual ? 8 : 12);
  // The default is 8 annual periods or 12 otherwise. A request for 0 becomes 1 and one for 100
  // becomes 40, so `n` is at least 1 for the cuts below.
  const size_t n = std::clamp<uint32_t>(wanted, 1, kMostPeriods);
  VEK_TRY(const auto views, selectors::resolve(*find_vocabulary("get_financials"), params.view));

  VEK_TRY(const auto periods, readonly::all_fundamental_periods(pool, out.ticker));
  // Nothing stored at all is "not found"; the next check covers a company that has periods but
  // none at the base frequency, for which asking for another freq can help.
  if (periods.empty())
    return Err(AgentError::not_found("no fundamentals on file for '" + log_text(out.ticker) +
                                     "'. Vek syncs statement history for held and tagged securities; add " +
                                     out.ticker + " to a tag to have it swept."));
  if (std::none_of(periods.begin(), periods.end(),
                   [&](const FundamentalPeriod& p) { return p.freq == base; }))
    return Err(AgentError::invalid_params("no " + std::string(vek::core::key(base)) +
                                          " history on file for '" + out.ticker + "'; try freq=annual"));

  auto repo = readonly::repository_over(pool);
  VEK_TRY(const auto markers, readonly::to_agent(vek::data::repo::list_fundamentals_meta(repo)));
  // Markers are matched by exact symbol against the upper-cased ticker. Without one, `fetched_at`,
  // `coverage` and `stale` keep their defaults.
  const auto marker =
      std::find_if(markers.begin(), markers.end(),
                   [&](const vek::data::repo::FundamentalsMeta& m) { return m.symbol == out.ticker; });
  if (marker != markers.end()) {
    out.fetched_at = marker->fetched_at;
    out.coverage = record::OneOf<dto::kCoverageWords>{marker->coverage};
    const auto window = marker->coverage == "none" ? kNoneFreshFor : kFreshFor;
    // Strictly older than the window. A fetch four days old is stale when coverage is "none" (over
    // three days) and fresh otherwise (under seven).
    out.stale = now - marker->fetched_at > window;
  }
  // The window's reporting currency: the stored overview's, else the dollar.
  VEK_TRY(const auto overview, readonly::get_overview(pool, out.ticker));
  out.currency = std::string(vek::core::code(overview ? overview->currency : vek::core::Currency::USD));
  VEK_TRY(const auto filings, readonly::list_filings(pool, out.ticker));
  // The periods carry no CIK here, so it is borrowed from the first stored filing; 0 tells
  // period_dto to leave out the links.
  const uint64_t cik = filings.empty() ? 0 : filings.front().cik;

  // Each view fills its own field and then adds a status, so `views` follows the order of the
  // resolved names.
  for (std::string_view view : views) {
    if (view == "statements") {
      const auto rows =
          vek::core::fundamentals::periods_with_freq(periods, base, vek::core::ValuationWindow::Max);
      std::vector<dto::PeriodDto> kept;
      // Starts at the last n rows: 15 rows with n = 12 start at index 3. The comparison comes
      // first because the sizes are unsigned and 5 - 12 would wrap to a huge index.
      for (size_t i = rows.size() > n ? rows.size() - n : 0; i < rows.size(); ++i)
        kept.push_back(period_dto(rows[i], cik));
      out.periods_returned = static_cast<uint32_t>(kept.size());
      out.statements = std::move(kept);
    } else if (view == "growth") {
      std::vector<dto::GrowthMetricDto> lines;
      // `metrics` filters growth and margins alike, each against its own keys. Asking for
      // ["revenue"] with both views gives one growth line and an empty margins list.
      for (const auto& key : filter_metric_keys(kGrowthKeys, params.metrics))
        if (auto line = growth_metric(key, periods, cadence, n)) lines.push_back(std::move(*line));
      out.growth = std::move(lines);
    } else if (view == "margins") {
      std::vector<dto::MarginLineDto> lines;
      for (const auto& key : filter_metric_keys(kMarginKeys, params.metrics))
        if (auto line = margin_line(key, periods, cadence, n)) lines.push_back(std::move(*line));
      out.margins = std::move(lines);
    } else {
      // The last branch takes whatever name is left, so a view added to the vocabulary needs its
      // own branch above or it would be answered with multiples.
      auto multiples = multiples_view(pool, out.ticker, periods);
      if (!multiples) {
        // Records the failure and skips the ok status at the end of the loop, so one view never
        // gets two. The other views are still served.
        out.views.push_back(selectors::SectionStatusDto::failed(std::string(view), multiples.error()));
        continue;
      }
      out.multiples = std::move(multiples).value();
    }
    out.views.push_back(selectors::SectionStatusDto::ok(std::string(view)));
  }
  return out;
}

}  // namespace vek::agent::tools
