#include "app/logic/pages/tags/modules/members_table.h"

#include <algorithm>
#include <utility>

#include "app/logic/kit/visibility/visibility.h"
#include "core/money_fmt.h"
#include "core/money_fmt_column.h"
#include "core/money_fmt_compact.h"
#include "core/unicode.h"

namespace vek::app::tags {

namespace {
namespace members_table_detail {

std::string or_dash(const std::string& text) { return text.empty() ? std::string(kNoFigure) : text; }

std::string masked(const std::string& text, bool hidden) {
  return hidden ? std::string(visibility::kMask) : text;
}

std::optional<core::Decimal> quote_price(const QuoteRows& quotes, const std::string& key) {
  auto it = quotes.find(key);
  if (it == quotes.end() || !it->second.price_text || it->second.price_text->empty()) return std::nullopt;
  auto parsed = core::Decimal::parse(*it->second.price_text);
  if (!parsed) return std::nullopt;
  return *parsed;
}

constexpr int64_t kThirtyDays = 30 * 86400;

}  // namespace members_table_detail
}  // namespace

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

MemberPlaces member_places(const std::vector<MemberRow>& rows, const CompanyOverviews& overviews) {
  std::vector<std::optional<core::Decimal>> pe, yield;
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
  namespace d = members_table_detail;
  MemberStats out;
  out.pe_text = std::string(kNoFigure);
  out.market_cap_text = std::string(kNoFigure);
  out.yield_text = std::string(kNoFigure);
  auto it = overviews.find(core::unicode::ascii_upper(row.ticker));
  if (it == overviews.end()) return out;
  const core::CompanyOverview& o = it->second;

  std::optional<core::Decimal> price = d::quote_price(quotes, row.key);
  if (!price) price = o.prev_close;
  if (o.week52_low && o.week52_high && price && *o.week52_high > *o.week52_low) {
    // Checked: a span that leaves the decimal range leaves the position unknown.
    const std::optional<core::Decimal> span = o.week52_high->checked_sub(*o.week52_low);
    const std::optional<core::Decimal> offset = price->checked_sub(*o.week52_low);
    if (span && offset) {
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
  namespace d = members_table_detail;
  MemberCellTexts out;
  out.last = d::or_dash(row.last);
  out.day_change = d::masked(d::or_dash(row.day_change), amounts_hidden && row.held);
  out.day_change_pct = d::or_dash(row.day_change_pct);
  out.quantity = d::masked(d::or_dash(row.quantity), amounts_hidden);
  out.market_value = d::masked(d::or_dash(row.market_value), amounts_hidden);
  out.weight = d::or_dash(row.weight);
  return out;
}

std::shared_ptr<const components::SparkSeries> thirty_day_points(const state::SharedSeries& series) {
  namespace d = members_table_detail;
  if (!series || series->size() < 2) return nullptr;
  const int64_t from = series->back().first - d::kThirtyDays;
  auto first = std::lower_bound(series->begin(), series->end(), from,
                                [](const state::SeriesPoint& p, int64_t t) { return p.first < t; });
  if (std::distance(first, series->end()) < 2) return nullptr;
  auto out = std::make_shared<components::SparkSeries>();
  out->reserve(static_cast<size_t>(std::distance(first, series->end())));
  for (auto it = first; it != series->end(); ++it)
    out->push_back({static_cast<double>(it->first), it->second});
  return out;
}

bool series_rising(const components::SparkSeries& points) {
  return !points.empty() && points.back().y >= points.front().y;
}

std::map<std::string, state::SharedSeries> series_by_key(const std::vector<MemberRow>& rows,
                                                         const std::optional<state::TagInsights>& insights) {
  namespace d = members_table_detail;
  std::map<std::string, state::SharedSeries> out;
  if (!insights) return out;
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
  auto shared = std::make_shared<const std::vector<MemberActivation>>(std::move(list));
  components::table::NavHandle handle = components::table::list_nav(
      selected, [shared] { return shared->size(); },
      [shared, open](size_t i) { open_member_at(*shared, i, open); });
  // No clear step: Escape on the Tag page closes the drawer the table opened, then goes back.
  handle.clear = nullptr;
  return handle;
}

}  // namespace vek::app::tags
