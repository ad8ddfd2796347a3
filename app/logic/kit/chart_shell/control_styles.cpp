/*
 * Builds the styles of the chart page's small controls and handles the clicks that fold its rails.
 * Each style function makes a fresh record on every call, several of them from a shared caption
 * base, and takes its theme colours at that moment. The rail handlers change the signal first,
 * then hand the same state to the writer as text, and stop the event.
 */
#include "app/logic/kit/chart_shell/control_styles.h"

#include "app/logic/kit/keymap/shortcuts.h"
#include "app/logic/kit/theme/store.h"
#include "app/logic/kit/theme/text_styles.h"

namespace vek::app::chart_shell {

namespace {
using theme::Length;
using T = theme::ThemeToken;

// The base of the caption texts: size and colour come from one theme snapshot, and the size passes
// through the theme's scaling. Callers add their own padding and backgrounds.
StyleRecord caption(T token) {
  const theme::Theme t = theme::current();
  StyleRecord s;
  s.font_size = theme::scaled_size(t, t.fonts.size_caption);
  s.color = theme::color(t, token);
  return s;
}
}  // namespace

StyleRecord chip_style() {
  StyleRecord s = caption(T::TextSecondary);
  s.set_padding(6, 2);
  s.background = theme::color(T::BgHover);
  s.radius = 4;
  // Keeps the chip at its full width when its row runs short of space.
  s.flex_shrink = 0;
  return s;
}

StyleRecord square_28_button_style() {
  const theme::Theme t = theme::current();
  StyleRecord s;
  s.width = Length::px(28);
  s.height = Length::px(28);
  s.align_items = theme::AlignItems::Center;
  s.justify_content = theme::JustifyContent::Center;
  s.padding.left = 4;
  s.padding.right = 4;
  s.set_border(1, theme::color(t, T::BorderStrong));
  s.radius = 4;
  s.background = theme::color(t, T::BgSurface);
  s.cursor = theme::Cursor::Pointer;
  s.color = theme::color(t, T::TextPrimary);
  // The hover border repeats the resting width of 1, so only the colour changes and the button
  // does not shift.
  s.hover.edit().set_border(1, theme::color(t, T::BorderFocus));
  return s;
}

StyleRecord caption_tertiary_pad4_style() {
  StyleRecord s = caption(T::TextSecondary);
  s.padding.left = 4;
  return s;
}

StyleRecord caption_tertiary_pad6_style() {
  StyleRecord s = caption(T::TextTertiary);
  s.padding.left = 6;
  s.padding.right = 6;
  return s;
}

StyleRecord caption_tertiary_bottom4_style() {
  StyleRecord s = caption(T::TextSecondary);
  s.padding.bottom = 4;
  return s;
}

StyleRecord caption_action_style() {
  StyleRecord s = caption(T::TextSecondary);
  s.set_padding(12, 5);
  s.radius = 4;
  s.cursor = theme::Cursor::Pointer;
  s.background = theme::color(T::BgSurface);
  // Hover replaces the surface background set above; no other hover field is set here.
  s.hover.edit().background = theme::color(T::BgHover);
  return s;
}

StyleRecord legend_swatch_style(theme::Color colour) {
  StyleRecord s;
  s.width = Length::px(8);
  s.height = Length::px(8);
  // The minimum width together with the zero shrink keeps the swatch 8 px wide beside a long
  // label.
  s.min_width = Length::px(8);
  s.flex_shrink = 0;
  s.radius = 2;
  s.background = colour;
  return s;
}

StyleRecord dot_6_style(theme::Color colour) {
  StyleRecord s;
  // A view's fixed width holds its margin: 6 px drawn, 6 px beside it.
  s.width = Length::px(12);
  s.height = Length::px(6);
  // Half of the 6 px that are drawn, which makes the dot a circle.
  s.radius = 3;
  s.margin.right = 6;
  s.flex_shrink = 0;
  s.background = colour;
  return s;
}

StyleRecord floating_card_style() {
  const theme::Theme t = theme::current();
  StyleRecord s;
  s.width = Length::px(580);
  s.padding = {14, 14, 14, 14};
  s.background = theme::color(t, T::BgElevated);
  s.set_border(1, theme::color(t, T::BorderDefault));
  s.radius = 8;
  return s;
}

StyleRecord legend_chip_style() {
  StyleRecord s;
  s.row_gap = 2;
  s.column_gap = 2;
  s.align_items = theme::AlignItems::Center;
  s.set_padding(6, 2);
  s.radius = 3;
  s.cursor = theme::Cursor::Pointer;
  // The chip has no resting background, so a fill appears only under the pointer.
  s.hover.edit().background = theme::color(T::BgHover);
  return s;
}

StyleRecord tooltip_label_style() {
  const theme::Theme t = theme::current();
  StyleRecord s = caption(T::TextPrimary);
  s.set_padding(8, 4);
  s.background = theme::color(t, T::BgElevated);
  s.set_border(1, theme::color(t, T::BorderSubtle));
  s.radius = 4;
  // Far above the 100 that presence_style gives the modal backdrop, so where both are stacked
  // together the tooltip is on top.
  s.z_index = 2000;
  return s;
}

StyleRecord symbol_row_text_style() {
  StyleRecord s = theme::body_strong_text_style();
  // The title keeps its width and leaves the shrinking to its neighbours in the row.
  s.flex_shrink = 0;
  return s;
}

std::string_view rail_key(Rail rail) {
  // These strings are the names the state is written under, so changing one would part it from
  // values already stored. Every rail other than Tools gets the drawings key; a further Rail value
  // would need its own branch.
  return rail == Rail::Tools ? "chart.rail.tools_collapsed" : "chart.rail.drawings_collapsed";
}

components::EventFlow expand_rail(reactive::Signal<bool> collapsed, Rail rail, const SettingWriter& writer) {
  collapsed.set(false);
  // The rail has already expanded by now, so a missing writer costs only the stored setting. The
  // check matters because calling an empty std::function throws.
  if (writer) writer(std::string(rail_key(rail)), "false");
  return components::EventFlow::Stop;
}

components::EventFlow collapse_rail(reactive::Signal<bool> collapsed, Rail rail,
                                    const SettingWriter& writer) {
  collapsed.set(true);
  // The stored text tells whether the rail is collapsed, so it must match the value just set on
  // the signal.
  if (writer) writer(std::string(rail_key(rail)), "true");
  return components::EventFlow::Stop;
}

TooltipText chart_type_tooltip(const core::keymap::KeymapAction& action, const core::keymap::Keymap& keymap) {
  // The shortcut is looked up in the given keymap on each call, so a changed binding shows once
  // the tooltip text is built again.
  return {"Chart type", keymap::shortcut_for_action(action, keymap.bindings)};
}

}  // namespace vek::app::chart_shell
