#pragma once
// How a toast card looks: the kind icons and colours, and the style of each part of the
// card. Every colour's alpha is scaled by the card's presence (0 hidden, 1 shown), so the
// whole card fades in and out together.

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

// The lane's inset from the page's edges, and the width of its column of passing toasts:
// 380, narrowed to 220 in a narrow window.
inline constexpr double kStackInset = 16;
inline constexpr double kStackMaxWidth = 380;
inline constexpr double kStackMinWidth = 220;

}  // namespace vek::app::toast
