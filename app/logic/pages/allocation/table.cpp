#include "app/logic/pages/allocation/table.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

#include "app/logic/kit/theme/colors.h"
#include "app/logic/kit/theme/store.h"
#include "app/logic/kit/theme/text_styles.h"
#include "app/logic/pages/overview_grid/styles.h"

namespace vek::app::allocation {

namespace {
namespace table_detail {

using core::theme::ThemeToken;
using theme::Length;
using theme::StyleRecord;

// A weight text back as a fraction: trailing "%" removed, then a whole-text number over
// 100; 0 when it does not read.
double weight_fraction(std::string_view text) {
  while (!text.empty() && text.back() == '%') text.remove_suffix(1);
  double value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || ec != std::errc() || end != text.data() + text.size() || !std::isfinite(value))
    return 0;
  return value / 100;
}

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

}  // namespace table_detail
}  // namespace

bool is_expanded(const ExpandedRows& rows, size_t index) {
  return rows.with([index](const std::set<size_t>& open) { return open.contains(index); });
}

void toggle_expanded(const ExpandedRows& rows, size_t index) {
  rows.update([index](std::set<size_t>& open) {
    if (!open.erase(index)) open.insert(index);
  });
}

std::optional<core::Decimal> parse_amount_text(std::string_view text) {
  const auto first = text.find_first_not_of(" \t\n\r\f\v");
  if (first == std::string_view::npos) return std::nullopt;
  text = text.substr(first, text.find_last_not_of(" \t\n\r\f\v") - first + 1);
  const bool negative = text.starts_with('-');
  if (negative) text.remove_prefix(1);
  std::string kept;
  for (char c : text)
    if ((c >= '0' && c <= '9') || c == '.') kept.push_back(c);
  if (kept.empty()) return std::nullopt;
  auto parsed = core::Decimal::parse_plain(kept);
  if (!parsed) return std::nullopt;
  return negative ? -*parsed : *parsed;
}

core::theme::Color child_color(core::theme::Color bucket, double weight) {
  const double factor = std::clamp(std::min(2 * weight, 0.4) + 0.8, 0.0, 1.0);
  auto scaled = [factor](uint8_t channel) {
    return static_cast<uint8_t>(std::min(255.0, std::trunc(channel * factor)));
  };
  return {scaled(bucket.r), scaled(bucket.g), scaled(bucket.b), bucket.a};
}

std::vector<AllocationChartItem> chart_items_from_slices(const std::vector<AllocationSlice>& slices) {
  using namespace table_detail;
  std::vector<AllocationChartItem> items;
  items.reserve(slices.size());
  for (const AllocationSlice& slice : slices) {
    const double value = slice.value.to_double();
    std::vector<double> weights;
    double sum = 0;
    for (const AllocationSliceHolding& h : slice.holdings)
      sum += weights.emplace_back(weight_fraction(h.weight));
    AllocationChartItem item{slice.label, {}, value, slice.color};
    item.children.reserve(slice.holdings.size());
    for (size_t i = 0; i < slice.holdings.size(); ++i) {
      const AllocationSliceHolding& h = slice.holdings[i];
      item.children.push_back(
          {h.lead, h.middle, sum > 0 ? value * (weights[i] / sum) : 0, child_color(slice.color, weights[i])});
    }
    items.push_back(std::move(item));
  }
  return items;
}

AnimatedChartInput animated_chart_input(std::vector<AllocationChartItem> items) {
  using namespace table_detail;
  AnimatedChartInput out;
  for (const AllocationChartItem& item : items) {
    out.values.push_back(resting(item.value));
    auto& children = out.child_values.emplace_back();
    for (const AllocationChartChild& child : item.children) children.push_back(resting(child.value));
  }
  out.items = reactive::create_signal(std::move(items));
  return out;
}

theme::StyleRecord header_row_style() {
  using namespace table_detail;
  StyleRecord s;
  s.width = Length::percent(100);
  s.padding = {10, 10, 10, 12};
  s.border_bottom.width = 1;
  s.border_bottom.color = theme::color(ThemeToken::BorderSubtle);
  return s;
}

theme::StyleRecord header_label_style() {
  using namespace table_detail;
  StyleRecord s = theme::caption_strong_tertiary_style();
  s.flex_grow = 1;
  s.min_width = Length::px(0);
  return s;
}

theme::StyleRecord column_header_cell_style(double width, double right_padding) {
  using namespace table_detail;
  StyleRecord s = theme::caption_strong_tertiary_style();
  s.width = Length::px(width);
  s.justify_content = theme::JustifyContent::End;
  s.padding.right = right_padding;
  return s;
}

theme::StyleRecord slice_row_style() {
  using namespace table_detail;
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
  theme::StyleRecord s = overview_grid::swatch_style(10, color);
  // A view's fixed width holds its margin, so the box grows by the 8 beside the square.
  s.margin.right = 8;
  s.width = theme::Length::px(18);
  return s;
}

theme::StyleRecord slice_name_style() {
  using namespace table_detail;
  StyleRecord s = cell_text(13, ThemeToken::TextPrimary);
  s.font_weight = 700;
  s.flex_grow = 1;
  s.min_width = Length::px(0);
  s.text_overflow = theme::TextOverflow::Ellipsis;
  return s;
}

double value_column_width(double widest_text) {
  if (!std::isfinite(widest_text)) return kValueColumn.width;
  return std::max(kValueColumn.width, std::ceil(widest_text) + kValueColumn.right_padding + 2);
}

theme::StyleRecord slice_value_style(double width) {
  using namespace table_detail;
  StyleRecord s = cell_text(13, ThemeToken::TextPrimary);
  s.width = Length::px(width);
  s.flex_shrink = 0;
  s.justify_content = theme::JustifyContent::End;
  s.padding.right = kValueColumn.right_padding;
  return s;
}

theme::StyleRecord slice_weight_style() {
  using namespace table_detail;
  StyleRecord s = cell_text(13, ThemeToken::TextSecondary);
  s.width = Length::px(kWeightColumn.width);
  s.justify_content = theme::JustifyContent::End;
  return s;
}

theme::StyleRecord slice_drift_style(std::string_view drift_text, bool non_negative) {
  using namespace table_detail;
  const ThemeToken tone = drift_text == kNoTarget ? ThemeToken::TextTertiary
                          : non_negative          ? ThemeToken::TextPositive
                                                  : ThemeToken::TextNegative;
  StyleRecord s = cell_text(13, tone);
  s.width = Length::px(64);
  s.justify_content = theme::JustifyContent::End;
  s.padding.left = 12;
  return s;
}

}  // namespace vek::app::allocation
