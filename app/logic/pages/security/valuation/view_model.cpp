#include "app/logic/pages/security/valuation/view_model.h"

#include <algorithm>
#include <cstdio>

#include "app/logic/kit/components/chips.h"
#include "app/logic/kit/security/filing_links.h"
#include "core/fundamentals/stats.h"
#include "core/money_fmt.h"
#include "core/unicode.h"

namespace vek::app::security::valuation {

namespace {
using core::Decimal;
using core::FundamentalPeriod;
using Points = std::vector<std::pair<core::Date, Decimal>>;

constexpr std::string_view kDescriptions[core::MultipleKind::kCount] = {
    "Price over trailing twelve-month EPS", "Enterprise value over trailing twelve-month revenue",
    "Enterprise value over trailing EBITDA", "Price over book value per share",
    "Price over trailing twelve-month sales per share"};

// "Mar 31, 2024".
std::string long_date(core::Date d) { return components::calendar_date_text(d); }

std::string two_digit_year(core::Date d) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "%02d", ((static_cast<int>(d.year()) % 100) + 100) % 100);
  return buf;
}

std::string row_label(const FundamentalPeriod& p) {
  if (p.freq == core::PeriodFreq::Annual) return "FY" + two_digit_year(p.period_end);
  // The whole year, as a chart's month ticks write it: "Mar 20" would read as a
  // day.
  return std::string(components::month_abbreviation(p.period_end.month())) + " " +
         std::to_string(static_cast<int>(p.period_end.year()));
}

std::optional<std::string> index_link(const FundamentalPeriod& p, std::optional<uint64_t> cik) {
  auto link = security::filing_index_url(p, cik);
  if (!link) return std::nullopt;
  return **link;
}

std::optional<Decimal> divide(const std::optional<Decimal>& num, const std::optional<Decimal>& den) {
  if (!num || !den || den->is_zero()) return std::nullopt;
  return num->checked_div(*den);
}

// The sample dates paired with the multiple's values, dates without one left
// out.
Points defined_points(core::MultipleKind kind, std::span<const core::PriceBar> bars,
                      std::span<const FundamentalPeriod> periods, std::span<const core::Date> dates) {
  const auto values = core::multiples::multiple_series(kind, bars, periods, dates);
  Points out;
  for (size_t i = 0; i < dates.size() && i < values.size(); ++i)
    if (values[i]) out.emplace_back(dates[i], *values[i]);
  return out;
}

// Each related company's value per multiple: the overview's own figures where
// it reports them, else computed from its trailing fundamentals at the
// overview's date.
std::map<core::MultipleKind::Kind, std::vector<Decimal>> related_values(std::span<const std::string> peers,
                                                                        const OverviewsBySymbol& overviews,
                                                                        const PeriodsBySymbol* periods) {
  std::map<core::MultipleKind::Kind, std::vector<Decimal>> out;
  for (const std::string& peer : peers) {
    const std::string symbol = core::unicode::ascii_upper(peer);
    auto o = overviews.find(symbol);
    if (o == overviews.end()) continue;
    const core::CompanyOverview& other = o->second;
    std::span<const FundamentalPeriod> list;
    if (periods)
      if (auto p = periods->find(symbol); p != periods->end()) list = p->second;
    if (other.pe_ratio) out[core::MultipleKind::PeLtm].push_back(*other.pe_ratio);
    if (other.ev_to_ebitda) out[core::MultipleKind::TevEbitda].push_back(*other.ev_to_ebitda);
    if (other.price_to_sales) out[core::MultipleKind::PriceSales].push_back(*other.price_to_sales);
    if (!other.market_cap || list.empty()) continue;
    std::vector<FundamentalPeriod> by_end(list.begin(), list.end());
    std::stable_sort(by_end.begin(), by_end.end(),
                     [](const auto& a, const auto& b) { return a.period_end < b.period_end; });
    const auto t = core::multiples::trailing_at(by_end, core::utc_date(other.fetched_at));
    if (!t) continue;
    std::optional<Decimal> tev = *other.market_cap;
    if (t->total_debt) tev = tev->checked_add(*t->total_debt);
    if (tev && t->cash_and_equivalents) tev = tev->checked_sub(*t->cash_and_equivalents);
    if (auto v = divide(tev, t->revenue)) out[core::MultipleKind::TevRevenue].push_back(*v);
    if (auto v = divide(other.market_cap, t->total_equity)) out[core::MultipleKind::PriceBook].push_back(*v);
  }
  return out;
}

// The quarterly period with the greatest end (the later one of equal ends),
// else the same among all periods.
const FundamentalPeriod* bridge_period(std::span<const FundamentalPeriod> periods) {
  const FundamentalPeriod* quarterly = nullptr;
  const FundamentalPeriod* any = nullptr;
  for (const FundamentalPeriod& p : periods) {
    if (!any || p.period_end >= any->period_end) any = &p;
    if (p.freq == core::PeriodFreq::Quarterly && (!quarterly || p.period_end >= quarterly->period_end))
      quarterly = &p;
  }
  return quarterly ? quarterly : any;
}

std::optional<BridgeView> bridge_of(std::span<const core::PriceBar> bars,
                                    std::span<const FundamentalPeriod> periods, std::optional<uint64_t> cik,
                                    const core::CompanyOverview* overview) {
  if (bars.empty() || periods.empty()) return std::nullopt;
  const FundamentalPeriod* p = bridge_period(periods);
  const core::PriceBar& last = bars.back();
  const core::Date price_date = core::utc_date(last.ts);
  auto b = core::multiples::enterprise_value(last.price(), price_date, *p);
  if (!b) return std::nullopt;
  BridgeView out;
  const bool quarterly = p->freq == core::PeriodFreq::Quarterly;
  if (p->source == core::PeriodSource::Edgar) {
    out.caption =
        std::string(quarterly ? "10-Q" : "10-K") + " \u00b7 " + long_date(p->period_end) + " \u00b7 EDGAR";
    out.link = index_link(*p, cik);
  } else {
    out.caption = std::string("latest ") + (quarterly ? "10-Q" : "annual") + " period (" +
                  long_date(p->period_end) + ")";
  }
  out.bridge = *b;
  out.price_date = price_date;
  out.currency = overview ? overview->currency : core::Currency::USD;
  return out;
}
}  // namespace

core::MultipleKind selected_multiple(std::string_view key) {
  return core::MultipleKind::from_id(key).value_or(core::MultipleKind::PeLtm);
}

std::string_view multiple_description(core::MultipleKind kind) {
  return kDescriptions[static_cast<size_t>(kind.kind)];
}

std::string_view window_label(core::ValuationWindow window) {
  switch (window.kind) {
    case core::ValuationWindow::Y1: return "1Y";
    case core::ValuationWindow::Y3: return "3Y";
    case core::ValuationWindow::Y5: return "5Y";
    case core::ValuationWindow::Y10: return "10Y";
    case core::ValuationWindow::Max: break;
  }
  return "Max";
}

std::string_view ordinal_suffix(uint32_t n) {
  const uint32_t tens = n % 100;
  if (tens >= 11 && tens <= 13) return "th";
  switch (n % 10) {
    case 1: return "st";
    case 2: return "nd";
    case 3: return "rd";
    default: return "th";
  }
}

std::vector<MultipleHistoryRow> multiple_stats(
    std::span<const std::pair<core::MultipleKind, std::vector<std::pair<core::Date, core::Decimal>>>> series,
    const std::map<core::MultipleKind::Kind, std::vector<core::Decimal>>& related, std::string_view window,
    std::optional<core::Date> as_of) {
  std::vector<MultipleHistoryRow> out;
  for (const auto& [kind, points] : series) {
    MultipleHistoryRow row;
    row.label = std::string(kind.label());
    std::vector<core::Decimal> values;
    values.reserve(points.size());
    for (const auto& p : points) values.push_back(p.second);
    const bool now = !values.empty() && (!as_of || points.back().first == *as_of);
    if (now) row.current = values.back();
    row.quartiles = core::multiples::quartiles(points);
    if (now && values.size() >= 2)
      row.percentile_rank = core::stats::percentile_rank(
          std::span<const core::Decimal>(values.data(), values.size() - 1), values.back());
    if (auto r = related.find(kind.kind); r != related.end()) {
      row.related_median = core::stats::median(r->second);
      if (row.current && row.related_median && !row.related_median->is_zero())
        row.vs_related = row.current->checked_div(*row.related_median);
    }
    if (now && values.size() >= 2 && row.quartiles) {
      core::Derivation d;
      d.label = row.label;
      d.formula = core::money_fmt::multiple_text(*row.current) + " sits at the " +
                  std::to_string(*row.percentile_rank) + std::string(ordinal_suffix(*row.percentile_rank)) +
                  " percentile of " + std::to_string(values.size() - 1) + " samples in the " +
                  std::string(window) + " window";
      d.inputs = {
          {"P25", core::money_fmt::multiple_text(row.quartiles->p25), std::nullopt, std::nullopt},
          {"Median", core::money_fmt::multiple_text(row.quartiles->median), std::nullopt, std::nullopt},
          {"P75", core::money_fmt::multiple_text(row.quartiles->p75), std::nullopt, std::nullopt}};
      row.derivation = std::move(d);
    }
    out.push_back(std::move(row));
  }
  return out;
}

ValuationView build_view(const ValuationInputs& in) {
  ValuationView view;
  const std::string symbol = core::unicode::ascii_upper(in.symbol.value_or(""));
  std::span<const core::FundamentalPeriod> periods;
  if (in.periods)
    if (auto it = in.periods->find(symbol); it != in.periods->end()) periods = it->second;
  view.has_fundamentals = !periods.empty();
  const core::CompanyOverview* overview = nullptr;
  if (in.overviews)
    if (auto it = in.overviews->find(symbol); it != in.overviews->end()) overview = &it->second;
  const std::span<const core::PriceBar> bars =
      core::unicode::ascii_upper(in.bars_symbol) == symbol ? in.bars : std::span<const core::PriceBar>();
  const core::MultipleKind selected = selected_multiple(in.multiple_key);

  std::optional<core::Date> start;
  if (!bars.empty())
    if (auto months = in.window.months())
      start = core::fundamentals::months_back(core::utc_date(bars.back().ts), *months);
  const std::vector<core::Date> samples = core::multiples::sample_dates(bars, start);

  // The multiples walk the periods of both frequencies in the order they became
  // known.
  std::vector<core::FundamentalPeriod> by_end(periods.begin(), periods.end());
  std::stable_sort(by_end.begin(), by_end.end(),
                   [](const auto& a, const auto& b) { return a.period_end < b.period_end; });

  std::vector<std::pair<core::MultipleKind, Points>> series;
  for (const core::MultipleKind kind : kMultiples) {
    series.emplace_back(kind, defined_points(kind, bars, by_end, samples));
    if (kind == selected) view.history = series.back().second;
  }
  view.quartiles = core::multiples::quartiles(view.history);

  std::map<core::MultipleKind::Kind, std::vector<core::Decimal>> related;
  if (overview && in.overviews && !in.overviews->empty()) {
    std::vector<std::string> peers;
    if (in.peers)
      peers = *in.peers;
    else
      for (const core::RelatedSecurity& r : overview->related) peers.push_back(r.symbol);
    // The security is never its own peer.
    std::erase_if(peers, [&](const std::string& p) { return core::unicode::ascii_upper(p) == symbol; });
    related = related_values(peers, *in.overviews, in.periods);
  }
  view.window_label = std::string(window_label(in.window));
  // The current P/E, EV/EBITDA and P/S are the ones the page's header and every other page
  // read; their histories stay the statements'.
  for (auto& [kind, points] : series)
    core::fundamentals::pin_current_multiple(kind, points, overview,
                                             samples.empty() ? std::nullopt : std::optional(samples.back()));
  view.stats = multiple_stats(series, related, view.window_label,
                              samples.empty() ? std::nullopt : std::optional<core::Date>(samples.back()));

  view.bridge = bridge_of(bars, periods, in.cik, overview);

  const auto freq = in.annual ? core::PeriodFreq::Annual : core::PeriodFreq::Quarterly;
  const std::vector<core::FundamentalPeriod> kept =
      core::fundamentals::periods_with_freq(periods, freq, in.window);
  std::vector<core::Date> ends;
  for (const auto& p : kept) ends.push_back(p.period_end);
  std::array<std::vector<std::optional<core::Decimal>>, core::MultipleKind::kCount> values;
  for (size_t k = 0; k < kMultiples.size(); ++k)
    values[k] = core::multiples::multiple_series(kMultiples[k], bars, kept, ends);
  for (size_t i = 0; i < kept.size(); ++i) {
    PeriodMultiplesRow row;
    row.label = row_label(kept[i]);
    row.link = index_link(kept[i], in.cik);
    for (size_t k = 0; k < kMultiples.size(); ++k)
      if (i < values[k].size()) row.values[k] = values[k][i];
    view.period_rows.push_back(std::move(row));
  }
  return view;
}

}  // namespace vek::app::security::valuation
