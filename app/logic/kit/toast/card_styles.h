#pragma once
// How a toast card looks: the kind icons and colours, and the style of each part of the
// card. Every colour's alpha is scaled by the card's presence (0 hidden, 1 shown), so the
// whole card fades in and out together.

#include <optional>
#include <string_view>

#include "app/logic/kit/theme/style_record.h"
#include "app/logic/kit/toast/toast.h"
#include "core/theme/token.h"

namespace vek::app::toast {

// 24 × 24 outline drawings in currentColor.
std::string_view kind_icon_svg(ToastKind kind);
std::string_view close_icon_svg();
core::theme::ThemeToken kind_token(ToastKind kind);

// The card's wrapper while it enters, rests and leaves: 10 below it scaled by presence; once
// dismissed it collapses from its measured height so the cards below slide up; not
// displayed once it has faded out.
struct WrapperLook {
  bool mounted = true;
  double height = 0;  // > 0: a fixed height (a leaving card)
  double margin_bottom = 0;
  double shift_right = 0;
  friend bool operator==(const WrapperLook&, const WrapperLook&) = default;
};
WrapperLook presence_wrapper_look(double presence, bool present, bool visible, double measured_height);

theme::StyleRecord card_style(double presence, bool action_shown);
theme::StyleRecord icon_badge_style(ToastKind kind, double presence);
theme::StyleRecord kind_icon_style(ToastKind kind, double presence);
theme::StyleRecord title_style(double presence);
theme::StyleRecord body_style(bool has_body, double presence);
theme::StyleRecord action_style(bool shown, double presence);
// The card's texts and its close button's glyph stand out from the card by at least this
// contrast, each moved toward white or black from its theme colour just far enough.
inline constexpr double kCardTextContrast = 4.5;
theme::StyleRecord close_button_style(double presence);

// The strip's inset from the page's edges, where the notices that stay until closed show.
inline constexpr double kStackInset = 16;

// The passing toast in the command bar's toast slot, the bar's free room between the search
// field and the buttons at its right: one card at a time, 40 high, centred on the slot's
// middle line (the bar's, 4 clear of the bar's edges however low the slot), at its right end,
// as wide as the slot allows (at most 480), 16 clear of the search field. The slot holds no
// control and keeps its size whatever shows in it, so a toast moves nothing. A text longer
// than the card's two lines is shown whole from the start: the card grows down from the same
// top over the page until it holds every word, never cut to wait for the pointer. The page
// never moves for a toast: a click aimed at it lands where it was aimed.
inline constexpr double kSlotCardHeight = 40;
inline constexpr double kSlotCardMaxWidth = 480;
inline constexpr double kSlotGap = 16;
struct SlotPlace {
  double x = 0;
  double y = 0;
  double width = 0;
  double height = 0;
  friend bool operator==(const SlotPlace&, const SlotPlace&) = default;
};
// The card within a slot at (x, y) of that size, as tall as its content needs at that
// width when that is more than 40; an empty place when no room is left.
SlotPlace slot_card_place(double x, double y, double width, double height, double content_height = 0);

// A room of the command bar a card may take, in the window's coordinates.
struct SlotRoom {
  double x = 0;
  double y = 0;
  double width = 0;
  double height = 0;
};
// The narrowest room a card still says something in, beside its icon and close button.
inline constexpr double kSlotCardMinWidth = 280;
// The card's clearance from the bar's left buttons when it takes the room beside them.
inline constexpr double kSlotButtonsGap = 8;
// The card among the bar's rooms: the slot right of the search field, as slot_card_place
// places it there, unless it (cut by a panel over the bar's right part, a drawer, its left
// edge at `covered_from`) leaves less than kSlotCardMinWidth; then the room left of the search
// field, after the bar's own buttons, the card at its left end (8 clear of them) and 16 clear
// of the field,
// when that is wider. A card never lies under such a panel, whose title it would cover.
// When neither room leaves kSlotCardMinWidth (a narrow window), the card drops under the bar
// at `bar_bottom`, kDroppedCardWidth wide, its right end at the slot's (or the drawer's
// clearance): a card squeezed into a sliver wraps a letter a line.
inline constexpr double kDroppedCardWidth = 320;
SlotPlace toast_card_place(const SlotRoom& slot, const std::optional<SlotRoom>& left,
                           std::optional<double> covered_from, double content_height = 0,
                           std::optional<double> bar_bottom = std::nullopt);
// The card and its parts: the title and the body, wrapped onto as many lines as they take,
// the action beside the title with the key that runs it from anywhere.
theme::StyleRecord slot_card_style(double presence, bool action_shown);
theme::StyleRecord slot_badge_style(ToastKind kind, double presence);
theme::StyleRecord slot_title_style(double presence);
theme::StyleRecord slot_body_style(bool has_body, double presence);
theme::StyleRecord slot_action_style(bool shown, double presence);
theme::StyleRecord slot_key_style(bool shown, double presence);

}  // namespace vek::app::toast
