#pragma once
// Setting rows: where a setting's value comes from (the file its badge names), the badge's
// texts and look, and the shared styles of the rows, their controls and the sections'
// notes. Sizes are logical pixels; text sizes are the theme's, times its scale.

#include <cstdint>
#include <string>
#include <string_view>

#include "app/logic/kit/theme/colors.h"
#include "app/logic/kit/theme/style_record.h"
#include "core/config/config.h"

namespace vek::app::settings {

enum class ValueSource : uint8_t { Default, User, Local };

// Local when local.toml holds the key, else User when user.toml holds it, else Default.
// Presence alone counts (a value a reader rejects still does); the defaults layer is never
// consulted. Callers pass the layers as last read from the files, never the live
// configuration a preview writes into.
ValueSource value_source(const core::config::LayeredConfig& on_disk, std::string_view key);

// "user.toml", "local.toml"; empty for Default, which shows no badge.
std::string_view value_source_badge_text(ValueSource source);
// TextAccent for user.toml, TextPositive for local.toml.
theme::ThemeToken value_source_badge_token(ValueSource source);
// "default: " and the row's default text.
std::string value_source_tooltip_text(std::string_view default_text);
// Size 10 in the colour, padding 6 × 2, a 1 px border in the same colour, radius 3, 70 px
// wide, the text centred.
theme::StyleRecord value_source_badge_style(theme::Color colour);
// The badge of a source, its colour read from the active theme.
theme::StyleRecord value_source_badge_style(ValueSource source);
// Where a Default row's badge would be: as wide, never shrinking, empty.
theme::StyleRecord value_source_placeholder_style();

// Fixed: the control in 240 px that never shrinks, so the badges of all rows line up.
// Fill: the control takes the free width, at least 240 px.
enum class RowWidth : uint8_t { Fixed, Fill };

// Full width, items centred, 12 px gaps, 10 px above and below, a BorderSubtle line below.
theme::StyleRecord row_style();
// The same with 8 px above and below.
theme::StyleRecord row_style_compact();
// A setting row: the row style, wrapping when the page is narrower than label, control and
// badge, so the control goes on a line of its own 12 px below the label instead of past
// the page's edge.
theme::StyleRecord setting_row_style();
// What follows the label in a setting row: control, gap and badge, 12 px apart, items
// centred, taking the rest of the label's line or the whole of its own.
theme::StyleRecord setting_row_tail_style();
// 200 px, never shrinking, body size, TextPrimary; a longer label wraps.
theme::StyleRecord row_label_style();
// Body size, TextSecondary, taking the rest of the row; cut with an ellipsis there.
theme::StyleRecord row_value_text_style();
theme::StyleRecord row_control_style(RowWidth width);
// The gap before the badge, at least 8 px: it takes the free width beside a fixed control,
// and leaves it to a filling one.
theme::StyleRecord row_gap_style(RowWidth width);

// The settings text field: 240 px, 6 px padding, BgSurface, a 1 px BorderSubtle border
// with radius 4, body size in TextPrimary; a stronger border on hover and focus.
theme::StyleRecord select_field_style();
// The number inputs of the Allocation and Performance sections: 120 px (small) and 160 px
// (medium), padding 8 × 6, a 1 px BorderSubtle border, radius 6, BgSurface, TextPrimary.
theme::StyleRecord small_input_style();
theme::StyleRecord medium_input_style();

// Notes and descriptions of the sections: caption size, TextSecondary, at most 560 px.
theme::StyleRecord section_intro_style();         // 16 px above
theme::StyleRecord section_note_tight_style();    // 4 px above
theme::StyleRecord section_note_style();          // 8 px above
theme::StyleRecord section_note_spaced_style();   // 4 px above, 20 below
theme::StyleRecord section_description_style();   // 12 px above and below
theme::StyleRecord keyboard_description_style();  // 8 px above, 16 below

// A card around a settings list: BgSurface, a 1 px BorderSubtle border, radius 6, full width.
theme::StyleRecord list_card_style();
// A row of the keymap list (padding 12 × 6, a BorderSubtle line below, full width) and its
// name (body size, TextPrimary, 200 px).
theme::StyleRecord keymap_row_style();
theme::StyleRecord keymap_name_style();

}  // namespace vek::app::settings
