#include "app/logic/kit/toast/card_styles.h"

#include <algorithm>
#include <cmath>

#include "app/logic/kit/animation/motion.h"
#include "app/logic/kit/theme/colors.h"
#include "app/logic/kit/theme/store.h"
#include "app/logic/kit/theme/text_styles.h"

namespace vek::app::toast {
namespace {

using core::theme::ThemeToken;
using theme::StyleRecord;

double unit(double presence) { return std::isnan(presence) ? 0.0 : std::clamp(presence, 0.0, 1.0); }

core::theme::Color faded(ThemeToken token, double presence) {
  return theme::fade(theme::color(token), unit(presence));
}

StyleRecord card_text(double size, std::optional<uint16_t> weight, ThemeToken token, double presence) {
  const core::theme::Theme t = theme::current();
  StyleRecord s;
  s.width = theme::Length::percent(100);
  s.font_size = theme::scaled_size(t, size);
  s.font_weight = weight;
  // The raised card is lighter than the surfaces the theme's texts were measured on.
  const core::theme::Color ink =
      theme::ensure_contrast(theme::color(t, token), theme::elevated_background(t), kCardTextContrast);
  s.color = theme::fade(ink, unit(presence));
  s.text_overflow = theme::TextOverflow::Wrap;
  // A wrapping label asks for its one-line width unless it has a positive minimum of its
  // own; with one it wraps to the card's width.
  s.min_width = theme::Length::px(1);
  return s;
}

}  // namespace

std::string_view kind_icon_svg(ToastKind kind) {
  switch (kind) {
    case ToastKind::Info:
      return R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24" fill="none" stroke="currentColor" stroke-width="2" stroke-linecap="round" stroke-linejoin="round"><circle cx="12" cy="12" r="9"/><path d="M12 11v5"/><path d="M12 7.6v.6"/></svg>)";
    case ToastKind::Success:
      return R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24" fill="none" stroke="currentColor" stroke-width="2" stroke-linecap="round" stroke-linejoin="round"><circle cx="12" cy="12" r="9"/><path d="M8 12.3l2.6 2.6L16 9.5"/></svg>)";
    case ToastKind::Warning:
      return R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24" fill="none" stroke="currentColor" stroke-width="2" stroke-linecap="round" stroke-linejoin="round"><path d="M12 4.2L21 19.5H3z"/><path d="M12 10v4"/><path d="M12 16.8v.6"/></svg>)";
    case ToastKind::Error:
      return R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24" fill="none" stroke="currentColor" stroke-width="2" stroke-linecap="round" stroke-linejoin="round"><circle cx="12" cy="12" r="9"/><path d="M12 7.5v5.2"/><path d="M12 16.2v.6"/></svg>)";
  }
  return {};
}

std::string_view close_icon_svg() {
  return R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24" fill="none" stroke="currentColor" stroke-width="2" stroke-linecap="round" stroke-linejoin="round"><path d="M6 6l12 12"/><path d="M18 6l-12 12"/></svg>)";
}

ThemeToken kind_token(ToastKind kind) {
  switch (kind) {
    case ToastKind::Info: return ThemeToken::TextAccent;
    case ToastKind::Success: return ThemeToken::TextPositive;
    case ToastKind::Warning: return ThemeToken::TextWarning;
    case ToastKind::Error: return ThemeToken::TextNegative;
  }
  return ThemeToken::TextAccent;
}

WrapperLook presence_wrapper_look(double presence, bool present, bool visible, double measured_height) {
  WrapperLook look;
  if (!present && !visible) {
    look.mounted = false;
    return look;
  }
  const double p = unit(presence);
  look.margin_bottom = 10 * p;
  look.shift_right = 28 * (1 - p);
  if (!visible && measured_height > 0) look.height = p * measured_height;
  return look;
}

StyleRecord card_style(double presence, bool action_shown) {
  const core::theme::Theme t = theme::current();
  StyleRecord s;
  s.width = theme::Length::percent(100);
  s.column_gap = 10;
  s.row_gap = 10;
  s.set_padding(12, 11);
  s.align_items = theme::AlignItems::Start;
  s.background = theme::fade(theme::elevated_background(t), unit(presence));
  s.set_border(1, theme::fade(theme::color(t, ThemeToken::BorderSubtle), unit(presence)));
  s.radius = 12;
  s.shadow =
      theme::BoxShadow{24, 0, 0, 8, theme::fade(theme::color(t, ThemeToken::ShadowStrong), unit(presence))};
  if (action_shown) s.cursor = theme::Cursor::Pointer;
  return s;
}

StyleRecord icon_badge_style(ToastKind kind, double presence) {
  StyleRecord s;
  s.width = theme::Length::px(26);
  s.height = theme::Length::px(26);
  s.flex_shrink = 0;
  s.align_items = theme::AlignItems::Center;
  s.justify_content = theme::JustifyContent::Center;
  s.radius = 8;
  s.background = theme::fade(theme::color(kind_token(kind)), 0.14 * unit(presence));
  return s;
}

StyleRecord kind_icon_style(ToastKind kind, double presence) {
  StyleRecord s;
  s.width = theme::Length::px(16);
  s.height = theme::Length::px(16);
  s.color = faded(kind_token(kind), presence);
  return s;
}

StyleRecord title_style(double presence) {
  const core::theme::Theme t = theme::current();
  StyleRecord s = card_text(t.fonts.size_small, t.fonts.weight_emphasis, ThemeToken::TextPrimary, presence);
  s.line_height = 1.35;
  return s;
}

StyleRecord body_style(bool has_body, double presence) {
  StyleRecord s =
      card_text(theme::current().fonts.size_caption, std::nullopt, ThemeToken::TextSecondary, presence);
  s.line_height = 1.4;
  if (has_body) {
    s.margin.top = 3;
  } else {
    s.display = theme::Display::None;
  }
  return s;
}

StyleRecord action_style(bool shown, double presence) {
  const core::theme::Theme t = theme::current();
  StyleRecord s = card_text(t.fonts.size_caption, t.fonts.weight_emphasis, ThemeToken::TextAccent, presence);
  if (shown) {
    s.margin.top = 5;
  } else {
    s.display = theme::Display::None;
  }
  return s;
}

SlotPlace slot_card_place(double x, double y, double width, double height, double content_height) {
  const double w = std::min(width - kSlotGap, kSlotCardMaxWidth);
  if (!(w > 0) || !(height > 0)) return {};
  // NaN fails the comparison and keeps the card's own height.
  const double grown = content_height > kSlotCardHeight ? content_height : kSlotCardHeight;
  // Centred on the slot's middle line, which is the bar's: a slot only as high as the bar's
  // buttons must not pin the card's top to its own and hang the card over the bar's edge.
  return {x + width - w, y + (height - kSlotCardHeight) / 2, w, grown};
}

namespace {
// `room` cut at `edge` less the gap kept from it; an empty room when nothing is left.
SlotRoom clipped_at(SlotRoom room, std::optional<double> edge) {
  if (!edge) return room;
  room.width = std::max(0.0, std::min(room.x + room.width, *edge - kSlotGap) - room.x);
  return room;
}

// The card's width in `room`, 16 clear of the search field on one side.
double card_width_in(const SlotRoom& room) { return std::min(room.width - kSlotGap, kSlotCardMaxWidth); }
}  // namespace

namespace {
SlotPlace card_in_rooms(const SlotRoom& slot, const std::optional<SlotRoom>& left,
                        std::optional<double> covered_from, double content_height) {
  const SlotRoom right = clipped_at(slot, covered_from);
  const SlotPlace in_slot = slot_card_place(right.x, right.y, right.width, right.height, content_height);
  if (card_width_in(right) >= kSlotCardMinWidth || !left) return in_slot;
  const SlotRoom other = clipped_at(*left, covered_from);
  if (!(card_width_in(other) > card_width_in(right))) return in_slot;
  // Mirrored: the card at the room's left end, a little clear of the bar's buttons.
  SlotPlace p = slot_card_place(other.x + kSlotButtonsGap, other.y, other.width - kSlotButtonsGap,
                                other.height, content_height);
  p.x = other.x + kSlotButtonsGap;
  return p;
}
}  // namespace

SlotPlace toast_card_place(const SlotRoom& slot, const std::optional<SlotRoom>& left,
                           std::optional<double> covered_from, double content_height,
                           std::optional<double> bar_bottom) {
  const SlotPlace in_rooms = card_in_rooms(slot, left, covered_from, content_height);
  if (in_rooms.width >= kSlotCardMinWidth) return in_rooms;
  // Under the bar, over the page's top right corner only as far as it must; it still keeps
  // out from under a drawer and clear of the window's left edge.
  const double right_end =
      covered_from ? std::min(slot.x + slot.width, *covered_from - kSlotGap) : slot.x + slot.width;
  const double left_end = left ? left->x : 0;
  const double width = std::min(kDroppedCardWidth, right_end - left_end);
  if (!(width >= kSlotCardMinWidth)) return in_rooms;
  const double top = bar_bottom ? *bar_bottom + kSlotButtonsGap : slot.y + slot.height + kSlotButtonsGap;
  const double grown = content_height > kSlotCardHeight ? content_height : kSlotCardHeight;
  return {right_end - width, top, width, grown};
}

namespace {
// One line of the slot card, cut with an ellipsis.
StyleRecord slot_line(StyleRecord s) {
  s.width = theme::Length::automatic();
  s.text_overflow = theme::TextOverflow::Ellipsis;
  s.flex_shrink = 1;
  s.line_height = 1.3;
  return s;
}

// The title and the body: every word of them, on as many lines as they take.
StyleRecord slot_text(StyleRecord s) {
  s = slot_line(std::move(s));
  s.text_overflow = theme::TextOverflow::Wrap;
  return s;
}
}  // namespace

StyleRecord slot_card_style(double presence, bool action_shown) {
  StyleRecord s = card_style(presence, action_shown);
  s.width = theme::Length::percent(100);
  s.min_height = theme::Length::px(kSlotCardHeight);
  // Room above and below a wrapped text; a two-line card still fits the 40.
  s.set_padding(10, 3);
  s.column_gap = 8;
  s.row_gap = 0;
  s.align_items = theme::AlignItems::Center;
  s.radius = 8;
  s.shadow.reset();
  return s;
}

StyleRecord slot_badge_style(ToastKind kind, double presence) {
  StyleRecord s = icon_badge_style(kind, presence);
  s.width = theme::Length::px(22);
  s.height = theme::Length::px(22);
  s.radius = 6;
  return s;
}

StyleRecord slot_title_style(double presence) {
  const core::theme::Theme t = theme::current();
  StyleRecord text =
      card_text(t.fonts.size_caption + 1, t.fonts.weight_emphasis, ThemeToken::TextPrimary, presence);
  StyleRecord s = slot_text(std::move(text));
  s.flex_grow = 1;
  return s;
}

StyleRecord slot_body_style(bool has_body, double presence) {
  StyleRecord text =
      card_text(theme::current().fonts.size_caption, std::nullopt, ThemeToken::TextSecondary, presence);
  StyleRecord s = slot_text(std::move(text));
  s.width = theme::Length::percent(100);
  // Its line's height is kept: the column stacks it under the title, never over it.
  s.flex_shrink = 0;
  if (!has_body) s.display = theme::Display::None;
  return s;
}

StyleRecord slot_action_style(bool shown, double presence) {
  const core::theme::Theme t = theme::current();
  StyleRecord s =
      slot_line(card_text(t.fonts.size_caption, t.fonts.weight_emphasis, ThemeToken::TextAccent, presence));
  // Never cut: the title beside it wraps to make room, as "Open re…" names nothing.
  s.text_overflow.reset();
  s.min_width.reset();
  s.flex_shrink = 0;
  if (!shown) s.display = theme::Display::None;
  return s;
}

StyleRecord slot_key_style(bool shown, double presence) {
  StyleRecord s = slot_line(
      card_text(theme::current().fonts.size_caption, std::nullopt, ThemeToken::TextSecondary, presence));
  s.text_overflow.reset();
  s.min_width.reset();
  s.flex_shrink = 0;
  if (!shown) s.display = theme::Display::None;
  return s;
}

StyleRecord close_button_style(double presence) {
  StyleRecord s;
  s.width = theme::Length::px(20);
  s.height = theme::Length::px(20);
  s.flex_shrink = 0;
  s.align_items = theme::AlignItems::Center;
  s.justify_content = theme::JustifyContent::Center;
  s.radius = 6;
  s.cursor = theme::Cursor::Pointer;
  // The "×" reads on the card like the body text does.
  const core::theme::Theme t = theme::current();
  const core::theme::Color glyph = theme::ensure_contrast(theme::color(t, ThemeToken::TextSecondary),
                                                          theme::elevated_background(t), kCardTextContrast);
  s.color = theme::fade(glyph, unit(presence));
  StyleRecord& hover = s.hover.edit();
  hover.background = faded(ThemeToken::BgHover, presence);
  hover.color = faded(ThemeToken::TextPrimary, presence);
  return animation::transition_style(std::move(s));
}

}  // namespace vek::app::toast
