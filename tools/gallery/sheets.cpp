/*
 * Builds the gallery's table of named sheets and supplies the helpers for composing what they
 * show. The table pairs a name and a size with the function that fills the sheet, so a drawing
 * function is reachable through it only once it has a row. Two helpers work on finished pixels,
 * joining images into a larger one with QPainter, while the other three build live toolkit views
 * for a sheet to fill. None of the helpers keeps state between calls; the table is the one lasting
 * object, built once and then only read.
 */
#include <QPainter>

#include "app/logic/kit/theme/colors.h"
#include "app/logic/kit/theme/store.h"
#include "app/ui/kit/toolkit/bindings.h"
#include "app/ui/kit/toolkit/text_label.h"
#include "tools/gallery/sheet.h"

namespace vek::app::ui::gallery {

// The security drawer's column (security_drawer.cpp).
void security_drawer_sheet(toolkit::View& page);
// The drawer's lots, dividends, notes and bodies (drawer_lots_dividends.cpp).
void drawer_lots_dividends_sheet(toolkit::View& page);

// Hands out one shared table by const reference. The function-local static is built on the first
// call, and C++ makes that initialisation happen once even if several threads arrive together;
// later calls just return the same vector. Since the vector is const and never grows, references
// and pointers to its entries stay good for as long as the static lives.
const std::vector<Sheet>& sheets() {
  // Fields are filled by position. The third slot takes a function such as the two declared above,
  // which receive a View to fill; rows that use the fourth slot instead must write nullptr in the
  // third to reach it. The _sheet or _shot ending does not tell which slot applies:
  // "overview-loading" puts a _shot function third, "overview-empty" puts one fourth. After that
  // come the Start value, a pointer to seed data and a Place, and trailing fields left out take
  // their defaults. A row that names a Place therefore has to spell out the seed pointer before
  // it, as "overview-customizing" does with &kSeededM.
  static const std::vector<Sheet> all = {
      {"theme-swatches", QSize(1240, 1120), theme_swatches_sheet},
      {"controls", QSize(1000, 860), controls_sheet},
      {"icons", QSize(640, 360), icons_sheet},
      {"sortable", QSize(520, 420), sortable_sheet},
      {"text-styles", QSize(1240, 760), text_styles_sheet},
      {"surfaces", QSize(1240, 900), surfaces_sheet},
      {"tooltips", QSize(1100, 620), tooltips_sheet},
      {"chips-small-views", QSize(1100, 560), chips_small_views_sheet},
      {"sidebar", QSize(620, 440), sidebar_sheet},
      {"charts", QSize(1160, 1320), charts_sheet},
      {"notices", QSize(900, 520), notices_sheet},
      {"status", QSize(1100, 520), status_sheet},
      {"update-banner", QSize(1100, 420), update_banner_sheet},
      {"activity-glyphs", QSize(1100, 260), activity_glyphs_sheet},
      {"popovers", QSize(1100, 640), popovers_sheet},
      {"line-chart", QSize(1760, 1480), line_chart_sheet},
      {"research", QSize(1240, 1180), research_sheet},
      {"table", QSize(1300, 820), table_sheet},
      {"filter-bar", QSize(1000, 1000), filter_bar_sheet},
      {"tabs", QSize(700, 560), tabs_sheet},
      {"calendar", QSize(1000, 330), calendar_sheet},
      {"overview-pieces", QSize(1240, 820), overview_pieces_sheet},
      {"customize", QSize(1000, 890), customize_sheet},
      {"small-pieces", QSize(1000, 620), small_pieces_sheet},
      {"chart-controls", QSize(1000, 520), chart_controls_sheet},
      {"neighbour-pieces", QSize(900, 320), neighbour_pieces_sheet},
      {"overview-empty", QSize(1280, 820), nullptr, overview_empty_shot},
      {"overview-loading", QSize(1280, 820), overview_loading_shot},
      {"overview-m", QSize(1280, 820), nullptr, overview_m_shot, Start::Shared},
      {"overview-m-eur", QSize(1280, 820), nullptr, overview_m_eur_shot, Start::Shared, &kSeededMInEuros},
      {"overview-error", QSize(1280, 820), nullptr, overview_error_shot, Start::Shared},
      {"overview-customizing", QSize(1280, 900), nullptr, customize_overview_shot, Start::Shared, &kSeededM,
       Place::Last},
      {"overview-narrow", QSize(880, 820), nullptr, overview_narrow_shot, Start::Shared},
      {"sidebar-shown-narrow", QSize(881, 820), nullptr, sidebar_shown_narrow_shot, Start::Shared},
      {"keys-reach", QSize(1280, 820), nullptr, keys_reach_shot, Start::Shared},
      {"window-least-size", QSize(660, 440), nullptr, window_least_size_shot, Start::Shared},
      {"base-recomputing", QSize(1280, 820), nullptr, base_recomputing_shot, Start::Shared},
      {"overview-hidden-amounts", QSize(1280, 820), nullptr, overview_hidden_amounts_shot, Start::Shared},
      {"overview-focus", QSize(1280, 820), nullptr, overview_focus_shot, Start::Shared, &kSeededMPresets},
      {"overview-research", QSize(1280, 820), nullptr, overview_research_shot, Start::Shared,
       &kSeededMPresets},
      {"widget-cards", QSize(1236, 3000), nullptr, widget_cards_shot, Start::Shared},
      {"widget-options", QSize(1280, 820), nullptr, widget_options_shot, Start::Shared},
      {"widget-holdings-allocation", QSize(1236, 2000), nullptr, widget_holdings_allocation_shot,
       Start::Shared},
      {"widget-lists", QSize(1236, 2000), nullptr, widget_lists_shot, Start::Shared},
      {"overview-header", QSize(1280, 820), nullptr, overview_header_shot, Start::Shared},
      {"overview-menus", QSize(1280, 820), nullptr, overview_menus_shot, Start::Shared},
      {"widget-gallery", QSize(1280, 820), nullptr, widget_gallery_shot, Start::Shared},
      {"allocation-table", QSize(1200, 1800), allocation_table_sheet},
      {"allocation-page", QSize(1280, 820), nullptr, allocation_page_shot, Start::Shared},
      {"allocation-page-eur", QSize(1280, 820), nullptr, allocation_page_eur_shot, Start::Shared,
       &kSeededMInEuros},
      {"chart-window-edges", QSize(1280, 820), nullptr, chart_window_edges_shot, Start::Shared},
      {"settings-rows", QSize(820, 1110), settings_rows_sheet},
      {"settings-appearance", QSize(1600, 2200), settings_appearance_sheet},
      {"settings-performance", QSize(1600, 540), settings_performance_sheet},
      {"settings-allocation", QSize(2350, 1100), settings_allocation_sheet},
      {"settings-keyboard", QSize(2350, 2400), settings_keyboard_sheet},
      {"settings-network", QSize(1600, 300), settings_network_sheet},
      {"holdings-filter-bar-no-filter", QSize(1280, 820), holdings_filter_bar_no_filter_sheet},
      {"holdings-filter-bar-accounts-2-of-10", QSize(1280, 820), holdings_filter_bar_accounts_sheet},
      {"holdings-filter-bar-drill-chip", QSize(1280, 820), holdings_filter_bar_drill_chip_sheet},
      {"holdings-filter-bar-weight-range", QSize(1280, 820), holdings_filter_bar_weight_range_sheet},
      {"holdings-filter-bar-narrow-560", QSize(1280, 820), holdings_filter_bar_narrow_sheet},
      {"holdings-filter-bar-amounts-hidden", QSize(1280, 820), holdings_filter_bar_amounts_hidden_sheet},
      {"menu-bar", QSize(1100, 820), menu_bar_sheet},
      {"nav-buttons", QSize(1000, 260), nav_buttons_sheet},
      {"portfolio-loading", QSize(1280, 820), portfolio_loading_shot},
      {"load-failed", QSize(1280, 820), load_failed_shot},
      {"context-menu-bottom-right", QSize(1280, 820), context_menu_bottom_right_shot},
      {"holdings-drawer-open", QSize(1280, 820), holdings_drawer_open_shot},
      {"modal-note-placeholder", QSize(1280, 820), modal_note_placeholder_shot},
      {"hotkey-dialog-recording", QSize(1280, 820), hotkey_dialog_recording_shot},
      {"hotkey-dialog-conflict", QSize(1280, 820), hotkey_dialog_conflict_shot},
      {"version-banner", QSize(1280, 820), version_banner_shot},
      {"welcome-panel", QSize(1280, 820), welcome_panel_shot},
      {"narrow-880", QSize(880, 820), narrow_880_shot},
      {"main-window", QSize(1280, 820), main_window_shot},
      {"theme-picker", QSize(1280, 820), theme_picker_shot},
      {"harness-m", QSize(1280, 820), nullptr, harness_m_shot, Start::Shared},
      {"accounts-page-empty", QSize(1280, 820), accounts_page_empty_shot},
      {"accounts-page-linking", QSize(1280, 820), accounts_page_linking_shot},
      {"accounts-page-link-error", QSize(1280, 820), accounts_page_link_error_shot},
      {"accounts-page-loaded", QSize(1280, 820), nullptr, accounts_page_loaded_shot, Start::Shared,
       &kVariedAccounts},
      {"accounts-page-narrow-700", QSize(700, 820), accounts_page_narrow_700_shot},
      {"accounts-page-amounts-hidden", QSize(1280, 820), nullptr, accounts_page_amounts_hidden_shot,
       Start::Shared, &kVariedAccounts},
      {"import-review-frame", QSize(1280, 820), nullptr, import_review_frame_shot, Start::Shared, &kSeededM,
       Place::Last},
      {"import-review-panel", QSize(1720, 760), nullptr, import_review_panel_shot, Start::Shared},
      {"import-review-accounts", QSize(1280, 820), nullptr, import_review_accounts_shot, Start::Shared,
       &kNumberedAccounts, Place::Last},
      {"import-review-dialogs", QSize(1280, 820), nullptr, import_review_dialogs_shot, Start::Shared,
       &kNumberedAccounts},
      {"import-review-file-securities", QSize(1280, 820), nullptr, import_review_file_securities_shot,
       Start::Shared, &kSeededM, Place::Last},
      {"account-form-empty", QSize(1280, 820), account_form_empty_shot},
      {"account-form-custom-type", QSize(1280, 820), account_form_custom_type_shot},
      {"account-form-validation-error", QSize(1280, 820), account_form_validation_error_shot},
      {"account-form-onboarding", QSize(1280, 820), account_form_onboarding_shot},
      {"account-form-over-loaded-page", QSize(1280, 820), nullptr, account_form_over_loaded_page_shot,
       Start::Shared, &kVariedAccounts},
      {"account-form-narrow-300", QSize(300, 820), account_form_narrow_300_shot},
      {"account-form-amounts-hidden", QSize(1280, 820), nullptr, account_form_amounts_hidden_shot,
       Start::Shared, &kVariedAccounts},
      {"tracking-dialog-blocked", QSize(1280, 820), tracking_dialog_blocked_shot},
      {"tracking-dialog-allowed", QSize(1280, 820), tracking_dialog_allowed_shot},
      {"tracking-dialog-snapshot-to-ledger", QSize(1280, 820), tracking_dialog_snapshot_to_ledger_shot},
      {"transactions-table", QSize(1280, 820), nullptr, transactions_table_shot, Start::Shared},
      {"transactions-toolbar", QSize(1280, 820), nullptr, transactions_toolbar_shot, Start::Shared},
      {"transactions-page", QSize(1280, 820), nullptr, transactions_page_shot, Start::Shared,
       &kSnapshotAccount},
      {"settings-frame", QSize(1280, 820), nullptr, settings_frame_shot, Start::Shared},
      {"settings-accounts", QSize(1280, 820), nullptr, settings_accounts_shot, Start::Shared},
      {"settings-holdings", QSize(2200, 1560), settings_holdings_sheet},
      {"settings-notes", QSize(1480, 1400), settings_notes_sheet},
      {"settings-tags", QSize(2050, 2450), settings_tags_sheet},
      {"settings-privacy", QSize(2050, 1000), settings_privacy_sheet},
      {"settings-agents", QSize(2050, 4300), settings_agents_sheet},
      {"holdings-cells", QSize(1280, 820), nullptr, holdings_cells_shot, Start::Shared, &kSeededM,
       Place::Last},
      {"holdings-page", QSize(1280, 820), nullptr, holdings_page_shot, Start::Shared},
      {"saved-views", QSize(1280, 820), nullptr, saved_views_shot, Start::Shared},
      {"tag-bits", QSize(900, 360), tag_bits_sheet},
      {"markdown", QSize(1500, 1100), markdown_sheet},
      {"first-launch", QSize(1968, 2068), nullptr, first_launch_shot},
      {"onboarding", QSize(1968, 1384), nullptr, onboarding_shot},
      {"onboarding-tour", QSize(1968, 2068), nullptr, onboarding_tour_shot},
      {"onboarding-setup", QSize(1968, 2068), nullptr, onboarding_setup_shot},
      {"tags-page-empty", QSize(1280, 820), tags_page_empty_shot},
      {"tags-page-loading", QSize(1280, 820), tags_page_loading_shot},
      {"tags-page-loaded", QSize(1280, 820), nullptr, tags_page_loaded_shot, Start::Shared, &kSeededM,
       Place::First},
      {"tags-page-loaded-fixture", QSize(1280, 820), tags_page_loaded_fixture_shot},
      {"tags-page-dialog-new", QSize(1280, 820), tags_page_dialog_new_shot},
      {"tags-page-dialog-edit", QSize(1280, 820), tags_page_dialog_edit_shot},
      {"tags-page-menu-open", QSize(1280, 820), tags_page_menu_open_shot},
      {"tags-page-narrow-700", QSize(700, 820), tags_page_narrow_700_shot},
      {"tags-page-narrow-500", QSize(500, 820), tags_page_narrow_500_shot},
      {"tags-page-amounts-hidden", QSize(1280, 820), nullptr, tags_page_amounts_hidden_shot, Start::Shared},
      {"tags-page-error", QSize(1280, 820), nullptr, tags_page_error_shot, Start::Shared},
      {"palette", QSize(1280, 820), nullptr, palette_shot, Start::Shared},
      {"settings-charts", QSize(2400, 1820), settings_charts_sheet},
      {"allocation-charts", QSize(2200, 1900), allocation_charts_sheet},
      {"markdown-editor", QSize(1280, 1100), markdown_editor_sheet},
      {"security-styles", QSize(1500, 1900), security_styles_sheet},
      {"settings-sync", QSize(2400, 2360), settings_sync_sheet},
      {"settings-about", QSize(2400, 1740), settings_about_sheet},
      {"brush-ribbon", QSize(1100, 1240), brush_ribbon_sheet},
      {"security-pieces", QSize(1900, 1200), security_pieces_sheet},
      {"security-header", QSize(1900, 2100), security_header_sheet},
      {"security-stats", QSize(1900, 2300), security_stats_sheet},
      {"security-picker", QSize(1280, 820), nullptr, security_picker_shot},
      {"tag-picker", QSize(1280, 820), nullptr, tag_picker_shot},
      {"sidebar-tags", QSize(1280, 820), nullptr, sidebar_tags_shot},
      {"delete-tag", QSize(1280, 820), nullptr, delete_tag_shot},
      {"performance-metrics", QSize(1280, 820), nullptr, performance_metrics_shot, Start::Shared, &kSeededM,
       Place::First},
      {"chart-pane", QSize(1460, 1900), chart_pane_sheet},
      {"performance-widget-bodies", QSize(1880, 1880), performance_widget_bodies_sheet},
      {"performance-widget-strip", QSize(2640, 2720), performance_widget_strip_sheet},
      {"module-stack", QSize(3240, 1500), module_stack_sheet},
      {"chart-ranges", QSize(1300, 1500), chart_ranges_sheet},
      {"main-sidebar", QSize(222, 820), nullptr, main_sidebar_shot, Start::Shared},
      {"margins-estimates", QSize(2420, 1300), margins_estimates_sheet},
      {"note-bits", QSize(1000, 700), note_bits_sheet},
      {"link-picker", QSize(1100, 930), link_picker_sheet},
      {"chart-page", QSize(2640, 4480), chart_page_sheet},
      {"symbol-picker", QSize(1280, 820), nullptr, symbol_picker_shot},
      {"dated-positions-body", QSize(2000, 1360), dated_positions_body_sheet},
      {"positions-drawer", QSize(2110, 1800), positions_drawer_sheet},
      {"holding-drawer-history", QSize(1000, 360), holding_drawer_history_sheet},
      {"performance-page", kPerformancePageSheetSize, performance_page_sheet},
      {"security-page", QSize(2660, 3600), security_page_sheet},
      {"chart-legend-footer", QSize(1560, 1680), chart_legend_footer_sheet},
      {"valuation", QSize(1960, 1900), valuation_sheet},
      {"ownership-notes-activity", QSize(2460, 2700), ownership_notes_activity_sheet},
      {"note-card-long-word", QSize(1500, 1300), note_card_long_word_sheet},
      {"filings-brief", QSize(2400, 3600), filings_brief_sheet},
      {"note-editor", QSize(2120, 2560), note_editor_sheet},
      {"note-kept-copy", QSize(2120, 1160), note_kept_copy_sheet},
      {"settings-usage", QSize(2760, 4000), settings_usage_sheet},
      {"financials", QSize(2400, 2300), financials_sheet},
      {"note-list", QSize(2000, 1780), note_list_sheet},
      {"chart-rails", QSize(1500, 1300), chart_rails_sheet},
      {"chart-inspector", QSize(2640, 2400), chart_inspector_sheet},
      {"sidebar-entries", QSize(1000, 290), sidebar_entries_sheet},
      {"sync-status", QSize(2000, 1100), sync_status_sheet},
      {"peers", QSize(1120, 4160), peers_sheet},
      {"security-drawer", QSize(1540, 2240), security_drawer_sheet},
      {"indicator-picker", QSize(2640, 2200), indicator_picker_sheet},
      {"drawing-overlay", QSize(1240, 1400), drawing_overlay_sheet},
      {"brokerage-connect", QSize(1400, 860), brokerage_connect_sheet},
      {"tag-detail", QSize(2660, 3560), tag_detail_sheet},
      {"reading-view", QSize(2500, 2640), reading_view_sheet},
      {"quick-capture", QSize(2860, 560), quick_capture_sheet},
      {"notes-page", QSize(2680, 3560), notes_page_sheet},
      {"chart-menus", QSize(1500, 760), chart_menus_sheet},
      {"inspector-events", QSize(2480, 1000), inspector_events_sheet},
      {"tag-modules", QSize(2660, 2160), tag_modules_sheet},
      {"price-charts", QSize(1840, 2300), price_charts_sheet},
      {"drawer-lots-dividends", QSize(2600, 2480), drawer_lots_dividends_sheet},
      {"inspector-objects", QSize(1800, 1300), inspector_objects_sheet},
  };
  // The reference points at the static, not at a temporary, so callers need not copy the table.
  // Entries come in the order written above; there is no sorting and no index by name, so finding
  // one by name means a walk through the vector.
  return all;
}

// Joins two images vertically, top first. The result takes its width and pixel format from the top
// image, and its height is the sum of both: 1280x820 over 1280x400 gives 1280x1220. A bottom image
// wider than the top is cut off at the right edge, and a narrower one leaves the filled background
// showing beside it. The top's format has to be one QPainter can paint on, which rules out indexed
// formats.
QImage stacked_parts(const QImage& top, const QImage& bottom) {
  // If either half is null the result is a null image, not the surviving half, so a caller can
  // detect a failed part with isNull() on the result.
  if (top.isNull() || bottom.isNull()) return {};
  QImage out(top.width(), top.height() + bottom.height(), top.format());
  // A QImage created from a size and format starts with undefined pixels. Without this fill, areas
  // covered by neither image would show leftover memory, and translucent source pixels would blend
  // with it.
  out.fill(Qt::transparent);
  QPainter p(&out);
  p.drawImage(0, 0, top);
  p.drawImage(0, top.height(), bottom);
  // Finishes painting while the image is still a local, so that no painter is active on it when it
  // is returned.
  p.end();
  return out;
}

// Lays captioned images out in two columns, filling left to right and then down, on an opaque
// background. Every slot has the same cell size, which the caller chooses; images are drawn at
// their own size and never scaled to fit. One larger than the cell runs into its neighbours'
// space, where shots drawn later cover it, so the cell should be at least as large as the biggest
// image.
QImage shot_grid(const std::vector<Shot>& shots, QSize cell, bool light) {
  constexpr int kGap = 16;
  constexpr int kCaption = 28;
  // Adding one before halving rounds up, so an odd last shot still gets a row: 5 shots give 6 / 2
  // = 3 rows, and 4 give 5 / 2 = 2. An empty list gives 0 rows and an image that is just one gap,
  // 16 pixels, high.
  const int rows = static_cast<int>((shots.size() + 1) / 2);
  // Leaves a gap before, between and after the two columns, hence three gaps across. Each row
  // brings its own caption and one gap, and the last kGap closes the far edge. With a 400x300 cell
  // and 3 rows this is 848 by 3 * 344 + 16 = 1048. The cell positions computed in the loop must
  // follow the same sums, so change both together.
  QImage out(2 * cell.width() + 3 * kGap, rows * (cell.height() + kCaption + kGap) + kGap,
             QImage::Format_ARGB32);
  // Background and caption colours are fixed literals picked by the light flag, not theme lookups.
  // The flag should match the theme the shots were taken in, since nothing here inspects the
  // images. The pen colour below depends on the same flag to keep captions readable.
  out.fill(light ? QColor(0xe6, 0xe6, 0xe9) : QColor(0x14, 0x15, 0x18));
  QPainter p(&out);
  QFont font(QStringLiteral("Inter"));
  // Sized in pixels, not points, so the text keeps its proportion to the fixed caption strip
  // whatever the screen's DPI.
  font.setPixelSize(14);
  font.setWeight(QFont::DemiBold);
  p.setFont(font);
  p.setPen(light ? QColor(0x30, 0x30, 0x36) : QColor(0xd0, 0xd0, 0xd6));
  for (size_t i = 0; i < shots.size(); ++i) {
    // The remainder picks the column and the quotient picks the row. For i = 3 with a 400x300
    // cell, x is 16 + 1 * 416 = 432 and y is 16 + 1 * 344 = 360.
    const int x = kGap + static_cast<int>(i % 2) * (cell.width() + kGap);
    const int y = kGap + static_cast<int>(i / 2) * (cell.height() + kCaption + kGap);
    // The text box is 6 pixels shorter than the caption strip, which leaves a small space between
    // the caption and the image that starts at y + kCaption.
    p.drawText(QRect(x, y, cell.width(), kCaption - 6), Qt::AlignLeft | Qt::AlignVCenter, shots[i].caption);
    p.drawImage(QPoint(x, y + kCaption), shots[i].image);
  }
  return out;
}

// Wraps a widget in a new column with a small caption beneath it. The column is returned without a
// parent having been set here, so the caller has to place it in a sheet. The view is passed
// straight on to add without a null check.
toolkit::View* captioned(const QString& caption, QWidget* view) {
  auto* col = new toolkit::View(toolkit::Axis::Column);
  app::theme::StyleRecord s;
  s.row_gap = 6;
  s.align_items = app::theme::AlignItems::Start;
  col->set_layer(0, s);
  // The order of the two add calls decides the layout: the view goes in first, so the caption ends
  // up below it.
  col->add(view);
  auto* label = new toolkit::TextLabel(caption);
  // The colour is looked up inside the function given to bind, rather than read once into a stored
  // style, so every run of that function asks the theme for its current value. It captures
  // nothing, so it can outlive this call without holding a dangling reference.
  toolkit::bind(label, [] {
    app::theme::StyleRecord c;
    c.font_size = 11;
    c.color = app::theme::color(core::theme::ThemeToken::TextTertiary);
    return c;
  });
  col->add(label);
  return col;
}

// Starts a titled block: a full-width column that holds only its heading on return. Callers add
// their content to the returned view, and it lands below the heading with a row gap of 10 between
// children.
toolkit::View* section(const QString& title) {
  auto* col = new toolkit::View(toolkit::Axis::Column);
  app::theme::StyleRecord s;
  s.row_gap = 10;
  s.width = app::theme::Length::percent(100);
  col->set_layer(0, s);
  auto* heading = new toolkit::TextLabel(title);
  // Styled through bind for the same reason as the caption in captioned: the text colour comes
  // from a theme token at the time the function runs.
  toolkit::bind(heading, [] {
    app::theme::StyleRecord h;
    h.font_size = 13;
    h.font_weight = 600;
    h.color = app::theme::color(core::theme::ThemeToken::TextPrimary);
    return h;
  });
  col->add(heading);
  return col;
}

// Makes an empty Flow container for the caller to fill. Only the two gaps are set unconditionally;
// the width and alignment depend on the last two arguments.
toolkit::View* flow(double column_gap, double row_gap, std::optional<app::theme::AlignItems> align,
                    bool full_width) {
  auto* r = new toolkit::View(toolkit::Axis::Flow);
  app::theme::StyleRecord s;
  s.column_gap = column_gap;
  s.row_gap = row_gap;
  // When full_width is false or align is empty, the field is left untouched in the record, so its
  // default applies instead of a value forced from here. An empty align is thus different from
  // passing AlignItems::Start.
  if (full_width) s.width = app::theme::Length::percent(100);
  if (align) s.align_items = *align;
  r->set_layer(0, s);
  return r;
}

}  // namespace vek::app::ui::gallery
