#include "core/fundamentals/comps.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

#include "core/ascii.h"
#include "core/datetime.h"
#include "core/day_count.h"
#include "core/fundamentals/stats.h"
#include "core/money_fmt.h"
#include "core/num_fmt.h"
#include "core/unicode.h"

namespace vek::core::comps_detail {
namespace {

constexpr std::string_view kTemplateIds[] = {"trading_multiples", "growth", "profitability", "leverage"};
constexpr std::string_view kTradingColumns[] = {"Mkt Cap", "P/E", "Fwd P/E", "EV/EBITDA", "P/S"};
constexpr std::string_view kGrowthColumns[] = {"Mkt Cap", "Rev CAGR 3Y", "52w Chg"};
constexpr std::string_view kProfitabilityColumns[] = {"Profit Mgn", "ROE", "ROA", "Div Yield"};
constexpr std::string_view kLeverageColumns[] = {"Mkt Cap", "EV/EBITDA", "Beta", "Short Ratio"};
constexpr std::string_view kScatterKeys[] = {"rev_cagr_3y", "rev_yoy", "eps_growth", "tev_ebitda",
                                             "pe",          "ps",      "tev_rev"};
constexpr std::string_view kRevCagrColumn = "Rev CAGR 3Y";
constexpr std::string_view kYahooSource = "Yahoo quoteSummary";

enum class TextKind { Compact, Multiple, Percent };

struct Column {
  std::string_view label;
  std::optional<Decimal> CompanyOverview::*field;  // null for the growth column
  TextKind text;
  bool amount = false;  // in the company's currency, not a ratio
};

constexpr Column kColumns[] = {
    {"Mkt Cap", &CompanyOverview::market_cap, TextKind::Compact, true},
    {"P/E", &CompanyOverview::pe_ratio, TextKind::Multiple},
    {"Fwd P/E", &CompanyOverview::forward_pe, TextKind::Multiple},
    {"EV/EBITDA", &CompanyOverview::ev_to_ebitda, TextKind::Multiple},
    {"P/S", &CompanyOverview::price_to_sales, TextKind::Multiple},
    {"Rev CAGR 3Y", nullptr, TextKind::Percent},
    {"52w Chg", &CompanyOverview::week52_change, TextKind::Percent},
    {"Profit Mgn", &CompanyOverview::profit_margin, TextKind::Percent},
    {"ROE", &CompanyOverview::return_on_equity, TextKind::Percent},
    {"ROA", &CompanyOverview::return_on_assets, TextKind::Percent},
    {"Div Yield", &CompanyOverview::dividend_yield, TextKind::Percent},
    {"Beta", &CompanyOverview::beta, TextKind::Compact},
    {"Short Ratio", &CompanyOverview::short_ratio, TextKind::Compact},
};

const Column& column(std::string_view label) {
  for (const Column& c : kColumns)
    if (c.label == label) return c;
  return kColumns[0];  // every template label is in the table
}

// None for a fraction too large to show in percent (only nonsense downloaded data).
std::optional<std::string> value_text(TextKind kind, const Decimal& v) {
  switch (kind) {
    case TextKind::Compact: return num_fmt::compact(v);
    case TextKind::Multiple: return money_fmt::multiple_text(v);
    case TextKind::Percent: return comps::cell_percent_text(v);
  }
  return v.to_string();
}

// Exactly `dp` places, or as close as the range allows.
std::string fixed_places(const Decimal& v, uint32_t dp) {
  if (auto r = v.rescale(dp)) return r->to_string();
  return v.round_dp(dp).to_string();
}

// "Jan 5, 2025 14:05 UTC".
std::string as_of_text(Instant t) {
  const auto day = std::chrono::floor<std::chrono::days>(t);
  const std::chrono::hh_mm_ss hms(std::chrono::floor<std::chrono::seconds>(t - day));
  char buf[32];
  std::snprintf(buf, sizeof buf, " %02d:%02d UTC", static_cast<int>(hms.hours().count()),
                static_cast<int>(hms.minutes().count()));
  return calendar_date_text(Date(day)) + buf;
}

// The currency an amount column ranks in: the first row's (the subject leads) when it has
// the amount, else the one most rows with the amount share, the earliest on a tie.
std::optional<Currency> rank_currency(const CompTable& table, size_t column) {
  std::vector<std::pair<Currency, size_t>> counts;  // first-seen order
  for (const CompRow& row : table.rows) {
    if (!row.cells[column].value) continue;
    if (row.is_subject) return row.currency;
    auto it =
        std::find_if(counts.begin(), counts.end(), [&](const auto& c) { return c.first == row.currency; });
    if (it == counts.end())
      counts.emplace_back(row.currency, 1);
    else
      ++it->second;
  }
  if (counts.empty()) return std::nullopt;
  return std::max_element(counts.begin(), counts.end(),
                          [](const auto& a, const auto& b) { return a.second < b.second; })
      ->first;
}

std::optional<Derivation> reported(std::string_view label, const Decimal& v, TextKind kind,
                                   const std::string& as_of) {
  std::optional<std::string> text = value_text(kind, v);
  if (!text) return std::nullopt;
  Derivation d;
  d.label = std::string(label);
  d.formula = std::string(kYahooSource) + " reported value";
  d.inputs.push_back({std::string(label), std::move(*text), std::string(kYahooSource), as_of});
  return d;
}

}  // namespace
}  // namespace vek::core::comps_detail

namespace vek::core {

std::string_view CompTemplate::id() const { return comps_detail::kTemplateIds[kind]; }

std::optional<CompTemplate> CompTemplate::from_id(std::string_view id) {
  for (uint8_t i = 0; i < std::size(comps_detail::kTemplateIds); ++i)
    if (comps_detail::kTemplateIds[i] == id) return CompTemplate(static_cast<Kind>(i));
  return std::nullopt;
}

std::span<const std::string_view> CompTemplate::columns() const {
  switch (kind) {
    case TradingMultiples: return comps_detail::kTradingColumns;
    case Growth: return comps_detail::kGrowthColumns;
    case Profitability: return comps_detail::kProfitabilityColumns;
    case Leverage: return comps_detail::kLeverageColumns;
  }
  return {};
}

std::optional<ScatterMetric> ScatterMetric::parse(std::string_view text) {
  for (uint8_t i = 0; i < std::size(comps_detail::kScatterKeys); ++i)
    if (comps_detail::kScatterKeys[i] == text) return ScatterMetric(static_cast<Kind>(i));
  return std::nullopt;
}

std::string_view ScatterMetric::key() const { return comps_detail::kScatterKeys[kind]; }

namespace comps {

std::vector<std::string> normalize_tickers(std::string_view subject, std::span<const std::string> peers) {
  std::vector<std::string> out;
  auto add = [&](std::string_view raw) {
    std::string t = unicode::to_upper(unicode::trim(raw));
    if (!t.empty() && std::find(out.begin(), out.end(), t) == out.end()) out.push_back(std::move(t));
  };
  add(subject);
  for (const std::string& p : peers) add(p);
  return out;
}

std::string source_label(const FundamentalPeriod& p) {
  if (p.source == PeriodSource::Yahoo) return "Yahoo";
  return p.accession ? "EDGAR " + *p.accession : "EDGAR";
}

std::optional<std::string> cell_percent_text(const Decimal& v) {
  const std::optional<Decimal> hundredfold = v.checked_mul(Decimal(100));
  if (!hundredfold) return std::nullopt;
  return money_fmt::signed_percent(*hundredfold, 1).text;
}

CompTable build_table(std::string_view subject, std::span<const PeerCompany> peers,
                      const std::map<std::string, Decimal>& rev_cagr, const CagrWindows& windows,
                      CompTemplate tmpl) {
  namespace d = comps_detail;
  CompTable table;
  const auto labels = tmpl.columns();
  for (std::string_view l : labels) table.columns.emplace_back(l);

  std::optional<size_t> subject_index;
  for (size_t i = 0; i < peers.size() && !subject_index; ++i)
    if (core::ascii::equal_ignoring_case(peers[i].first, subject)) subject_index = i;
  std::vector<size_t> order;
  if (subject_index) order.push_back(*subject_index);
  for (size_t i = 0; i < peers.size(); ++i)
    if (i != subject_index) order.push_back(i);

  for (size_t i : order) {
    const auto& [ticker, o] = peers[i];
    CompRow row;
    row.ticker = unicode::to_upper(ticker);
    row.name = o.name;
    row.is_subject = i == subject_index;
    row.currency = o.currency;
    const std::string as_of = d::as_of_text(o.fetched_at);
    for (std::string_view label : labels) {
      const d::Column& col = d::column(label);
      CompCell cell;
      if (label == d::kRevCagrColumn) {
        if (auto it = rev_cagr.find(ticker); it != rev_cagr.end() && cell_percent_text(it->second))
          cell.value = it->second;
        if (cell.value) {
          if (auto w = windows.find(ticker); w != windows.end())
            cell.derivation = derivation::explain(w->second.first, w->second.second, *cell.value);
        }
      } else if (const std::optional<Decimal>& value = o.*col.field) {
        // A downloaded figure that cannot be shown leaves the cell absent.
        if (std::optional<Derivation> reported = d::reported(label, *value, col.text, as_of)) {
          cell.value = value;
          Derivation& dv = *reported;
          // A quotient beyond the decimal range (a near-zero EPS) keeps the plain derivation.
          std::optional<Decimal> ratio;
          if (label == "P/E" && o.prev_close && o.eps && o.eps->is_positive())
            ratio = o.prev_close->checked_div(*o.eps);
          if (ratio) {
            dv.formula = "check: price / EPS TTM = " + money_fmt::multiple_text(*ratio);
            dv.inputs.push_back(
                {"Price", d::fixed_places(*o.prev_close, 2), std::string(d::kYahooSource), as_of});
            dv.inputs.push_back({"EPS TTM", num_fmt::compact(*o.eps), std::string(d::kYahooSource), as_of});
          }
          cell.derivation = std::move(dv);
        }
      }
      row.cells.push_back(std::move(cell));
    }
    table.rows.push_back(std::move(row));
  }

  for (size_t c = 0; c < labels.size(); ++c) {
    std::vector<std::pair<size_t, Decimal>> ranked;
    for (size_t r = 0; r < table.rows.size(); ++r)
      if (const auto& v = table.rows[r].cells[c].value) ranked.emplace_back(r, *v);
    table.rank_currency.push_back(d::column(labels[c]).amount ? d::rank_currency(table, c) : std::nullopt);
    const size_t all = ranked.size();
    if (const std::optional<Currency> in = table.rank_currency.back())
      std::erase_if(ranked, [&](const auto& e) { return table.rows[e.first].currency != *in; });
    table.left_out.push_back(all - ranked.size());

    std::vector<Decimal> values;
    // Downloaded figures may sum beyond the decimal range: then there is no average.
    std::optional<Decimal> sum = Decimal();
    const Decimal* lo = nullptr;
    const Decimal* hi = nullptr;
    for (const auto& [r, v] : ranked) {
      // The summaries are the peers', which the subject is measured against: one median of
      // the peers, as the valuation's gauges read it.
      if (table.rows[r].is_subject) continue;
      values.push_back(v);
      if (sum) sum = sum->checked_add(v);
      if (!lo || v < *lo) lo = &v;
      if (!hi || v > *hi) hi = &v;
    }
    if (values.empty()) {
      table.min.emplace_back();
      table.median.emplace_back();
      table.avg.emplace_back();
      table.max.emplace_back();
    } else {
      table.min.push_back(*lo);
      table.max.push_back(*hi);
      table.median.push_back(stats::median(values));
      if (sum)
        table.avg.push_back((*sum / Decimal(static_cast<int64_t>(values.size()))).round_dp(4));
      else
        table.avg.emplace_back();
    }

    std::stable_sort(ranked.begin(), ranked.end(),
                     [](const auto& a, const auto& b) { return a.second > b.second; });
    const auto n = static_cast<uint32_t>(ranked.size());
    uint32_t rank = 1;
    for (uint32_t pos = 0; pos < n; ++pos) {
      if (pos > 0 && ranked[pos].second != ranked[pos - 1].second) rank = pos + 1;
      CompCell& cell = table.rows[ranked[pos].first].cells[c];
      cell.rank = rank;
      cell.rank_of = n;
    }
  }
  return table;
}

std::optional<Decimal> axis_value(ScatterMetric m, std::string_view ticker, const CompanyOverview& o,
                                  const MetricValues& values) {
  if (auto e = values.find(m); e != values.end() && !e->second.empty()) {
    if (auto v = e->second.find(std::string(ticker)); v != e->second.end()) return v->second;
  }
  switch (m.kind) {
    case ScatterMetric::TevEbitda: return o.ev_to_ebitda;
    case ScatterMetric::Pe: return o.pe_ratio;
    case ScatterMetric::Ps: return o.price_to_sales;
    default: return std::nullopt;
  }
}

std::vector<ScatterPoint> scatter_points(std::string_view subject, std::span<const PeerCompany> peers,
                                         const MetricValues& values, ScatterMetric x, ScatterMetric y) {
  std::vector<ScatterPoint> out;
  for (const auto& [ticker, o] : peers) {
    const auto xv = axis_value(x, ticker, o, values);
    if (!xv) continue;
    const auto yv = axis_value(y, ticker, o, values);
    if (!yv) continue;
    out.push_back(
        {unicode::to_upper(ticker), o.name, *xv, *yv, core::ascii::equal_ignoring_case(ticker, subject)});
  }
  return out;
}

namespace {
namespace comps_csv_detail {

void text_field(std::string& out, std::string_view field) {
  std::string body;
  if (!field.empty() && (field[0] == '=' || field[0] == '+' || field[0] == '-' || field[0] == '@' ||
                         field[0] == '\t' || field[0] == '\r'))
    body = "'";
  body += field;
  if (body.find_first_of(",\"\n\r") == std::string::npos) {
    out += body;
    return;
  }
  out += '"';
  for (char c : body) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
}

void value_field(std::string& out, const std::optional<Decimal>& v) {
  out += ',';
  if (v) out += v->to_string();
}

}  // namespace comps_csv_detail
}  // namespace

std::array<std::string_view, 4> summary_labels(const CompTable& table) {
  const bool subject =
      std::any_of(table.rows.begin(), table.rows.end(), [](const CompRow& r) { return r.is_subject; });
  if (subject) return {"Peer min", "Peer median", "Peer avg", "Peer max"};
  return {"Min", "Median", "Avg", "Max"};
}

std::string table_csv(const CompTable& table) {
  namespace d = comps_csv_detail;
  std::string out = "Ticker,Name";
  for (const std::string& c : table.columns) {
    out += ',';
    d::text_field(out, c);
  }
  out += '\n';
  for (const CompRow& row : table.rows) {
    d::text_field(out, row.ticker);
    out += ',';
    d::text_field(out, row.name);
    for (const CompCell& cell : row.cells) d::value_field(out, cell.value);
    out += '\n';
  }
  const std::array<std::string_view, 4> labels = summary_labels(table);
  const std::vector<std::optional<Decimal>>* summaries[] = {&table.min, &table.median, &table.avg,
                                                            &table.max};
  for (size_t s = 0; s < labels.size(); ++s) {
    const std::vector<std::optional<Decimal>>* values = summaries[s];
    out += labels[s];
    out += ',';
    for (size_t i = 0; i < table.columns.size(); ++i)
      d::value_field(out, i < values->size() ? (*values)[i] : std::nullopt);
    out += '\n';
  }
  return out;
}

}  // namespace comps

std::optional<Derivation> derivation::explain(const FundamentalPeriod& start, const FundamentalPeriod& end,
                                              const Decimal& value) {
  if (!start.revenue || !end.revenue || !(end.period_end > start.period_end)) return std::nullopt;
  const std::optional<std::string> value_text = comps::cell_percent_text(value);
  if (!value_text) return std::nullopt;
  const std::optional<Decimal> years =
      Decimal::from_double_shortest(day_count::year_fraction(start.period_end, end.period_end));
  auto input = [](const FundamentalPeriod& p) {
    return DerivationInput{"Revenue " + p.fiscal_label, num_fmt::compact(*p.revenue), comps::source_label(p),
                           format_date(p.period_end)};
  };
  Derivation d;
  d.label = std::string(comps_detail::kRevCagrColumn);
  d.inputs = {input(start), input(end)};
  d.formula = "(" + d.inputs[1].name + " / " + d.inputs[0].name + ")^(1/" +
              (years ? years->round_dp(2).normalize().to_string() : "?") + ") - 1 = " + *value_text;
  return d;
}

}  // namespace vek::core
