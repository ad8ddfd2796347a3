/*
 * Filters the indicator catalog into groups, carries out the clicks on its rows and supplies the
 * rows' styles. A click builds the kind's default instance and compares it with those on the pane:
 * a new one is appended, a duplicate has its existing row highlighted instead. With a scheduler,
 * the highlight is cleared later by a callback. The signals belong to the caller and may be gone
 * by the time they are used, so the add and the delayed clearing check that they are alive first.
 */
#include "app/logic/pages/chart/inspector/catalog_list.h"

#include <algorithm>

#include "app/logic/kit/animation/scheduler.h"
#include "app/logic/kit/charts/scene.h"
#include "app/logic/kit/theme/colors.h"
#include "app/logic/pages/chart/inspector/objects_model.h"
#include "core/unicode.h"

namespace vek::app::inspector {

namespace {
using theme::Length;
using theme::StyleRecord;
using T = theme::ThemeToken;
}  // namespace

std::vector<CatalogGroupBlock> catalog_groups(std::string_view filter) {
  const std::string lower = core::unicode::to_lower(filter);
  std::vector<CatalogGroupBlock> out;
  for (IndicatorGroup group : kGroupOrder) {
    CatalogGroupBlock block{group, {}};
    // Each group searches from the start of the catalog again, since the entries of a group are
    // not all adjacent: Drawdown is a Volatility entry but stands after the Volume ones.
    std::span<const IndicatorCatalogEntry> rest = indicator_catalog();
    while (auto entry = inspector_lists::next_catalog_match(rest, group, lower))
      block.entries.push_back(*entry);
    if (!block.entries.empty()) out.push_back(std::move(block));
  }
  return out;
}

void clear_if_unchanged(reactive::Signal<std::optional<size_t>> highlighted_row, size_t row) {
  if (!highlighted_row.is_alive()) return;
  // A newer highlight must survive an older timer. If row 2 is highlighted and row 5 follows 0.3 s
  // later, the timer for row 2 finds 5 and leaves it alone. An already cleared highlight matches
  // no row either.
  if (highlighted_row.get_untracked() == row) highlighted_row.set(std::nullopt);
}

void add_catalog_indicator(const CatalogRowContext& c, core::IndicatorKind kind,
                           core::IndicatorTarget target) {
  if (c.disabled || !c.pane_indicators.is_alive()) return;
  const core::IndicatorInstance added = default_indicator(kind, target);
  const Indicators& list = c.pane_indicators.get_untracked();
  const auto found = std::find_if(list.begin(), list.end(),
                                  [&](const core::IndicatorInstance& i) { return same_indicator(i, added); });
  if (found == list.end()) {
    // Appending can move the vector's storage, so neither `list` nor `found` is used after this
    // update.
    c.pane_indicators.update([&](Indicators& l) { l.push_back(added); });
    return;
  }
  const auto row = static_cast<size_t>(found - list.begin());
  c.highlighted_row.set(row);
  if (c.scheduler)
    c.scheduler->schedule_once(
        kRefusedHighlight, [highlighted = c.highlighted_row, row] { clear_if_unchanged(highlighted, row); });
}

void open_documentation(reactive::Signal<uint8_t> documentation_kind, core::IndicatorKind kind) {
  // The signal carries the kind as its plain number, so whoever reads it has to cast it back to
  // IndicatorKind.
  documentation_kind.set(static_cast<uint8_t>(kind));
}

theme::StyleRecord no_match_style() {
  StyleRecord s;
  s.font_size = 12;
  s.color = theme::color(T::TextSecondary);
  s.padding = {16.0, 16.0, 16.0, 16.0};
  s.width = Length::percent(100);
  return s;
}

theme::StyleRecord group_heading_style() {
  StyleRecord s;
  s.font_size = 11;
  s.color = theme::color(T::TextSecondary);
  // The padding order starts at the top and has the bottom third, here 12 above and 4 below.
  s.padding = {12.0, 8.0, 4.0, 8.0};
  return s;
}

theme::StyleRecord catalog_row_style(bool disabled) {
  StyleRecord s;
  s.width = Length::percent(100);
  s.align_items = theme::AlignItems::Center;
  s.row_gap = 6;
  s.column_gap = 6;
  s.padding = {6.0, 8.0, 6.0, 8.0};
  s.radius = 4;
  // A disabled row returns before the hover style is set, so it does not light up under the
  // pointer.
  if (disabled) {
    s.cursor = theme::Cursor::Default;
    return s;
  }
  s.cursor = theme::Cursor::Pointer;
  StyleRecord hover;
  hover.background = theme::color(T::BgHover);
  s.hover = std::move(hover);
  return s;
}

theme::StyleRecord catalog_abbreviation_style(bool disabled) {
  StyleRecord s;
  s.font_size = 12;
  s.font_weight = 700;
  const theme::Color c = theme::color(T::TextPrimary);
  s.color = disabled ? theme::disabled_color(c) : c;
  return s;
}

theme::StyleRecord catalog_name_style(bool disabled) {
  StyleRecord s;
  s.font_size = 10;
  const theme::Color c = theme::color(T::TextSecondary);
  s.color = disabled ? theme::disabled_color(c) : c;
  // A long name ends in "…" (its whole text in the tooltip) rather than widening every row of
  // the picker past the panel, which pushed the Active rows' controls under its edge.
  s.min_width = Length::px(0);
  s.text_overflow = theme::TextOverflow::Ellipsis;
  return s;
}

theme::StyleRecord info_button_style() {
  StyleRecord s;
  s.width = Length::px(16);
  s.height = Length::px(16);
  // Without this a narrow row could squeeze the button; its width has to stay 16 for the radius of
  // 8 to give a circle.
  s.flex_shrink = 0;
  s.align_items = theme::AlignItems::Center;
  s.justify_content = theme::JustifyContent::Center;
  s.font_size = 10;
  s.font_weight = 700;
  s.color = theme::color(T::TextSecondary);
  s.set_border(1, theme::color(T::BorderDefault));
  s.radius = 8;
  s.cursor = theme::Cursor::Pointer;
  StyleRecord hover;
  hover.color = theme::color(T::TextPrimary);
  hover.background = theme::color(T::BgHover);
  s.hover = std::move(hover);
  return s;
}

theme::StyleRecord add_glyph_style(bool disabled) {
  StyleRecord s;
  s.font_size = 14;
  s.padding = {std::nullopt, 8.0, std::nullopt, 8.0};
  const theme::Color c = theme::color(T::TextAccent);
  // The glyph passes its own contrast constant when disabled, while the abbreviation and name use
  // disabled_color's default.
  s.color = disabled ? theme::disabled_color(c, theme::kGlyphContrast) : c;
  s.cursor = disabled ? theme::Cursor::Default : theme::Cursor::Pointer;
  return s;
}

}  // namespace vek::app::inspector
