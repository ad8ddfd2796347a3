#pragma once
// The Appearance section without a display: which installed font families it offers and in
// what order, the speed option a scale shows, and its texts.

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/logic/kit/components/select.h"

namespace vek::app::settings {

using components::SelectOption;

inline constexpr std::string_view kThemeDefaultFamily = "@theme-default";

// A family is offered when it is not empty, does not begin with ".", holds only spaces,
// ASCII digits and letters and & ' ( ) + , - . / _, and at least one ASCII letter.
bool is_offered_family(std::string_view family);
// "System default" and "Theme default", then the offered families without repeats (the
// first kept) in ascending byte order.
std::vector<SelectOption> font_family_options(std::span<const std::string> installed);

// "0.5": "0.5×", "1": "1.0×", "1.5": "1.5×", "2": "2.0×".
const std::vector<SelectOption>& speed_options();
// The option nearest the scale; a scale halfway between two takes the smaller one.
std::string nearest_speed(double scale);

std::string_view reduce_motion_text(bool detected);

inline constexpr std::string_view kFontFamilyPlaceholder = "Search fonts...";
inline constexpr double kFamilyPopupWidth = 240;
inline constexpr double kFamilyPopupHeight = 420;
inline constexpr std::string_view kFontNote =
    "Font family applies across the app and overrides the active theme's UI font. Choose \"Theme default\" "
    "to follow the active theme's font instead. Font size remains a theme attribute; edit the active theme "
    "TOML for finer control.";
inline constexpr std::string_view kReduceMotionNote =
    "When the OS requests reduced motion, animations are disabled automatically regardless of the toggle "
    "above.";
inline constexpr std::string_view kEssentialMotionNote =
    "Essential motion stays on regardless of the toggle: loading indicators, hover and focus feedback, and "
    "the text cursor. These are lightweight and still honor your OS reduced-motion setting.";
inline constexpr std::string_view kReplayNote =
    "Walks through the basics again. The tour shows automatically on a fresh install and not after you "
    "finish or skip it.";

}  // namespace vek::app::settings
