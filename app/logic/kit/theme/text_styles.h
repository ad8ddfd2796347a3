#pragma once
// The named text styles of the window's labels. Each reads the active theme (so a theme
// switch re-runs every attached style without rebuilding a view) and returns a record with
// the font size (a theme size times the theme's scale, narrowed to float), an optional
// weight, the text colour and a few layout extras. Rows marked fixed ignore the scale.
// Near twins stay separate functions: merging two would merge two looks.

#include <optional>
#include <span>
#include <string_view>

#include "app/logic/kit/theme/colors.h"
#include "app/logic/kit/theme/style_record.h"

namespace vek::app::theme {

// A theme size times the theme's scale, computed in double and narrowed to float.
float scaled_size(const Theme& theme, double size);
// The caption size of the active theme, scaled.
float caption_size();

// Shared styles, used by views of many pages.
StyleRecord caption_tertiary_style();
StyleRecord caption_secondary_style();
StyleRecord caption_primary_style();
StyleRecord caption_emphasis_primary_style();
StyleRecord caption_strong_primary_style();
StyleRecord caption_strong_secondary_style();
StyleRecord caption_heading_style();
StyleRecord body_primary_style();
StyleRecord body_secondary_style();
StyleRecord body_emphasis_primary_style();
StyleRecord body_strong_text_style();
// Strong body text in a colour the view chooses.
StyleRecord body_strong_style(Color colour);
StyleRecord small_emphasis_primary_style();
StyleRecord small_emphasis_secondary_style();
StyleRecord small_tertiary_text_style();
StyleRecord small_secondary_text_style();
StyleRecord small_accent_style();
StyleRecord large_strong_primary_style();
StyleRecord subtitle_text_style();
StyleRecord subtitle_strong_text_style();
StyleRecord subtitle_title_primary_style();
StyleRecord page_title_text_style();
StyleRecord small_link_style();
StyleRecord caption_link_style();
StyleRecord small_remove_link_style();
StyleRecord caption_negative_note_style();
// Why what a field holds was refused, on the line below it: the caption in the negative
// colour across the field's width, wrapped onto as many lines as it takes.
StyleRecord refusal_line_style();
// The same keeping a line's room while it is empty, so a refusal moves nothing below it.
StyleRecord refusal_line_room_style();
// The same on one line after the field in a row of controls, 4 px from it.
StyleRecord refusal_inline_style();
// The same keeping `width` of room while it is empty, so a row that wraps (a filter bar)
// wraps alike with and without a refusal and moves no field under the pointer.
StyleRecord refusal_inline_room_style(double width);
// A progress line beside controls: secondary caption, 8 px above.
StyleRecord caption_secondary_top8_style();
StyleRecord section_hint_style();
StyleRecord caption_tertiary_indent_style();
StyleRecord caption_secondary_padded_style();
StyleRecord body_secondary_padded_style();
StyleRecord body_secondary_roomy_style();
StyleRecord secondary_caption_bounded_style();
StyleRecord warning_caption_style();
StyleRecord caption_secondary_note_style();
// A card's title and subtitle on the performance page and the dashboard: fixed 12 strong
// secondary, and fixed 10.5 secondary that shrinks to nothing behind an ellipsis.
StyleRecord label_12_secondary_style();
StyleRecord label_10_5_secondary_style();
StyleRecord caption_secondary_note_tight_style();
StyleRecord caption_fill_text_style();
StyleRecord caption_secondary_fill_style();
StyleRecord caption_primary_fill_style();
StyleRecord body_text_grow_style();
StyleRecord caption_accent_marker_style();
StyleRecord indented_secondary_style();
StyleRecord small_secondary_noshrink_style();
StyleRecord caption_secondary_noshrink_style();
StyleRecord centered_hint_style();
// A calendar day: tertiary outside the shown month, selected or not;
// inverse text on the selected day; primary otherwise.
StyleRecord selected_caption_text_style(bool in_month, bool selected);

// Every shared style that takes no input, by name, in table order (the gallery and the
// scale checks walk it).
struct NamedStyle {
  std::string_view name;
  StyleRecord (*style)();
};
std::span<const NamedStyle> shared_text_styles();

// Text styles of one view each.
// The activity panel's notice line: fixed 11, shown only in the notice mode while a
// message is held.
StyleRecord notice_text_style(bool notice_mode, bool has_message);
// A performance metric's value in the monospace family: tertiary for "—", else positive or
// negative by `gain` when the metric is signed, else primary.
StyleRecord metric_value_style(std::string_view text, bool is_signed, bool gain);
// The date-group header of the note list.
StyleRecord note_group_header_style();
// A key statistic's value: tertiary only for exactly "—".
StyleRecord key_stat_value_style(std::string_view text);

}  // namespace vek::app::theme
