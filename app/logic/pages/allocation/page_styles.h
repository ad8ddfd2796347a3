#pragma once
// Looks of the allocation page's root, header, sections, panels, chart hosts and comparison
// grid. Each reads the active theme, so a binding re-runs on a theme switch.

#include <optional>

#include "app/logic/kit/theme/style_record.h"

namespace vek::app::allocation {

// The page: full size, padded 20 below 720 and 32 from 720.
theme::StyleRecord page_style(double width);
theme::StyleRecord content_style(bool no_holdings);
// The room under the sections: it takes what the window leaves, so the rows keep their gaps.
theme::StyleRecord content_tail_style();
theme::StyleRecord empty_box_style(bool no_holdings);
// Header and title rows: full width, centred, gaps of 8, wrapping, 16 below.
theme::StyleRecord page_header_row_style();
theme::StyleRecord cash_group_style();
theme::StyleRecord cash_label_style();
theme::StyleRecord summary_row_style();
theme::StyleRecord summary_value_style();
theme::StyleRecord drift_row_style();
theme::StyleRecord drift_icon_style(bool over);
theme::StyleRecord drift_text_style(bool over);
theme::StyleRecord options_row_style();
theme::StyleRecord accounts_row_style();
theme::StyleRecord accounts_button_text_style();
theme::StyleRecord accounts_caret_style();

// Sections: the body that fills the free height, the chart and table split, the columns.
theme::StyleRecord measured_body_style();
theme::StyleRecord split_row_style();
// The columns' widths in a page `page_width` wide: side by side at 1.5 to 1 when both fit
// at their least (360, and 340 or what the table's rows need across, with 24 between), the
// table widened to its need where its share falls short of it; else each the full width
// (the table under the chart). While comparing the chart takes the full width, the table none.
struct SplitWidths {
  double chart = 0;
  double table = 0;
};
SplitWidths split_widths(double page_width, bool comparing, double table_needs);
theme::StyleRecord chart_column_style(double page_width, bool comparing, double table_needs);
theme::StyleRecord table_column_style(double page_width, bool comparing, double table_needs);
theme::StyleRecord column_stack_style();
// The sector panel has a rule and 24 above it; the scheme panels nothing of their own.
theme::StyleRecord sector_panel_style(bool hidden);
theme::StyleRecord scheme_panel_style(bool hidden);
theme::StyleRecord panel_title_row_style();
theme::StyleRecord region_note_style();

// Chart hosts: a BgPrimary box of the given height, or at least the given height.
theme::StyleRecord chart_box_style(std::optional<double> height, double min_height);
theme::StyleRecord bar_outer_style(std::optional<double> height);
theme::StyleRecord trail_row_style();
theme::StyleRecord trail_separator_style();
theme::StyleRecord trail_step_style();

// The comparison grid and its cards.
theme::StyleRecord grid_style();
theme::StyleRecord grid_row_style();
theme::StyleRecord chart_card_style();
theme::StyleRecord card_header_style();
theme::StyleRecord card_amount_style();

}  // namespace vek::app::allocation
