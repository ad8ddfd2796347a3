#pragma once
// The named surface and control styles: containers, rows, dividers, buttons, chips, fields,
// overlays, tooltip cards, the window root and the surfaces of the onboarding tour. Like the
// text styles they read the active theme on every run; inputs a view watches (a flag, a
// text, a window size) are passed in by the binding that reads them.

#include <optional>
#include <string_view>

#include "app/logic/kit/theme/colors.h"
#include "app/logic/kit/theme/style_record.h"

namespace vek::app::theme {

// Containers, rows and dividers.
StyleRecord window_background_style();
StyleRecord full_width_surface_style();
StyleRecord surface_left_rule_style();
StyleRecord card_outline_style();
StyleRecord group_box_style();
StyleRecord header_row_style();
StyleRecord footer_bar_style();
StyleRecord divided_row_style();
StyleRecord list_item_style();
// Only the hover colour: the hover layer of a row, chip or control.
StyleRecord hover_background_style();
// Shown only while `flag` is set and the top bar holds a banner.
StyleRecord accent_banner_row_style(bool flag, bool has_banner);
StyleRecord divider_style();
StyleRecord vertical_divider_style();
// Hidden while the query trimmed of white space is empty.
StyleRecord hide_when_blank_style(std::string_view query);
// A proportional segment of a bar, aligned to its end when `align_end`.
StyleRecord pill_style(double weight, Color colour, bool align_end);
StyleRecord selectable_row_style(bool selected);
// The row a list's keys have walked to, told apart from the one the pointer rests on
// (BgHover alone): BgSelected, primary text and a bar at its start in the accent, moved to
// read at 3:1 on the row and on the grounds of the lists around it. Every walkable row keeps
// the bar's room, clear, so a walk moves no text.
inline constexpr double kWalkedBarWidth = 2;
void mark_walked_row(StyleRecord& s, bool walked);
Color walked_bar_color();
// The walked look alone, as a layer over a row's own record.
StyleRecord walked_row_layer(bool walked);

// Buttons, chips and fields.
StyleRecord outline_button_style(double min_width);
StyleRecord ghost_pill_button_style();
StyleRecord tile_button_style();
StyleRecord icon_button_style(bool visible);
StyleRecord square_icon_button_style();
StyleRecord tool_toggle_button_style(bool selected);
StyleRecord segment_button_style(bool active, bool hover_flag);
// Sets anything only while enabled and selected.
StyleRecord selected_chip_style(bool enabled, bool selected);
StyleRecord badge_style();
StyleRecord inline_input_style();

// Overlays and tooltips.
StyleRecord modal_backdrop_style(bool open);
// A select list: the view itself, its dropdown class and the list inside.
StyleRecord dropdown_popup_style(bool full_width, double min_width);
StyleRecord tooltip_style();
StyleRecord contrast_tooltip_style();
StyleRecord value_source_tooltip_style();
// The window root: surface, the scroll-view and tooltip classes beneath it, the family.
StyleRecord root_style();
StyleRecord root_style_of(const Theme& theme);

// The card at progress p in a window `window_height` high.
StyleRecord popover_card_look(double progress, double window_height);

// Surfaces of the onboarding tour.
StyleRecord tour_card_style(double preferred_width, double window_width);
StyleRecord tour_step_dot_style(bool current);
StyleRecord tour_tile_style();
StyleRecord tour_icon_large_style();
StyleRecord tour_icon_small_style();
StyleRecord source_card_icon_style(bool flagged);
// The rows that stack the tour's texts, buttons and tiles.
enum class TourRow : uint8_t { Buttons, Actions, Tiles, Centred, Footer };
StyleRecord tour_row_style(TourRow row);
// Gaps 6, items centred: rows of the tour, the activity panel and the tag cards.
StyleRecord compact_row_style();
// The text buttons of the tags pages.
StyleRecord accent_text_button_style();

}  // namespace vek::app::theme
