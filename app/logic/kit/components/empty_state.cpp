/*
 * Styles the placeholder shown where there is no content: icon, title, message, link, and an
 * action row with a shortcut hint. The box has a roomy and a tight form; empty_state_tight chooses
 * between them from measured heights, and its answer goes to empty_state_box_style. The hint's
 * text and its look are separate, so the caller passes on whether there is a text to show.
 */
#include "app/logic/kit/components/empty_state.h"

#include "app/logic/kit/components/popovers.h"
#include "app/logic/kit/keymap/shortcuts.h"
#include "app/logic/kit/theme/colors.h"
#include "app/logic/kit/theme/store.h"
#include "app/logic/kit/theme/text_styles.h"

namespace vek::app::components {

namespace {
using T = core::theme::ThemeToken;
}  // namespace

theme::StyleRecord empty_state_icon_style() {
  theme::StyleRecord s;
  s.width = theme::Length::px(32);
  s.height = theme::Length::px(32);
  s.color = theme::color(T::TextTertiary);
  return s;
}

theme::StyleRecord empty_state_icon_box_style() {
  theme::StyleRecord s;
  s.margin.bottom = 14;
  s.flex_shrink = 0;  // a short box cuts none of it
  return s;
}

theme::StyleRecord empty_state_title_style() {
  const core::theme::Theme t = theme::current();
  theme::StyleRecord s;
  s.font_size = 18.0F;
  s.font_weight = t.fonts.weight_emphasis;
  s.color = theme::color(t, T::TextPrimary);
  s.flex_shrink = 0;  // a short box cuts none of it
  return s;
}

theme::StyleRecord empty_state_message_style() {
  const core::theme::Theme t = theme::current();
  theme::StyleRecord s;
  s.font_size = theme::scaled_size(t, t.fonts.size_body);
  s.color = theme::color(t, T::TextSecondary);
  s.margin.top = 6;
  s.max_width = theme::Length::px(360);
  // Works with the width limit above: a longer message continues on further lines.
  s.text_overflow = theme::TextOverflow::Wrap;
  s.flex_shrink = 0;  // a short box cuts none of it
  return s;
}

theme::StyleRecord empty_state_link_style() {
  const core::theme::Theme t = theme::current();
  theme::StyleRecord s;
  s.font_size = theme::scaled_size(t, t.fonts.size_body);
  s.color = theme::color(t, T::TextAccent);
  s.cursor = theme::Cursor::Pointer;
  s.hover.edit().color = theme::color(t, T::BorderFocus);
  s.flex_shrink = 0;  // a short box cuts none of it
  return s;
}

theme::StyleRecord empty_state_box_style(bool tight) {
  theme::StyleRecord s = empty_state_box_style();
  // Only the top and bottom padding change; the sides keep the roomy box's values.
  if (tight) s.padding.top = s.padding.bottom = 8;
  return s;
}

bool empty_state_tight(double height, double content) {
  // Measured against the roomy padding even while the tight one is in use, so the switch cannot
  // undo its own condition and flicker. `content` is the height without padding. With 40 above and
  // below and a content of 200, a height of 279.5 stays roomy and 279 turns tight; the half pixel
  // absorbs rounding.
  const theme::StyleRecord roomy = empty_state_box_style();
  return height + 0.5 < content + roomy.padding.top.value_or(0) + roomy.padding.bottom.value_or(0);
}

std::optional<std::string> empty_state_hint(const EmptyStateAction& action) {
  // The keymap's liveness is checked before it is read, so an action that outlives its keymap
  // gives no hint.
  if (!action.shortcut || !action.keymap || !action.keymap->is_alive()) return std::nullopt;
  const auto keymap = action.keymap->get();
  if (!keymap) return std::nullopt;
  return keymap::shortcut_for_action(*action.shortcut, keymap->bindings);
}

theme::StyleRecord empty_state_action_row_style() {
  theme::StyleRecord s;
  s.align_items = theme::AlignItems::Center;
  s.column_gap = 8;
  s.row_gap = 8;
  s.flex_shrink = 0;  // a short box cuts none of it
  return s;
}

theme::StyleRecord empty_state_hint_style(bool shown) {
  const core::theme::Theme t = theme::current();
  theme::StyleRecord s;
  s.font_size = theme::scaled_size(t, t.fonts.size_caption);
  s.font_weight = t.fonts.weight_emphasis;
  s.color = theme::color(t, T::TextSecondary);
  s.background = theme::color(t, T::BgHover);
  s.set_padding(6, 2);
  s.radius = 4;
  // A hidden hint takes no room in the layout, so its padding and background leave no empty badge.
  if (!shown) s.display = theme::Display::None;
  return s;
}

}  // namespace vek::app::components
