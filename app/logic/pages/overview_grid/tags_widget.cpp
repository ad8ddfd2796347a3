/*
 * Builds, sorts and draws the widget's list of tags that have held positions, and opens a tag on
 * request. Rows are made from the inputs first, then sorted in place; the largest day change of
 * those rows becomes the scale of the bars, so it has to be taken again when they change. Missing
 * percentages become 0 in the rows, which keeps sorting, bars and tones free of empty cases. The
 * row's pieces have pinned widths except the bar, which takes up the slack.
 */
#include "app/logic/pages/overview_grid/tags_widget.h"

#include <algorithm>
#include <cmath>

#include "app/logic/kit/components/quote_card.h"
#include "app/logic/kit/theme/colors.h"
#include "app/logic/kit/theme/fonts.h"
#include "app/logic/kit/theme/store.h"
#include "app/logic/pages/overview_grid/values.h"
#include "app/logic/window/display/tag_helpers.h"
#include "core/tag_colors.h"
#include "core/unicode.h"

namespace vek::app::overview_grid {

namespace {
using theme::Length;

double number_or_zero(const std::optional<core::Decimal>& value) { return value ? value->to_double() : 0; }

// A colour stored under the tag's id wins; without a map or an entry for it, the tag's own shown
// colour is used.
core::TagColor colour_of(const core::Tag& tag, const state::TagColorMap& colours) {
  if (colours) {
    auto it = colours->find(tag.id);
    if (it != colours->end()) return it->second.color;
  }
  return core::shown_tag_color(tag);
}

// Descending in the total order of doubles.
bool greater(double a, double b) { return std::strong_order(a, b) > 0; }

StyleRecord tag_mono(float size, Token tone) {
  const core::theme::Theme t = theme::current();
  StyleRecord s;
  s.font_family = theme::resolve_font_family(t.fonts.mono, "monospace");
  s.font_size = size;
  s.color = theme::color(t, tone);
  return s;
}

void pin_width(StyleRecord& s, double width) {
  s.width = Length::px(width);
  s.flex_shrink = 0;
}
}  // namespace

// Null positions or quotes are read as empty lists. Rows come out in the order of the input tags,
// which the stable sorts later keep among equals.
std::vector<TagListRow> tag_list_rows(const TagListInputs& in) {
  static const std::vector<state::PositionRow> kNoPositions;
  static const tags::QuoteRows kNoQuotes;
  const auto& positions = in.positions ? *in.positions : kNoPositions;
  const auto& quotes = in.quotes ? *in.quotes : kNoQuotes;
  // Indexed once ahead of the loop, as each tag's merge looks up its members in it.
  const tags::PositionsBySecurity by_security = tags::positions_by_security(positions);
  std::vector<TagListRow> out;
  for (const core::Tag& tag : in.tags) {
    const std::vector<tags::MemberRow> rows =
        tags::merge_rows_by_key(tag.id, in.members, by_security, quotes, in.base);
    const tags::MemberSummary summary = tags::rows_summary(rows, in.base);
    // Watched members alone do not list a tag: only held ones count.
    if (summary.held_count == 0) continue;
    TagListRow r;
    r.id = tag.id.str();
    r.name = tag.name;
    r.change_text = summary.day_change_pct;
    r.member_count = summary.held_count;
    // An absent change turns into 0 here and so gets the neutral tone and an empty bar, while the
    // text above stays as the summary wrote it.
    r.day_change = number_or_zero(summary.day_change_percent);
    r.exposure = number_or_zero(summary.weight_percent);
    const core::TagColor colour = colour_of(tag, in.colours);
    r.colour = in.theme ? theme::tag_color(*in.theme, colour) : theme::tag_color(colour);
    r.non_negative = summary.day_up;
    out.push_back(std::move(r));
  }
  return out;
}

// Any text but "name" and "exp" sorts by day change. That order is signed, not by size: 2 comes
// first, then 0.5, then -5.
void sort_tag_rows(std::vector<TagListRow>& rows, std::string_view sort) {
  if (sort == "name") {
    std::stable_sort(rows.begin(), rows.end(), [](const TagListRow& a, const TagListRow& b) {
      // Both names are lowered, so case does not split the list.
      return window::natural_less(core::unicode::to_lower(a.name), core::unicode::to_lower(b.name));
    });
  } else if (sort == "exp") {
    std::stable_sort(rows.begin(), rows.end(), [](const TagListRow& a, const TagListRow& b) {
      return greater(a.exposure, b.exposure);
    });
  } else {
    std::stable_sort(rows.begin(), rows.end(), [](const TagListRow& a, const TagListRow& b) {
      return greater(a.day_change, b.day_change);
    });
  }
}

// Starts from 0.01, so an empty or unmoving list still gives a positive divisor.
double largest_day_change(std::span<const TagListRow> rows) {
  double largest = 0.01;
  for (const TagListRow& r : rows)
    if (std::isfinite(r.day_change)) largest = std::max(largest, std::fabs(r.day_change));
  return largest;
}

// Exposure runs from the left edge, a day change from the middle. With a largest change of 3, a
// move of 1.5 gives {50, 25} and one of -3 gives {0, 50}.
BarSpan tag_bar_span(const TagListRow& row, const TagListContext& ctx) {
  if (ctx.exposure_bars) return bar_fill_span(row.exposure);
  // A scale of zero, below zero or NaN would spoil the division, so the same floor is used again.
  const double largest = ctx.largest_change > 0 ? ctx.largest_change : 0.01;
  const double a =
      std::isfinite(row.day_change) ? std::clamp(std::fabs(row.day_change) / largest * 50, 0.0, 50.0) : 0;
  return row.day_change >= 0 ? BarSpan{50, a} : BarSpan{50 - a, a};
}

Token tag_change_tone(const TagListRow& row) {
  // No move, or one that reads as none ("0.00%"): neutral, whatever the sign.
  if (row.day_change == 0 || components::quote_change_flat(row.change_text)) return Token::TextSecondary;
  return row.non_negative ? Token::TextPositive : Token::TextNegative;
}

std::string_view tags_subtitle(std::string_view show) {
  return show == "exp" ? "held · exposure · today" : "held · today";
}

// The writes share one batch so that the view and its tag change as one step.
void open_tag_from_widget(const state::AppState& s, const std::string& tag_id) {
  reactive::batch([&] {
    // An untracked read, so that code calling this does not come to depend on the current view.
    const state::View view = s.nav.current_view.get_untracked();
    // Coming from a tag already, the earlier view is kept; otherwise going back would lead to the
    // tag view itself.
    if (view != state::View::Tag) s.nav.previous_view.set(view);
    s.subject.selected_tag.set(core::TagId(tag_id));
    s.nav.current_view.set(state::View::Tag);
  });
}

StyleRecord tag_row_style() {
  StyleRecord s = widget_list_row_style();
  s.cursor = theme::Cursor::Pointer;
  return s;
}

StyleRecord tag_dot_style(core::theme::Color colour) {
  StyleRecord s = square_style(7);
  s.radius = 2;
  s.flex_shrink = 0;
  s.background = colour;
  return s;
}

StyleRecord tag_name_style() {
  StyleRecord s;
  s.font_size = 12;
  s.color = theme::color(Token::TextPrimary);
  pin_width(s, 80);
  s.text_overflow = theme::TextOverflow::Ellipsis;
  return s;
}

StyleRecord tag_count_style() {
  StyleRecord s = tag_mono(10, Token::TextSecondary);
  pin_width(s, 14);
  return s;
}

// The one flexible piece: dot 7, name 80, count 14 and change 52 hold 153 px before gaps, and the
// bar varies between 30 and 90.
StyleRecord tag_bar_box_style() {
  StyleRecord s;
  s.flex_grow = 1;
  s.flex_shrink = 1;
  s.min_width = theme::Length::px(30);
  s.max_width = theme::Length::px(90);
  s.align_items = theme::AlignItems::Center;
  return s;
}

// End justification within a pinned width keeps the percentages flush right down the list.
StyleRecord tag_change_style(Token tone) {
  StyleRecord s = tag_mono(11.5F, tone);
  pin_width(s, 52);
  s.justify_content = theme::JustifyContent::End;
  return s;
}

}  // namespace vek::app::overview_grid
