/*
 * Turns a computed core::CompTable into rows of text, tones and remarks for the mini table, and
 * holds the fixed wording of the template tabs and scatter axes. comp_table first settles the
 * decimal places of each column over the whole table, then writes company and summary cells
 * through the same cell_text, so a column keeps one precision apart from market caps, which have
 * their own compact format. Columns are recognised by their header text, so the labels here have
 * to match those the table carries. A column's rank currency decides which remarks its company and
 * summary cells get.
 */
#include "app/logic/window/peers/comp_table.h"

#include <algorithm>
#include <array>
#include <memory>

#include "core/money_fmt.h"
#include "core/money_fmt_column.h"
#include "core/money_fmt_compact.h"

namespace vek::app::peers {

namespace {
// Matched exactly against the column header. A header in neither list, and not "Div Yield" or "Mkt
// Cap", is written as a plain decimal, so renaming a column elsewhere silently changes its format
// here.
constexpr std::array<std::string_view, 4> kMultiples = {"P/E", "P/S", "Fwd P/E", "EV/EBITDA"};
constexpr std::array<std::string_view, 5> kPercents = {"ROE", "ROA", "52w Chg", "Profit Mgn", "Rev CAGR 3Y"};

bool one_of(std::span<const std::string_view> labels, std::string_view label) {
  return std::find(labels.begin(), labels.end(), label) != labels.end();
}

// The upper limit for plain columns; column_places goes lower when no value needs both places.
constexpr uint32_t kPlainPlaces = 2;

// The places every value of the column is written at: the most any of them needs.
uint32_t column_places(std::string_view column, std::span<const std::optional<core::Decimal>> values) {
  if (one_of(kMultiples, column)) return core::money_fmt::multiple_places(values);
  if (one_of(kPercents, column) || column == "Div Yield") return core::money_fmt::pct_places(values);
  // Plain columns: each value is rounded to two places, loses its trailing zeros, and the widest
  // one decides. Values 3, 1.50 and 2.345 need 0, 1 and 2 places, so all three are written with 2.
  // A column without values stays at 0. "Mkt Cap" gets a number here too, but cell_text does not
  // use it.
  uint32_t out = 0;
  for (const std::optional<core::Decimal>& v : values)
    if (v) out = std::max(out, v->round_dp(kPlainPlaces).normalize().scale());
  return out;
}

// `places` has to come from column_places for the same header, since both pick their format by the
// same label tests. `currency` matters to "Mkt Cap" alone.
std::string cell_text(std::string_view column, const std::optional<core::Decimal>& value,
                      core::Currency currency, uint32_t places) {
  // A missing value gets a dash, so it can't be mistaken for a real zero.
  if (!value) return "—";
  if (one_of(kMultiples, column)) return core::money_fmt::multiple_text(*value, places);
  if (one_of(kPercents, column)) return core::money_fmt::signed_pct_text(*value, places);
  // Dividend yield shares the percent places but not the percent text: it is the one percent
  // column that skips signed_pct_text.
  if (column == "Div Yield") return core::money_fmt::pct_text(*value, places);
  if (column == "Mkt Cap") return core::money_fmt::format_money_compact(*value, currency);
  // When the value can't be brought to the column's places, its own digits are shown rather than
  // nothing.
  return value->rescale(places).value_or(*value).to_string();
}

// Per column, the places of its company and summary values together.
std::vector<uint32_t> table_places(const core::CompTable& table, bool summaries) {
  // Ends with exactly one entry per column, in column order, because comp_table indexes it by
  // column. Rows shorter than the header simply add no value.
  std::vector<uint32_t> out;
  for (size_t c = 0; c < table.columns.size(); ++c) {
    std::vector<std::optional<core::Decimal>> values;
    for (const core::CompRow& row : table.rows)
      if (c < row.cells.size()) values.push_back(row.cells[c].value);
    // Summary values count only when their rows are drawn. In a plain column with companies at 1
    // and 2, a median of 1.5 raises the places from 0 to 1, which would be a needless digit if the
    // median were hidden.
    if (summaries)
      for (const auto* line : {&table.min, &table.median, &table.avg, &table.max})
        if (c < line->size()) values.push_back((*line)[c]);
    out.push_back(column_places(table.columns[c], values));
  }
  return out;
}

// How many companies have an amount in the column but in another currency than it ranks in.
size_t left_out_of_rank(const core::CompTable& table, size_t column) {
  return column < table.left_out.size() ? table.left_out[column] : 0;
}

// What a cell says about its rank beyond the note: why a company has none, or, on the
// subject, that companies in other currencies were left out.
std::optional<std::string> rank_remark(const core::CompTable& table, size_t column,
                                       const core::CompRow& row) {
  // Only a column with a rank currency can leave a company out for its currency, so other columns
  // never get a remark.
  if (column >= table.rank_currency.size() || !table.rank_currency[column]) return std::nullopt;
  // Only the subject's row shows its rank: without one no rank is shown to explain.
  if (std::none_of(table.rows.begin(), table.rows.end(), [](const core::CompRow& r) { return r.is_subject; }))
    return std::nullopt;
  const core::Currency ranked = *table.rank_currency[column];
  const core::CompCell& cell = row.cells[column];
  if (!cell.value) return std::nullopt;
  // Tested before the subject check, so it applies to the subject as well. A cap in GBP in a
  // column ranked in USD reads "Not ranked: in GBP, the ranked caps in USD."
  if (row.currency != ranked) return rank_left_out_text(row.currency, ranked);
  const size_t others = left_out_of_rank(table, column);
  // The subject is told about others only if some were left out and the number of ranked companies
  // is known.
  if (!row.is_subject || others == 0 || !cell.rank_of) return std::nullopt;
  return rank_among_text(*cell.rank_of, ranked, others);
}

// The caller must keep `column` inside both table.columns and row.cells; neither this function nor
// rank_remark checks the row's length.
components::MiniTableCell cell_of(const core::CompTable& table, size_t column, const core::CompRow& row,
                                  uint32_t places) {
  const std::string_view label = table.columns[column];
  const core::CompCell& cell = row.cells[column];
  components::MiniTableCell out;
  out.text = cell_text(label, cell.value, row.currency, places);
  out.tone = cell.value ? components::CellTone::Primary : components::CellTone::Muted;
  // Rank 2 among 5 shows as "2/5" under the value, on the subject's row alone.
  if (row.is_subject && cell.rank && cell.rank_of)
    out.subtext = std::to_string(*cell.rank) + "/" + std::to_string(*cell.rank_of);
  std::optional<std::string> remark = rank_remark(table, column, row);
  if (cell.derivation) {
    // Works on a copy, as the table is const and its derivation must keep the original value and
    // note. The remark is appended to a note already there, and goes to the tooltip only when the
    // cell has no derivation, so it appears in one place.
    core::Derivation d = *cell.derivation;
    // The provenance shows the figure the cell shows.
    if (!d.inputs.empty() && d.inputs.front().name == label) d.inputs.front().value = out.text;
    if (remark) d.note = d.note ? *d.note + " " + *remark : *remark;
    out.derivation = std::make_shared<const core::Derivation>(std::move(d));
  } else {
    out.tooltip = std::move(remark);
  }
  return out;
}

// The currency a column's summaries are in: an amount column's rank currency (its summaries
// take only those amounts), else none needed.
core::Currency summary_currency(const core::CompTable& table, size_t column) {
  // The fallback below has no effect on columns other than "Mkt Cap", because cell_text ignores
  // the currency for them.
  if (column < table.rank_currency.size() && table.rank_currency[column]) return *table.rank_currency[column];
  return core::Currency::USD;
}
}  // namespace

std::string rank_left_out_text(core::Currency own, core::Currency ranked) {
  return "Not ranked: in " + std::string(core::code(own)) + ", the ranked caps in " +
         std::string(core::code(ranked)) + ".";
}

std::string rank_among_text(uint32_t ranked, core::Currency currency, size_t left_out) {
  // With 4 ranked in USD and 1 left out: "Ranked among the 4 caps in USD; 1 other left out." With
  // 2 left out it says "2 others".
  return "Ranked among the " + std::to_string(ranked) + " caps in " + std::string(core::code(currency)) +
         "; " + std::to_string(left_out) + (left_out == 1 ? " other" : " others") + " left out.";
}

std::vector<std::string> left_out_of_summaries(const core::CompTable& table, size_t column) {
  std::vector<std::string> out;
  if (column >= table.rank_currency.size() || !table.rank_currency[column]) return out;
  // A company without a value is not listed: it is missing from the summary for want of a cap, not
  // for its currency.
  for (const core::CompRow& row : table.rows)
    if (column < row.cells.size() && row.cells[column].value && row.currency != *table.rank_currency[column])
      out.push_back(row.ticker + " (" + std::string(core::code(row.currency)) + ")");
  return out;
}

std::string summary_left_out_text(core::Currency currency, const std::vector<std::string>& left_out) {
  std::string names;
  // Expects at least one name, which comp_table ensures by asking for this text only when the list
  // is not empty.
  for (const std::string& n : left_out) names += (names.empty() ? "" : ", ") + n;
  return "Over the caps in " + std::string(core::code(currency)) + "; " + names + " left out.";
}

std::string summary_left_out_note(const std::vector<std::string>& left_out) {
  constexpr size_t kNamed = 2;
  if (left_out.size() > kNamed) return "excl. " + std::to_string(left_out.size()) + " in other currencies";
  std::string out = "excl.";
  // Cuts each entry at its first space, which relies on the "ticker (currency)" form built by
  // left_out_of_summaries: "XAAB (GBP)" becomes "XAAB". An entry without a space is kept whole.
  for (size_t i = 0; i < left_out.size(); ++i)
    out += (i ? ", " : " ") + left_out[i].substr(0, left_out[i].find(' '));
  return out;
}

components::MiniTable comp_table(const core::CompTable& table, bool summaries, const OpenPeer& open) {
  components::MiniTable out;
  out.label_header = "Company";
  out.columns = table.columns;
  out.label_width = kLabelColumnWidth;
  out.column_width = kValueColumnWidth;
  out.measure_content = true;  // a cap with its rank note is wider than the column
  // Has to be known before the first cell is written, since a later row or a summary may need more
  // places than the first company.
  const std::vector<uint32_t> places = table_places(table, summaries);
  for (const core::CompRow& row : table.rows) {
    components::MiniTableRow r;
    r.label = row.ticker;
    r.sublabel = row.name;
    // Bounds i for both cell_of and `places`; cells beyond the header are dropped.
    const size_t n = std::min(table.columns.size(), row.cells.size());
    for (size_t i = 0; i < n; ++i) r.cells.push_back(cell_of(table, i, row, places[i]));
    if (row.is_subject) {
      r.kind = components::RowKind::Highlight;
    } else if (open) {
      // The handler owns copies of `open` and the ticker, because it is called after this function
      // has returned and the table may be gone by then.
      r.on_click =
          std::make_shared<const std::function<void()>>([open, ticker = row.ticker] { open(ticker); });
    }
    out.rows.push_back(std::move(r));
  }
  if (!summaries) return out;
  const std::array<std::string_view, 4> labels = core::comps::summary_labels(table);
  // Paired with the labels by index, so this order must stay the same as that of summary_labels.
  const std::vector<std::optional<core::Decimal>>* lines[] = {&table.min, &table.median, &table.avg,
                                                              &table.max};
  for (size_t line = 0; line < labels.size(); ++line) {
    const std::vector<std::optional<core::Decimal>>* values = lines[line];
    components::MiniTableRow r;
    r.label = std::string(labels[line]);
    r.kind = components::RowKind::Summary;
    const size_t n = std::min(table.columns.size(), values->size());
    for (size_t i = 0; i < n; ++i) {
      components::MiniTableCell c;
      const core::Currency currency = summary_currency(table, i);
      c.text = cell_text(table.columns[i], (*values)[i], currency, places[i]);
      // Said on the cell, not only under the pointer: a cap in another currency is no part of it.
      if (const std::vector<std::string> others = left_out_of_summaries(table, i); !others.empty()) {
        c.tooltip = summary_left_out_text(currency, others);
        c.subtext = summary_left_out_note(others);
      }
      // Summary cells stay muted even with a value, unlike company cells, where muted marks a
      // missing one.
      c.tone = components::CellTone::Muted;
      r.cells.push_back(std::move(c));
    }
    out.rows.push_back(std::move(r));
  }
  return out;
}

// The array is static, so the returned span stays valid after the call; the same holds for the
// axis metric lists below.
std::span<const TemplateTab> template_tabs() {
  static constexpr TemplateTab kTabs[] = {
      {core::CompTemplate::TradingMultiples, "Trading Multiples",
       "Market cap, P/E, forward P/E, EV/EBITDA, and P/S"},
      {core::CompTemplate::Growth, "Growth", "Market cap, 3-year revenue CAGR, and 52-week price change"},
      {core::CompTemplate::Profitability, "Profitability", "Profit margin, ROE, ROA, and dividend yield"},
      {core::CompTemplate::Leverage, "Leverage", "Market cap, EV/EBITDA, beta, and short ratio"},
  };
  return kTabs;
}

// TevRev leaves the switch and takes the return after it, so every kind yields a label. With no
// default case, a compiler that warns about unhandled enumerators can point out a newly added
// kind.
std::string_view metric_label(core::ScatterMetric m) {
  using K = core::ScatterMetric;
  switch (m.kind) {
    case K::RevCagr3y: return "Rev CAGR 3Y";
    case K::RevYoy: return "Rev YoY";
    case K::EpsGrowth: return "EPS Growth";
    case K::TevEbitda: return "EV/EBITDA";
    case K::Pe: return "P/E";
    case K::Ps: return "P/S";
    case K::TevRev: break;
  }
  return "EV/Rev";
}

std::string_view metric_tooltip(core::ScatterMetric m) {
  using K = core::ScatterMetric;
  switch (m.kind) {
    case K::RevCagr3y: return "Compound annual revenue growth over the last three fiscal years";
    case K::RevYoy: return "Latest fiscal-year revenue growth";
    case K::EpsGrowth: return "Latest fiscal-year diluted EPS growth";
    case K::TevEbitda: return "Enterprise value over trailing EBITDA";
    case K::Pe: return "Price over trailing twelve-month EPS";
    case K::Ps: return "Price over trailing twelve-month sales per share";
    case K::TevRev: break;
  }
  return "Enterprise value over trailing twelve-month revenue";
}

std::span<const core::ScatterMetric> x_axis_metrics() {
  static constexpr core::ScatterMetric kX[] = {core::ScatterMetric::RevCagr3y, core::ScatterMetric::RevYoy,
                                               core::ScatterMetric::EpsGrowth};
  return kX;
}

// EV/Rev has a label but is not offered here, which is why stored_y_metric replaces it when it is
// read from storage.
std::span<const core::ScatterMetric> y_axis_metrics() {
  static constexpr core::ScatterMetric kY[] = {core::ScatterMetric::TevEbitda, core::ScatterMetric::Pe,
                                               core::ScatterMetric::Ps};
  return kY;
}

std::string empty_scatter_text(core::ScatterMetric x, core::ScatterMetric y) {
  return "No peer has both a " + std::string(metric_label(x)) + " and a " + std::string(metric_label(y)) +
         " value to plot yet.";
}

std::string x_caption(core::ScatterMetric x) { return std::string(metric_label(x)) + " →"; }
std::string y_caption(core::ScatterMetric y) { return "↑ " + std::string(metric_label(y)); }

}  // namespace vek::app::peers
