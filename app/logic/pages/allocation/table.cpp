/*
 * Supplies the breakdown table's expanded-row state, its cell styles and column widths, and the
 * chart data made from the same slices. `chart_items_from_slices` turns slices into items with
 * shaded children, and `animated_chart_input` adds a resting tween for every value. The width
 * functions work in sequence: the value column is sized from its widest text, and that width goes
 * into `table_needed_width` for the whole row. That sum reads the row's own styles, so a padding
 * changed there is followed.
 */
#include "app/logic/pages/allocation/table.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "app/logic/kit/components/chips.h"
#include "app/logic/kit/components/popovers.h"
#include "app/logic/kit/theme/colors.h"
#include "app/logic/kit/theme/store.h"
#include "app/logic/kit/theme/text_styles.h"
#include "core/money_fmt.h"
#include "core/num_fmt.h"

namespace vek::app::allocation {

namespace {
using core::theme::ThemeToken;
using theme::Length;
using theme::StyleRecord;

// The same decimal is passed twice, so the tween has nothing to move between and shows its value
// at once. NaN, infinity and a double that does not fit a decimal all become zero.
animation::DecimalTween resting(double value) {
  core::Decimal d = std::isfinite(value)
                        ? core::Decimal::from_double_shortest(value).value_or(core::Decimal())
                        : core::Decimal();
  return animation::DecimalTween{{}, {}, d, d, true, animation::Easing::EaseOutQuad};
}

StyleRecord cell_text(float size, ThemeToken colour) {
  StyleRecord s;
  s.font_size = size;
  s.color = theme::color(colour);
  return s;
}
}  // namespace

bool is_expanded(const ExpandedRows& rows, size_t index) {
  return rows.with([index](const std::set<size_t>& open) { return open.contains(index); });
}

void toggle_expanded(const ExpandedRows& rows, size_t index) {
  rows.update([index](std::set<size_t>& open) {
    // `erase` returns how many entries it removed, so a closed row gives 0 and is opened, while an
    // open one is closed by the same call.
    if (!open.erase(index)) open.insert(index);
  });
}

core::theme::Color child_color(core::theme::Color bucket, double weight) {
  // The factor runs from 0.8 for a share of 0 up to 1 from a share of 0.1 on. `weight` is a
  // fraction, not a percentage: 0.02 gives 0.84, while 2 would give the full bucket colour.
  const double factor = std::clamp(std::min(2 * weight, 0.4) + 0.8, 0.0, 1.0);
  auto scaled = [factor](uint8_t channel) {
    return static_cast<uint8_t>(std::min(255.0, std::trunc(channel * factor)));
  };
  // Only the colour channels are darkened; alpha passes through, so a child is as opaque as its
  // bucket.
  return {scaled(bucket.r), scaled(bucket.g), scaled(bucket.b), bucket.a};
}

std::vector<AllocationChartItem> chart_items_from_slices(const std::vector<AllocationSlice>& slices) {
  std::vector<AllocationChartItem> items;
  items.reserve(slices.size());
  for (const AllocationSlice& slice : slices) {
    // Also the divisor for the children's shares, which is why a share is worked out only for a
    // positive slice value. A holding of 50 in a slice of 200 that weighs 40 percent has a share
    // of 50 / 200 * 40 / 100 = 0.1.
    const double value = slice.value.to_double();
    AllocationChartItem item{slice.label, {}, value, slice.color, slice.weight_text};
    item.children.reserve(slice.holdings.size());
    for (const AllocationSliceHolding& h : slice.holdings) {
      // The shade follows the holding's share of the whole, as its weight text does.
      const double share = slice.value.is_positive() && slice.weight.is_positive()
                               ? h.value.to_double() / value * slice.weight.to_double() / 100
                               : 0;
      item.children.push_back(
          {h.lead, h.middle, h.value.to_double(), child_color(slice.color, share), h.weight});
    }
    items.push_back(std::move(item));
  }
  return items;
}

AnimatedChartInput animated_chart_input(std::vector<AllocationChartItem> items) {
  AnimatedChartInput out;
  for (const AllocationChartItem& item : items) {
    out.values.push_back(resting(item.value));
    // One child list is added for every item, empty or not, so `child_values[i]` belongs to item i
    // and its order is that of the item's children.
    auto& children = out.child_values.emplace_back();
    for (const AllocationChartChild& child : item.children) children.push_back(resting(child.value));
  }
  // Moved only after the loop, which still reads the items to build the tweens.
  out.items = reactive::create_signal(std::move(items));
  return out;
}

theme::StyleRecord header_row_style() {
  StyleRecord s;
  s.width = Length::percent(100);
  s.padding = {10, 10, 10, 12};
  s.border_bottom.width = 1;
  s.border_bottom.color = theme::color(ThemeToken::BorderSubtle);
  return s;
}

theme::StyleRecord header_label_style() {
  StyleRecord s = theme::caption_strong_secondary_style();
  s.flex_grow = 1;
  // Lets the label shrink below its text, so a long one does not push the figure columns out of
  // line.
  s.min_width = Length::px(0);
  return s;
}

theme::StyleRecord column_header_cell_style(double width, double right_padding) {
  StyleRecord s = theme::caption_strong_secondary_style();
  s.width = Length::px(width);
  s.justify_content = theme::JustifyContent::End;
  s.padding.right = right_padding;
  return s;
}

theme::StyleRecord slice_row_style() {
  StyleRecord s;
  s.width = Length::percent(100);
  s.padding = {10, 10, 10, 12};
  s.align_items = theme::AlignItems::Center;
  s.border_bottom.width = 1;
  s.border_bottom.color = theme::color(ThemeToken::BorderDefault);
  s.cursor = theme::Cursor::Pointer;
  s.hover.edit().background = theme::color(ThemeToken::BgHover);
  return s;
}

theme::StyleRecord slice_swatch_style(core::theme::Color color) {
  theme::StyleRecord s = components::swatch_style(10, color);
  // A view's fixed width holds its margin, so the box grows by the 8 beside the square.
  s.margin.right = 8;
  s.width = theme::Length::px(18);
  return s;
}

theme::StyleRecord slice_name_style() {
  StyleRecord s = cell_text(13, ThemeToken::TextPrimary);
  s.font_weight = 700;
  s.flex_grow = 1;
  s.min_width = Length::px(0);
  s.text_overflow = theme::TextOverflow::Wrap;
  return s;
}

// The least width at which a row fits with its name wrapped: the longest single word counts, not
// the whole name. `value_width` must be the width given to `slice_value_style`, which already
// holds its right padding. The styles are built only to be measured, so the colour, text and sign
// passed to them do not matter.
double table_needed_width(double longest_word, double value_width) {
  const auto across = [](const StyleRecord& s) {
    return s.padding.left.value_or(0) + s.padding.right.value_or(0);
  };
  const auto wide = [](const StyleRecord& s) { return s.width ? s.width->value : 0; };
  const StyleRecord card = components::full_width_card_style();
  const double border = card.border_left.width.value_or(0) + card.border_right.width.value_or(0);
  // A word not yet measured, given as a non-finite width, counts as 0, so the result stays finite.
  const double word = std::isfinite(longest_word) ? std::ceil(longest_word) : 0;
  return border + across(slice_row_style()) + wide(slice_swatch_style({})) + word + value_width +
         wide(slice_weight_style()) + wide(slice_drift_style("", true));
}

double value_column_width(double widest_text) {
  if (!std::isfinite(widest_text)) return kValueColumn.width;
  // The padding lies inside the column's width, so it is added to the text, with 2 to spare. The
  // standard width is a floor: short figures never narrow the column.
  return std::max(kValueColumn.width, std::ceil(widest_text) + kValueColumn.right_padding + 2);
}

theme::StyleRecord slice_value_style(double width) {
  StyleRecord s = cell_text(13, ThemeToken::TextPrimary);
  s.width = Length::px(width);
  // Without this a long name could squeeze the column below the width measured for its figures.
  s.flex_shrink = 0;
  s.justify_content = theme::JustifyContent::End;
  s.padding.right = kValueColumn.right_padding;
  return s;
}

theme::StyleRecord slice_weight_style() {
  StyleRecord s = cell_text(13, ThemeToken::TextSecondary);
  s.width = Length::px(kWeightColumn.width);
  s.justify_content = theme::JustifyContent::End;
  return s;
}

theme::StyleRecord slice_drift_style(std::string_view drift_text, bool non_negative) {
  // A drift that reads 0.0% is on target: neither over nor under.
  const ThemeToken tone = drift_text == core::num_fmt::kNoFigure    ? ThemeToken::TextTertiary
                          : core::money_fmt::reads_zero(drift_text) ? ThemeToken::TextSecondary
                          : non_negative                            ? ThemeToken::TextPositive
                                                                    : ThemeToken::TextNegative;
  StyleRecord s = cell_text(13, tone);
  s.width = Length::px(64);
  s.justify_content = theme::JustifyContent::End;
  s.padding.left = 12;
  return s;
}

}  // namespace vek::app::allocation
