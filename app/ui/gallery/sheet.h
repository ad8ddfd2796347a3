#pragma once
// A gallery sheet: a named function that builds components with fixture data inside a
// fixed-size page, each state captioned with its name. Sheets are listed in sheets.cpp.

#include <QSize>
#include <QString>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/logic/theme/style_record.h"
#include "app/ui/toolkit/view.h"

namespace vek::app::ui::gallery {

struct Sheet {
  std::string name;
  QSize size;
  std::function<void(toolkit::View& page)> build;
};

const std::vector<Sheet>& sheets();

// A column of a caption over the given view.
toolkit::View* captioned(const QString& caption, QWidget* view);
// A titled section of the page holding its items in a wrapping row.
toolkit::View* section(const QString& title);
// A wrapping row of items with the given gaps, the page's width unless `full_width` is
// false; `align` places items of different heights.
toolkit::View* flow(double column_gap, double row_gap,
                    std::optional<app::theme::AlignItems> align = std::nullopt, bool full_width = true);

// The sheets, one function each.
void theme_swatches_sheet(toolkit::View& page);
void controls_sheet(toolkit::View& page);
void icons_sheet(toolkit::View& page);
void sortable_sheet(toolkit::View& page);
void text_styles_sheet(toolkit::View& page);
void surfaces_sheet(toolkit::View& page);
void tooltips_sheet(toolkit::View& page);
void chips_small_views_sheet(toolkit::View& page);
void sidebar_sheet(toolkit::View& page);
void charts_sheet(toolkit::View& page);
void notices_sheet(toolkit::View& page);
void status_sheet(toolkit::View& page);
void popovers_sheet(toolkit::View& page);
void line_chart_sheet(toolkit::View& page);
void research_sheet(toolkit::View& page);
void table_sheet(toolkit::View& page);
void filter_bar_sheet(toolkit::View& page);
void tabs_sheet(toolkit::View& page);
void calendar_sheet(toolkit::View& page);
// Whole-window pictures of the frame.
void overview_placeholder_shot(toolkit::View& page);
void portfolio_loading_shot(toolkit::View& page);
void load_failed_shot(toolkit::View& page);
void context_menu_bottom_right_shot(toolkit::View& page);
void holdings_drawer_open_shot(toolkit::View& page);
void modal_note_placeholder_shot(toolkit::View& page);
void hotkey_dialog_recording_shot(toolkit::View& page);
void version_banner_shot(toolkit::View& page);
void welcome_panel_shot(toolkit::View& page);
void narrow_880_shot(toolkit::View& page);
void main_window_shot(toolkit::View& page);
void theme_picker_shot(toolkit::View& page);

}  // namespace vek::app::ui::gallery
