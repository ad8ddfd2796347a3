/*
 * Gathers what the picker's Active list depends on into one comparable value, and builds the style
 * records for the picker and its rows. The readers take signals that may already be gone and fall
 * back to defaults instead of failing. The style builders hold no state: each returns a fresh
 * record, and whatever varies by row, the highlight or the swatch colour, comes in as an argument.
 */
#include "app/logic/pages/chart/inspector/indicator_picker.h"

#include "app/logic/window/charts/chart_pane.h"

namespace vek::app::inspector {

namespace {
using theme::Length;
using theme::StyleRecord;
using T = theme::ThemeToken;

// Sets the text colour and leaves the other fields unset, so a caller can add to the record before
// using it as a hover style.
StyleRecord hover_text(T token) {
  StyleRecord s;
  s.color = theme::color(token);
  return s;
}
}  // namespace

PickerInputs picker_inputs(reactive::Signal<Indicators> pane_indicators,
                           reactive::Signal<std::vector<std::string>> companion_labels,
                           reactive::Signal<std::string> benchmark_symbol) {
  // The three checks are independent: a signal that is gone leaves its own field at the default,
  // while the other two are still read.
  PickerInputs in;
  if (pane_indicators.is_alive()) in.indicators = pane_indicators.get();
  if (companion_labels.is_alive()) in.companion_labels = companion_labels.get();
  if (benchmark_symbol.is_alive()) in.benchmark = benchmark_symbol.get();
  return in;
}

bool row_visible(reactive::Signal<Indicators> list, size_t index) {
  if (!list.is_alive()) return true;
  // Looks at the list in place through with(), without copying it. With two entries, index 2 gives
  // true instead of reading past the end.
  return list.with([&](const Indicators& l) { return index < l.size() ? l[index].style.visible : true; });
}

theme::Color swatch_color(const core::IndicatorInstance& instance) {
  theme::Color c = chart_pane::style_color(instance);
  // The alpha is replaced, not scaled, so hidden swatches share one strength whatever alpha
  // style_color gave.
  if (!instance.style.visible) c.a = 90;
  return c;
}

theme::StyleRecord picker_style() {
  StyleRecord s;
  s.width = Length::percent(100);
  s.height = Length::percent(100);
  // Lets the picker become shorter than its content when its parent is small.
  s.min_height = Length::px(0);
  s.padding = {8.0, 8.0, 8.0, 8.0};
  s.row_gap = 8;
  s.column_gap = 8;
  return s;
}

theme::StyleRecord filter_field_style() {
  StyleRecord s;
  s.width = Length::percent(100);
  s.padding = {10.0, 10.0, 10.0, 10.0};
  s.font_size = 13;
  s.background = theme::color(T::BgSurface);
  s.color = theme::color(T::TextPrimary);
  s.set_border(1, theme::color(T::BorderDefault));
  s.radius = 4;
  StyleRecord hover;
  // Repeats the resting background, so pointing at the field does not change its fill.
  hover.background = theme::color(T::BgSurface);
  s.hover = std::move(hover);
  StyleRecord focus;
  focus.background = theme::color(T::BgSurface);
  // Same width as the resting border, so taking focus changes the colour without moving the text.
  focus.set_border(1, theme::color(T::BorderFocus));
  // With the outline at 0, the border colour alone marks focus.
  focus.outline_width = 0;
  s.focus = std::move(focus);
  return s;
}

theme::StyleRecord notice_box_style() {
  StyleRecord s;
  s.width = Length::percent(100);
  s.padding = {8.0, 8.0, 8.0, 8.0};
  s.set_border(1, theme::color(T::BorderSubtle));
  s.radius = 4;
  s.background = theme::color(T::BgSurface);
  return s;
}

theme::StyleRecord notice_text_style() {
  StyleRecord s;
  s.font_size = 11;
  s.color = theme::color(T::TextSecondary);
  s.width = Length::percent(100);
  s.line_height = 1.4;
  s.text_overflow = theme::TextOverflow::Wrap;
  return s;
}

theme::StyleRecord picker_lists_style() {
  StyleRecord s;
  s.width = Length::percent(100);
  s.row_gap = 4;
  s.column_gap = 4;
  s.padding.bottom = 16.0;
  // Clear of the scroll bar, which is drawn over the content.
  s.padding.right = 10.0;
  return s;
}

theme::StyleRecord active_heading_style() {
  StyleRecord s;
  s.font_size = 11;
  s.color = theme::color(T::TextSecondary);
  s.padding = {8.0, 8.0, 4.0, 8.0};
  return s;
}

theme::StyleRecord active_container_style() {
  StyleRecord s;
  s.width = Length::percent(100);
  s.border_bottom = {1.0, theme::color(T::BorderDefault)};
  s.padding.bottom = 8.0;
  return s;
}

theme::StyleRecord full_width_style() {
  theme::StyleRecord s;
  s.width = theme::Length::percent(100);
  return s;
}

theme::StyleRecord row_header_style(bool highlighted) {
  StyleRecord s;
  s.width = Length::percent(100);
  s.align_items = theme::AlignItems::Center;
  s.row_gap = 6;
  s.column_gap = 6;
  s.padding = {5.0, 8.0, 5.0, 8.0};
  s.radius = 4;
  // The border is always there so a highlight does not shift the row.
  s.set_border(1, highlighted ? theme::color(T::TextAccent) : theme::Color{0, 0, 0, 0});
  // Same fill as the hover below, so the accent border is what tells a highlighted row from one
  // merely pointed at.
  if (highlighted) s.background = theme::color(T::BgHover);
  StyleRecord hover;
  hover.background = theme::color(T::BgHover);
  s.hover = std::move(hover);
  return s;
}

theme::StyleRecord swatch_style(theme::Color colour) {
  StyleRecord s;
  s.width = Length::px(10);
  s.height = Length::px(10);
  // Together with flex_shrink 0 this keeps the swatch a 10 px square when the row runs short of
  // width.
  s.min_width = Length::px(10);
  s.flex_shrink = 0;
  s.radius = 2;
  s.background = colour;
  return s;
}

theme::StyleRecord row_title_style() {
  StyleRecord s;
  s.font_size = 12;
  s.color = theme::color(T::TextPrimary);
  // Takes the row's spare width, which pushes whatever follows the title to the far end.
  s.flex_grow = 1;
  // Shrinks before the row's controls do.
  s.min_width = Length::px(0);
  s.text_overflow = theme::TextOverflow::Ellipsis;
  return s;
}

theme::StyleRecord gear_style() {
  StyleRecord s;
  s.font_size = 11;
  s.color = theme::color(T::TextTertiary);
  s.padding = {std::nullopt, 2.0, std::nullopt, 2.0};
  s.cursor = theme::Cursor::Pointer;
  s.hover = hover_text(T::TextPrimary);
  s.flex_shrink = 0;  // the name shrinks first
  return s;
}

theme::StyleRecord visibility_toggle_style() {
  StyleRecord s;
  s.font_size = 10;
  s.color = theme::color(T::TextSecondary);
  s.padding = {2.0, 6.0, 2.0, 6.0};
  s.set_border(1, theme::color(T::BorderDefault));
  s.radius = 3;
  s.cursor = theme::Cursor::Pointer;
  s.hover = hover_text(T::TextPrimary);
  s.flex_shrink = 0;  // the name shrinks first
  return s;
}

theme::StyleRecord remove_style() {
  StyleRecord s;
  s.font_size = 10;
  s.color = theme::color(T::TextSecondary);
  s.padding = {2.0, 4.0, 2.0, 4.0};
  s.radius = 3;
  s.cursor = theme::Cursor::Pointer;
  // Starts from the text-only hover and adds a fill, since this control, unlike the visibility
  // toggle, has no border to outline it.
  StyleRecord hover = hover_text(T::TextPrimary);
  hover.background = theme::color(T::BgHover);
  s.hover = std::move(hover);
  s.flex_shrink = 0;  // the name shrinks first
  return s;
}

}  // namespace vek::app::inspector
