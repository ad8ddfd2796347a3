#pragma once
// How a toast card looks: the kind icons and colours, and the style of each part of the
// card. Every colour's alpha is scaled by the card's presence (0 hidden, 1 shown), so the
// whole card fades in and out together.

#include <span>
#include <string_view>

#include "app/logic/kit/geometry.h"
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

// The stack's column at the window's right: 16 from the edge, the window's width less 32
// kept within 220..380; 16 from the top unless a control of the page is there.
inline constexpr double kStackInset = 16;
double stack_width(double window_width);

// The stack's top: the first top from `from` down, in steps of 4, at which its column (x0..x1,
// `height` tall) overlaps none of the page's controls and ends above `floor`; a top that
// covers no control is never passed over for a lower one. With no such top, `from`.
double stack_top(double x0, double x1, double height, double from, double floor,
                 std::span<const Rect> controls);
// Whether a clickable box counts as a control the stack must leave free: button-sized, not a
// row or a card that spans the page (those would leave the stack no place at all).
bool is_small_control(const Rect& box);

}  // namespace vek::app::toast
