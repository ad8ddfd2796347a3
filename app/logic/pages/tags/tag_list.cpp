#include "app/logic/pages/tags/tag_list.h"

#include <algorithm>

#include "app/logic/kit/components/table/row_keys.h"
#include "app/logic/kit/theme/colors.h"
#include "app/logic/pages/tags/tag_card.h"

namespace vek::app::tags {

TagCardData tag_card_data(const core::Tag& tag, const TagListSource& source) {
  TagCardData out;
  out.tag = tag;
  out.rows = merge_rows_by_key(tag.id, source.members, source.positions, source.quotes, source.base);
  out.summary = rows_summary(out.rows, source.base);
  auto earnings = upcoming_earnings(out.rows, source.overviews, source.today, true);
  if (!earnings.empty()) out.next_earnings = std::move(earnings.front());
  out.median_pe = median_pe(out.rows, source.overviews);
  return out;
}

std::string tag_card_key(const TagCardData& data, std::string_view built_with) {
  const core::Tag& t = data.tag;
  const MemberSummary& m = data.summary;
  const auto move = [](const std::optional<MemberMove>& mv) {
    return mv ? mv->ticker + " " + mv->day_change_pct : std::string("-");
  };
  const std::string counts = std::to_string(m.member_count) + "/" + std::to_string(m.held_count) + "/" +
                             std::to_string(m.unheld_count) +
                             (m.day_flat ? "0"
                              : m.day_up ? "+"
                                         : "-") +
                             (t.pinned ? "p" : "");
  const std::string best = move(m.best), worst = move(m.worst);
  const std::string earnings = data.next_earnings ? data.next_earnings->ticker + " " +
                                                        std::to_string(data.next_earnings->days_until) + " " +
                                                        core::format_date(data.next_earnings->date)
                                                  : std::string("-");
  const std::string pe = data.median_pe ? data.median_pe->to_string() : std::string("-");
  std::vector<std::string_view> texts{built_with,
                                      t.name,
                                      t.color ? t.color->key() : "-",
                                      counts,
                                      m.market_value,
                                      m.day_change,
                                      m.day_change_pct,
                                      m.weight,
                                      best,
                                      worst,
                                      earnings,
                                      pe};
  std::vector<std::string> flags;
  flags.reserve(data.rows.size());
  for (const MemberRow& r : data.rows) {
    flags.push_back(std::string(r.day_up ? "+" : "-") + (r.held ? "h" : ""));
    texts.insert(texts.end(), {r.key, r.ticker, r.name, r.last, r.day_change, r.day_change_pct, r.quantity,
                               r.market_value, r.weight, flags.back()});
  }
  return t.id.str() + "#" + components::table::hex_u64(components::table::hash_texts(texts));
}

size_t first_card_budget(size_t total) { return total <= kCardsPerFrame ? kEveryCard : kCardsPerFrame; }

size_t next_card_budget(size_t budget, size_t total) {
  if (budget == kEveryCard || budget >= total || total - budget <= kCardsPerFrame) return kEveryCard;
  return budget + kCardsPerFrame;
}

size_t section_card_count(size_t budget, size_t before, size_t count) {
  const size_t left = budget > before ? budget - before : 0;
  return std::min(left, count);
}

theme::StyleRecord tag_list_style() {
  theme::StyleRecord s;
  s.width = theme::Length::percent(100);
  s.row_gap = 28;
  s.column_gap = 28;
  return s;
}

theme::StyleRecord tag_section_style() {
  theme::StyleRecord s;
  s.width = theme::Length::percent(100);
  s.row_gap = 12;
  s.column_gap = 12;
  return s;
}

theme::StyleRecord tag_grid_style() {
  theme::StyleRecord s;
  s.width = theme::Length::percent(100);
  s.row_gap = 16;
  s.column_gap = 16;
  s.flex_wrap = theme::FlexWrap::Wrap;
  s.align_items = theme::AlignItems::Start;
  return s;
}

theme::StyleRecord tag_list_empty_style() {
  theme::StyleRecord s;
  s.width = theme::Length::percent(100);
  s.padding = theme::Edges{48, 48, 48, 48};
  s.align_items = theme::AlignItems::Center;
  s.justify_content = theme::JustifyContent::Center;
  s.set_border(1, theme::color(core::theme::ThemeToken::BorderSubtle));
  s.radius = 8;
  s.background = theme::color(core::theme::ThemeToken::BgSurface);
  return s;
}

theme::StyleRecord tag_list_empty_column_style() {
  theme::StyleRecord s;
  s.row_gap = 12;
  s.column_gap = 12;
  s.align_items = theme::AlignItems::Center;
  return s;
}

}  // namespace vek::app::tags
