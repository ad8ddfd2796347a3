/*
 * Prepares the tag's members table: cell texts, column widths, sparkline points, and what a row
 * opens. member_places looks at all the rows first, so that member_stats can write each figure
 * column with common decimal places. members_needs measures those stats and the same masked texts
 * the cells show, and members_fit turns the needs into shown columns and widths for the cell
 * styles and the row width. Columns are addressed by bare numbers in several places, so the order
 * in members_columns must change together with those numbers and the leave order. Clicks and keys
 * both open a member by its index in the activation list.
 */
#include "app/logic/pages/tags/modules/members_table.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "app/logic/kit/theme/text_styles.h"
#include "app/logic/kit/visibility/visibility.h"
#include "app/logic/pages/tags/modules/module_styles.h"
#include "core/money_fmt.h"
#include "core/money_fmt_column.h"
#include "core/money_fmt_compact.h"
#include "core/unicode.h"

namespace vek::app::tags {

namespace {
std::string or_dash(const std::string& text) { return text.empty() ? std::string(kNoFigure) : text; }

std::string masked(const std::string& text, bool hidden) {
  return hidden ? std::string(visibility::kMask) : text;
}

// A missing row, a missing or empty price and text that does not parse all give none, so the
// caller has one case to fall back from.
std::optional<core::Decimal> quote_price(const QuoteRows& quotes, const std::string& key) {
  auto it = quotes.find(key);
  if (it == quotes.end() || !it->second.price_text || it->second.price_text->empty()) return std::nullopt;
  auto parsed = core::Decimal::parse(*it->second.price_text);
  if (!parsed) return std::nullopt;
  return *parsed;
}

// In seconds, the unit of the series' timestamps.
constexpr int64_t kThirtyDays = 30 * 86400;
}  // namespace

// Each entry is the label, the preferred width and whether the column is left-aligned. Positions
// count from 0, so "30d" is 2, "Last" is 3 and "Weight" is 12.
const std::array<MembersColumn, kMembersColumns>& members_columns() {
  static const std::array<MembersColumn, kMembersColumns> kColumns{{
      {"Ticker", 110, true},
      {"Name", 160, true},
      {"30d", 72, true},
      {"Last", 100, false},
      {"Day Chg", 95, false},
      {"Day %", 80, false},
      {"P/E", 70, false},
      {"Mkt Cap", 85, false},
      {"Yield", 70, false},
      {"52w", 80, false},
      {"Qty", 95, false},
      {"Market Value", 120, false},
      {"Weight", 70, false},
  }};
  return kColumns;
}

MembersWidths members_needs(const std::vector<MemberRow>& rows, const std::vector<MemberStats>& stats,
                            bool amounts_hidden, const components::table::MeasureWidth& measure) {
  const auto& columns = members_columns();
  MembersWidths out{};
  const theme::StyleRecord header = theme::caption_secondary_style();
  // Starting from the header labels keeps a column wide enough for its header even when there are
  // no rows.
  for (size_t i = 0; i < kMembersColumns; ++i) out[i] = measure(columns[i].label, header);
  // Names are never measured, so one long name cannot push other columns out.
  out[kNameColumn] = kMembersNameLeast;
  // The 30d and 52w columns hold drawings rather than text, so they get fixed least widths.
  out[2] = std::max(out[2], kMembersSparkWidth);
  out[9] = std::max(out[9], kMembersRangeWidth);
  const theme::StyleRecord value = members_value_text_style({});
  const theme::StyleRecord badge = held_badge_style();
  // The badge's padding and border beside its text, and the gap before it.
  const double badge_frame = badge.padding.left.value_or(0) + badge.padding.right.value_or(0) + 2 + 6;
  for (size_t r = 0; r < rows.size(); ++r) {
    const MemberRow& row = rows[r];
    double ticker = measure(row.ticker, member_ticker_style());
    if (row.held) ticker += badge_frame + measure("HELD", badge);
    out[kTickerColumn] = std::max(out[kTickerColumn], ticker);
    const MemberCellTexts t = member_cell_texts(row, amounts_hidden);
    const std::pair<size_t, const std::string*> texts[] = {{3, &t.last},           {4, &t.day_change},
                                                           {5, &t.day_change_pct}, {10, &t.quantity},
                                                           {11, &t.market_value},  {12, &t.weight}};
    for (const auto& [i, text] : texts) out[i] = std::max(out[i], measure(*text, value));
    // The stats may be shorter than the rows; rows past their end count with their own texts only.
    if (r < stats.size()) {
      out[6] = std::max(out[6], measure(stats[r].pe_text, value));
      out[7] = std::max(out[7], measure(stats[r].market_cap_text, value));
      out[8] = std::max(out[8], measure(stats[r].yield_text, value));
    }
  }
  // Rounded up so that a text never loses a fraction of a pixel: 71.2 becomes 72.
  for (double& w : out) w = std::ceil(w);
  return out;
}

namespace {
// The columns in the order a narrowing table lets them go.
constexpr size_t kLeaveOrder[] = {2, 8, 9, 6, 7, 4, 10, 12, 11, 5, 3};

// Gaps count only between shown columns: three columns take their widths, two paddings and two
// gaps. A hidden column takes its gap with it.
double row_width(const std::array<bool, kMembersColumns>& shown, const MembersWidths& widths) {
  double sum = 2 * kMembersPadding;
  size_t n = 0;
  for (size_t i = 0; i < kMembersColumns; ++i)
    if (shown[i]) {
      sum += widths[i];
      ++n;
    }
  return n > 1 ? sum + kMembersGap * static_cast<double>(n - 1) : sum;
}
}  // namespace

MembersFit members_fit(const MembersWidths& needs, double available) {
  const auto& columns = members_columns();
  MembersFit out;
  out.shown.fill(true);
  // The roomy layout comes first, with each column at the larger of its preferred width and its
  // need: Ticker prefers 110, so a need of 96 gives 110 and one of 130 gives 130.
  for (size_t i = 0; i < kMembersColumns; ++i) out.widths[i] = std::max(columns[i].width, needs[i]);
  if (row_width(out.shown, out.widths) <= available) return out;
  // Before any column is dropped, all shrink to what their texts need, so spare width goes before
  // information does.
  out.widths = needs;
  out.widths[kNameColumn] = kMembersNameLeast;
  // The width is checked before each drop, so no more columns go than needed: 30d first, then
  // Yield, with Last the final one. Ticker and Name are not in the order and always stay.
  for (size_t leaving : kLeaveOrder) {
    if (row_width(out.shown, out.widths) <= available) return out;
    out.shown[leaving] = false;
  }
  // Ticker and name alone: the name gives up its least width before the ticker is cut.
  const double over = row_width(out.shown, out.widths) - available;
  // When 20 too wide, the name gets its least width minus 20. It stops at 0, and past that the row
  // remains wider than the space.
  if (over > 0) out.widths[kNameColumn] = std::max(0.0, kMembersNameLeast - over);
  return out;
}

double members_row_width(const MembersFit& fit) { return row_width(fit.shown, fit.widths); }

theme::StyleRecord members_column_style(const MembersFit& fit, size_t column) {
  const double width = fit.widths[column];
  theme::StyleRecord s = column == kNameColumn ? member_name_style(width)
                         : column == kTickerColumn
                             ? members_ticker_cell_style(width)
                             : members_cell_style(width, !members_columns()[column].left);
  // A dropped column still has a style; it is only taken out of the layout.
  if (!fit.shown[column]) s.display = theme::Display::None;
  return s;
}

MemberPlaces member_places(const std::vector<MemberRow>& rows, const CompanyOverviews& overviews) {
  std::vector<std::optional<core::Decimal>> pe, yield;
  // Members without an overview have no say in the decimal places.
  for (const MemberRow& row : rows) {
    auto it = overviews.find(core::unicode::ascii_upper(row.ticker));
    if (it == overviews.end()) continue;
    pe.push_back(it->second.pe_ratio);
    yield.push_back(it->second.dividend_yield);
  }
  return {core::money_fmt::multiple_places(pe), core::money_fmt::pct_places(yield)};
}

MemberStats member_stats(const MemberRow& row, const CompanyOverviews& overviews, const QuoteRows& quotes,
                         MemberPlaces places) {
  MemberStats out;
  // Dashes are set first, so the early return and every missing figure below leave a readable
  // cell.
  out.pe_text = std::string(kNoFigure);
  out.market_cap_text = std::string(kNoFigure);
  out.yield_text = std::string(kNoFigure);
  // Overviews are looked up by upper-cased ticker, but quotes by the row's key.
  auto it = overviews.find(core::unicode::ascii_upper(row.ticker));
  if (it == overviews.end()) return out;
  const core::CompanyOverview& o = it->second;

  std::optional<core::Decimal> price = quote_price(quotes, row.key);
  // Without a usable quote, the previous close places the marker.
  if (!price) price = o.prev_close;
  // A high equal to the low would make the span zero and the division below meaningless.
  if (o.week52_low && o.week52_high && price && *o.week52_high > *o.week52_low) {
    // Checked: a span that leaves the decimal range leaves the position unknown.
    const std::optional<core::Decimal> span = o.week52_high->checked_sub(*o.week52_low);
    const std::optional<core::Decimal> offset = price->checked_sub(*o.week52_low);
    if (span && offset) {
      // With a low of 50, a high of 150 and a price of 125, the position is 75 / 100 = 0.75. A
      // price of 160 gives 1.1 and is held at 1.
      out.range_position = std::clamp(offset->to_double() / span->to_double(), 0.0, 1.0);
      out.range_known = true;
    }
  }
  if (o.pe_ratio) out.pe_text = core::money_fmt::multiple_text(*o.pe_ratio, places.pe);
  if (o.market_cap) out.market_cap_text = core::money_fmt::format_money_compact(*o.market_cap, o.currency);
  if (o.dividend_yield) out.yield_text = core::money_fmt::pct_text(*o.dividend_yield, places.yield);
  return out;
}

MemberCellTexts member_cell_texts(const MemberRow& row, bool amounts_hidden) {
  MemberCellTexts out;
  out.last = or_dash(row.last);
  // The dash is put in before the mask, so a hidden cell does not show whether it had a figure.
  // Only held rows hide their day change; quantity and market value are hidden on every row, while
  // the last price and the percentages stay visible.
  out.day_change = masked(or_dash(row.day_change), amounts_hidden && row.held);
  out.day_change_pct = or_dash(row.day_change_pct);
  out.quantity = masked(or_dash(row.quantity), amounts_hidden);
  out.market_value = masked(or_dash(row.market_value), amounts_hidden);
  out.weight = or_dash(row.weight);
  return out;
}

std::shared_ptr<const components::SparkSeries> thirty_day_points(const state::SharedSeries& series) {
  // A line needs two points, and this check also makes the call to back() below valid.
  if (!series || series->size() < 2) return nullptr;
  // The window ends at the series' last point, not at the present time, so an older series still
  // gives a line.
  const int64_t from = series->back().first - kThirtyDays;
  // The binary search relies on points sorted by time; a point exactly on the cut is kept.
  auto first = std::lower_bound(series->begin(), series->end(), from,
                                [](const state::SeriesPoint& p, int64_t t) { return p.first < t; });
  // With points on days 0 and 45 the cut is day 15, which leaves one point and so no line.
  if (std::distance(first, series->end()) < 2) return nullptr;
  auto out = std::make_shared<components::SparkSeries>();
  out->reserve(static_cast<size_t>(std::distance(first, series->end())));
  for (auto it = first; it != series->end(); ++it)
    out->push_back({static_cast<double>(it->first), it->second});
  return out;
}

bool series_rising(const components::SparkSeries& points) {
  // A flat series counts as rising, an empty one does not.
  return !points.empty() && points.back().y >= points.front().y;
}

std::map<std::string, state::SharedSeries> series_by_key(const std::vector<MemberRow>& rows,
                                                         const std::optional<state::TagInsights>& insights) {
  std::map<std::string, state::SharedSeries> out;
  if (!insights) return out;
  // Insights go by ticker and the table by row key, hence the map in between. emplace keeps the
  // first entry, so a series from members wins over one from sparklines for the same ticker.
  std::map<std::string, state::SharedSeries> by_ticker;
  for (const auto* list : {&insights->members, &insights->sparklines})
    for (const auto& [ticker, series] : *list)
      if (series) by_ticker.emplace(core::unicode::ascii_upper(ticker), series);
  for (const MemberRow& row : rows)
    if (auto it = by_ticker.find(core::unicode::ascii_upper(row.ticker)); it != by_ticker.end())
      out.emplace(row.key, it->second);
  return out;
}

std::vector<MemberActivation> activation_list(const std::vector<MemberRow>& rows) {
  std::vector<MemberActivation> out;
  out.reserve(rows.size());
  // Same order and length as the rows, so a row's index can be used here directly.
  for (const MemberRow& row : rows) out.push_back({row.key, row.ticker, row.name});
  return out;
}

void open_member_at(const std::vector<MemberActivation>& list, size_t index,
                    const reactive::Signal<std::optional<state::SecurityTarget>>& open) {
  if (index >= list.size() || !open.is_alive()) return;
  open.set(list[index]);
}

components::table::NavHandle members_nav(const reactive::Signal<std::optional<size_t>>& selected,
                                         std::vector<MemberActivation> list,
                                         reactive::Signal<std::optional<state::SecurityTarget>> open) {
  // One unchanging list serves the count, the opening and the walking callbacks, and lives as long
  // as any of them, so their indices always agree.
  auto shared = std::make_shared<const std::vector<MemberActivation>>(std::move(list));
  components::table::NavHandle handle = components::table::list_nav(
      selected, [shared] { return shared->size(); },
      [shared, open](size_t i) { open_member_at(*shared, i, open); });
  // No clear step: Escape on the Tag page closes the drawer the table opened, then goes back.
  handle.clear = nullptr;
  // The open drawer follows the keys to the member they walk to, as a click there does.
  return components::table::with_walk(std::move(handle), [selected, shared, open] {
    // Read untracked, since a key press should not subscribe to anything. While no member is open,
    // walking moves only the selection.
    const std::optional<size_t> at = selected.get_untracked();
    if (at && open.is_alive() && open.get_untracked()) open_member_at(*shared, *at, open);
  });
}

}  // namespace vek::app::tags
