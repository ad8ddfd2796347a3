#pragma once
// The looks of the valuation module's own-history rows and enterprise-value bridge card.

#include "app/logic/kit/theme/style_record.h"

namespace vek::app::security::research {

// The track's top edge inside the 10 px bar: the band covers the 6 px track, the tick and
// the dot overhang it.
inline constexpr double kHistoryTrackTop = 2;
// The bar's padding at either side: half a dot, so a dot at 0 % or 100 % is not clipped.
inline constexpr double kHistoryBarSide = 4;

theme::StyleRecord history_row_style();          // full width, centred, gaps 12, padding 6/6
theme::StyleRecord history_name_column_style();  // at least 124 wide, never shrunk, gaps 2
theme::StyleRecord history_peer_line_style();    // 10, TextTertiary
theme::StyleRecord history_bar_style();          // grows from 0, relative, 10 high, padded at the sides
theme::StyleRecord history_track_style();        // full width, 6 high, radius 3, BorderSubtle

theme::StyleRecord ev_card_style();         // full width, gaps 4, padding 12, 1 px BorderSubtle, radius 8
theme::StyleRecord ev_header_style();       // full width, centred, gaps 8, pointer, BgHover, padding 2/2
theme::StyleRecord ev_chevron_box_style();  // 20 × 20, centred, radius 4, never shrunk
theme::StyleRecord ev_title_style();        // caption, strong, TextSecondary
theme::StyleRecord ev_row_style();          // full width, centred, gaps 8, padding 3/3
theme::StyleRecord ev_name_column_style();  // gaps 1, grows
theme::StyleRecord ev_rows_style();         // full width, gaps 2, padding top 8

}  // namespace vek::app::security::research
