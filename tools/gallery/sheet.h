#pragma once
// A gallery sheet: a named function that builds components with fixture data inside a
// fixed-size page, each state captioned with its name, or one that takes its own picture
// of the real window (a start through the test harness). Sheets are listed in sheets.cpp.

#include <QImage>
#include <QSize>
#include <QString>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/logic/kit/state/view.h"
#include "app/logic/kit/theme/style_record.h"
#include "app/logic/window/state/app_state.h"
#include "app/ui/kit/toolkit/view.h"
#include "data/config/pref_lists.h"

namespace vek::app::testing {
enum class Seed;
class Running;
}  // namespace vek::app::testing
namespace vek::data {
class SqliteRepository;
}
namespace vek::app::overview_grid {
struct OverviewCtx;
}
namespace vek::app::settings {
struct SettingsContext;
struct SettingsFrameSignals;
}  // namespace vek::app::settings

namespace vek::app::ui::gallery {

// Where a sheet of the real window takes its pictures: in a start of its own, or in one start
// that the shard's sheets of the same kind share, each after the other, so a start is paid
// once for many sheets.
enum class Start { Own, Shared };

// Where a sheet of a shared start takes its pictures among the start's others, in the order
// of a run, when what it finds or leaves is more than `leave_as_started` puts back. One sheet
// of each to a start.
enum class Place {
  // It reads a page as the start built it, whose own state earlier sheets change: the
  // performance page's chart, which hiding amounts turns to Return; the tags page's cards,
  // which a rebuild puts in another order for the sheet's click on the first toggle found.
  First,
  Anywhere,
  // It stores what a fresh start would not find (an import committed), or puts its own
  // clock and motion under the window's views for its pictures (left part-way through a
  // colour change they started meanwhile), or holds a card mid-drag for its picture (the
  // card keeps the press, so the window's release never ends the drag).
  Last,
};

// What a shared start is made of besides the seeded M portfolio: an edit of its database
// before the first start (a named function, so the process makes that first start once) and
// lines added to its configuration. Sheets that name the same one share a start; each passes
// the same edit and lines to `real_window`.
using EditDatabase = void (*)(data::SqliteRepository&);
struct StartWith {
  const char* name;
  EditDatabase edit_database = nullptr;
  const char* extra_toml = "";
};
// The seeded M portfolio as generated.
inline constexpr StartWith kSeededM{"seeded M"};
// The same, for the overview's presets: a preset undone still leaves cards built afresh, so
// these take their pictures in a start of their own.
inline constexpr StartWith kSeededMPresets{"seeded M, presets"};
// The same portfolio kept in euros.
inline constexpr StartWith kSeededMInEuros{"seeded M in euros", nullptr,
                                           "\n[general]\nbase_currency = \"EUR\"\n"};
// Its accounts varied as a person sets them up (accounts_page.cpp).
extern const StartWith kVariedAccounts;
// A stored account numbered as an import's statement names it (import_review_rail.cpp).
extern const StartWith kNumberedAccounts;
// An account added by hand and tracked by dated snapshots (transactions_table.cpp).
extern const StartWith kSnapshotAccount;

struct Sheet {
  std::string name;
  QSize size;
  std::function<void(toolkit::View& page)> build;
  // In place of `build`: the picture, `size` large, in the built-in theme of that name.
  std::function<QImage(QSize size, const std::string& theme)> shoot{};
  // A shared start's sheet leaves the window as a fresh start would show it to the next.
  Start start = Start::Own;
  const StartWith* with = &kSeededM;
  Place place = Place::Anywhere;
};

const std::vector<Sheet>& sheets();

// One picture of a state of the real window, under its caption.
struct Shot {
  QString caption;
  QImage image;
};
// The pictures two to a row, each `cell` large under its caption, on the theme's backdrop.
QImage shot_grid(const std::vector<Shot>& shots, QSize cell, bool light);
// `top` over `bottom`, as wide as `top`; a null picture when either part is missing.
QImage stacked_parts(const QImage& top, const QImage& bottom);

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
void update_banner_sheet(toolkit::View& page);
void activity_glyphs_sheet(toolkit::View& page);
void popovers_sheet(toolkit::View& page);
void line_chart_sheet(toolkit::View& page);
void research_sheet(toolkit::View& page);
void table_sheet(toolkit::View& page);
void filter_bar_sheet(toolkit::View& page);
void tabs_sheet(toolkit::View& page);
void chart_controls_sheet(toolkit::View& page);
void neighbour_pieces_sheet(toolkit::View& page);
void calendar_sheet(toolkit::View& page);
void overview_pieces_sheet(toolkit::View& page);
void customize_sheet(toolkit::View& page);
void small_pieces_sheet(toolkit::View& page);
void allocation_table_sheet(toolkit::View& page);
// The allocation page's charts, their menu, comparison grids, selectors and accounts filter.
void allocation_charts_sheet(toolkit::View& page);
// The styles of the security views, the drawer and the research cards on samples.
void security_styles_sheet(toolkit::View& page);
// The range brush, the event ribbon, the quote card and the event hover rows.
void brush_ribbon_sheet(toolkit::View& page);
// The security views' small pieces: tiles, titled blocks, lot rows, badges, chips, links.
void security_pieces_sheet(toolkit::View& page);
void security_header_sheet(toolkit::View& page);
void security_stats_sheet(toolkit::View& page);
// The module stack at its three width classes, a highlighted card, the module menu, an empty layout.
void module_stack_sheet(toolkit::View& page);
void margins_estimates_sheet(toolkit::View& page);
// The ownership, notes and transaction bodies; the filings list, badges and company brief.
void ownership_notes_activity_sheet(toolkit::View& page);
void note_card_long_word_sheet(toolkit::View& page);
void filings_brief_sheet(toolkit::View& page);
void settings_rows_sheet(toolkit::View& page);
void settings_appearance_sheet(toolkit::View& page);
void settings_performance_sheet(toolkit::View& page);
void settings_allocation_sheet(toolkit::View& page);
void settings_keyboard_sheet(toolkit::View& page);
void settings_network_sheet(toolkit::View& page);
void settings_charts_sheet(toolkit::View& page);
void settings_holdings_sheet(toolkit::View& page);
void settings_notes_sheet(toolkit::View& page);
void settings_tags_sheet(toolkit::View& page);
void settings_privacy_sheet(toolkit::View& page);
void settings_agents_sheet(toolkit::View& page);
// A context whose files hold `user` (and `local`), over a draft of its own.
app::settings::SettingsContext settings_context(const std::string& user = {}, const std::string& local = {});
// A page column `width` by `height` as the settings page lays a section out: the body and
// its frame in a scroll area, on the page's background.
QWidget* settings_column(QWidget* content, double width, double height = 1000);
// The Sync section in its states and the About section with the updates card in each.
void settings_sync_sheet(toolkit::View& page);
void settings_about_sheet(toolkit::View& page);
void holdings_filter_bar_no_filter_sheet(toolkit::View& page);
void holdings_filter_bar_accounts_sheet(toolkit::View& page);
void holdings_filter_bar_drill_chip_sheet(toolkit::View& page);
void holdings_filter_bar_weight_range_sheet(toolkit::View& page);
void holdings_filter_bar_narrow_sheet(toolkit::View& page);
void holdings_filter_bar_amounts_hidden_sheet(toolkit::View& page);
// The application menu's bar and its open menus; the back and forward buttons.
void menu_bar_sheet(toolkit::View& page);
void nav_buttons_sheet(toolkit::View& page);
// Whole-window pictures of the frame.
void portfolio_loading_shot(toolkit::View& page);
void load_failed_shot(toolkit::View& page);
void context_menu_bottom_right_shot(toolkit::View& page);
void holdings_drawer_open_shot(toolkit::View& page);
void modal_note_placeholder_shot(toolkit::View& page);
void hotkey_dialog_recording_shot(toolkit::View& page);
void hotkey_dialog_conflict_shot(toolkit::View& page);
void version_banner_shot(toolkit::View& page);
void welcome_panel_shot(toolkit::View& page);
void narrow_880_shot(toolkit::View& page);
void main_window_shot(toolkit::View& page);
void theme_picker_shot(toolkit::View& page);
// A picture of the real window, `size` large and in the named theme: started through the
// test harness on the seeded database with no network, taken once the deferred start-up
// is done and `view` is shown; `prepare` may act on the window before, and `edit_database`
// on the seeded database before the start; `extra_toml` is added to the configuration
// (a base currency). Empty when the start failed. A page's sheet of the real window is one
// line over it.
QImage real_window(testing::Seed seed, app::state::View view, QSize size, const std::string& theme,
                   const std::function<void(testing::Running&)>& prepare = {},
                   const std::function<void(data::SqliteRepository&)>& edit_database = {},
                   const std::string& extra_toml = {});
// The states `take` shoots in the real window on the seeded M portfolio (edited first by
// `edit_database`) with `view` shown, two to a row under their names; empty when the start
// failed or `take` shot other than `count` states.
QImage real_window_states(app::state::View view, QSize size, const std::string& theme,
                          const std::function<std::vector<Shot>(testing::Running&)>& take, size_t count,
                          EditDatabase edit_database = nullptr);
// The settings page's states in the real window, `count` pictures: `take` acts on the page
// through its frame signals and calls `shoot` with each state's caption, which waits for the
// window to stand still first. No pictures when the page is missing.
using SettingsShoot = std::function<void(const char* caption)>;
QImage settings_page_states(
    QSize size, const std::string& theme, size_t count,
    const std::function<void(testing::Running&, const app::settings::SettingsFrameSignals&,
                             const SettingsShoot&)>& take);
// Moves the pointer off the page and waits until the window's animations end.
void settle_settings_window(testing::Running& app);
// Turns the event loop until no shown widget under `root` has moved or changed size for three
// turns and 150 ms (posted layout requests, late rows and cards built over frames landed), at
// most 400 turns of 5 ms. Real-window pictures are taken after it.
void settle_geometry(QWidget& root);
// Turns the event loop until nothing waits for a later turn, a paint or a rest (the far cards
// of a page, a list built over frames), at most 60 s. Between passes the thread is left free a
// little longer than a rest asks, so each rest ends when due rather than at its longest delay:
// a count of bare passes ends sooner or later by the machine's load, and the picture with it.
void settle_later_turns();
// Rests the pointer in the top bar's right end, where it hovers nothing of the page, then
// waits until the window's animations end and its geometry is still.
void settle_pointer_in_top_bar(testing::Running& app);
// Runs `body` inside one start of the real window made `with` in `theme`: every `real_window`
// call of the body on the seeded M portfolio with that edit and configuration takes its
// picture there in turn; any other call gives an empty picture. False when the start failed.
bool in_shared_start(const std::string& theme, const StartWith& with, const std::function<void()>& body);
// The window frame with the built pages and the account dialogs filling the page, which
// stands for a window `width` wide and 820 high.
void frame_with_pages(toolkit::View& page, const app::state::AppState& s, int width);
// The real window on the seeded M portfolio's accounts page, some accounts tracked by dated
// positions and one linked, the second selected; `then` acts on it before the picture.
QImage seeded_accounts_page(QSize size, const std::string& theme, bool hide_amounts,
                            const std::function<void(testing::Running&)>& then = {});
// The accounts page's window state with three sample accounts (linked, dated, imported).
app::state::AppState sample_accounts_state();
// The Overview of the real window on the seeded M portfolio.
QImage harness_m_shot(QSize size, const std::string& theme);
// The Overview page: the welcome of an empty folder, the dashboard before its first
// snapshot, and the real window on the seeded M portfolio (Default layout; a damaged saved
// layout with a failed setting write; customizing with a card held over the third slot;
// 880 px; amounts hidden; the Focus and Research presets).
QImage overview_empty_shot(QSize size, const std::string& theme);
void overview_loading_shot(toolkit::View& page);
QImage overview_m_shot(QSize size, const std::string& theme);
// The same portfolio kept in euros.
QImage overview_m_eur_shot(QSize size, const std::string& theme);
QImage widget_cards_shot(QSize size, const std::string& theme);
// The widget options popover of each kind and its controls' states in the real window.
QImage widget_options_shot(QSize size, const std::string& theme);
// One overview card at its size in the grid's surface, under its caption; and a page of
// such cards laid out at the widget-cards sheet's width and grabbed.
QWidget* overview_card(const app::overview_grid::OverviewCtx& ctx, data::config::WidgetPref pref,
                       bool customizing, const QString& caption);
QImage grab_overview_sheet(QWidget* page);
// The overview's holdings and allocation cards on the seeded M portfolio: holdings in every
// mode, by account and empty; allocation as a donut with its legend beside and under it,
// bars, a treemap, cash excluded, one account selected, and amounts hidden.
QImage widget_holdings_allocation_shot(QSize size, const std::string& theme);
// The overview's listing cards on the seeded M portfolio: tags, income and events,
// activity and market rows in their states, at short and tall heights, then amounts hidden.
QImage widget_lists_shot(QSize size, const std::string& theme);
QImage overview_error_shot(QSize size, const std::string& theme);
QImage customize_overview_shot(QSize size, const std::string& theme);
QImage overview_narrow_shot(QSize size, const std::string& theme);
QImage sidebar_shown_narrow_shot(QSize size, const std::string& theme);
QImage keys_reach_shot(QSize size, const std::string& theme);
// The window at its least size; the pages of figures while a new base is worked out.
QImage window_least_size_shot(QSize size, const std::string& theme);
QImage base_recomputing_shot(QSize size, const std::string& theme);
QImage overview_hidden_amounts_shot(QSize size, const std::string& theme);
QImage overview_focus_shot(QSize size, const std::string& theme);
QImage overview_research_shot(QSize size, const std::string& theme);
// The header band's states, the overview's menus, and the widget gallery open.
QImage overview_header_shot(QSize size, const std::string& theme);
QImage overview_menus_shot(QSize size, const std::string& theme);
QImage widget_gallery_shot(QSize size, const std::string& theme);
// The accounts page: without accounts and linking, while a link runs, after a failed link,
// in a 700 px window, and the real window on the seeded M portfolio (with amounts shown and
// hidden, which it must not change).
void accounts_page_empty_shot(toolkit::View& page);
void accounts_page_linking_shot(toolkit::View& page);
void accounts_page_link_error_shot(toolkit::View& page);
void accounts_page_narrow_700_shot(toolkit::View& page);
QImage accounts_page_loaded_shot(QSize size, const std::string& theme);
QImage accounts_page_amounts_hidden_shot(QSize size, const std::string& theme);
// The import review page of the real window on the seeded M portfolio in each of its states,
// every one `size` large, two to a row under their names.
QImage import_review_frame_shot(QSize size, const std::string& theme);
// The review's decisions panel: a tab without rows, no plan yet, the staged export Wide,
// rows that need a decision, Narrow and Medium, amounts hidden, the raw file with line 12
// focused, an OFX file's notice, and a row's menu.
QImage import_review_panel_shot(QSize size, const std::string& theme);
QImage import_review_accounts_shot(QSize size, const std::string& theme);
QImage import_review_file_securities_shot(QSize size, const std::string& theme);
QImage import_review_dialogs_shot(QSize size, const std::string& theme);
// The new account form over the accounts page: empty, a custom type, a refused name, opened
// from the first-run step, in a 300 px window, and over the real window on the seeded M
// portfolio (amounts shown and hidden); the change-tracking dialog blocked by transactions,
// allowed, and from Snapshot to Ledger.
void account_form_empty_shot(toolkit::View& page);
void account_form_custom_type_shot(toolkit::View& page);
void account_form_validation_error_shot(toolkit::View& page);
void account_form_onboarding_shot(toolkit::View& page);
void account_form_narrow_300_shot(toolkit::View& page);
QImage account_form_over_loaded_page_shot(QSize size, const std::string& theme);
QImage account_form_amounts_hidden_shot(QSize size, const std::string& theme);
// The transactions table of the real window on the seeded M portfolio in each of its states
// (grouped, flat, sorted by amount, dividends in several currencies, no match, 974 px,
// amounts hidden), every one `size` large, two to a row under their names.
QImage transactions_table_shot(QSize size, const std::string& theme);
// The transactions toolbar in each of its states (no filter, filters with custom dates, the
// pager loading and in the middle, oldest first, 700 px, amounts hidden), and the whole page
// in each of its states (no transactions, no match, loading, grouped with a strip in two
// currencies, flat, a snapshot account, the row menu open, 974 px, amounts hidden), each
// from one start of the real window on the seeded M portfolio.
QImage transactions_toolbar_shot(QSize size, const std::string& theme);
QImage transactions_page_shot(QSize size, const std::string& theme);
// The settings page of the real window on the seeded M portfolio in each of its states.
QImage settings_frame_shot(QSize size, const std::string& theme);
QImage settings_accounts_shot(QSize size, const std::string& theme);
// The holdings cells over the seeded M portfolio's rows in each of their states (every
// column, no exchange rate, mid-roll, up and down flashes, refetching, no research data,
// amounts hidden), every one `size` large, two to a row under their names.
QImage holdings_cells_shot(QSize size, const std::string& theme);
// The Holdings page and its saved views, each on the real window over the seeded M portfolio.
QImage holdings_page_shot(QSize size, const std::string& theme);
// The Allocation page in the real window on the seeded M portfolio, from one start: asset
// classes with targets, drift over the threshold, Sector, Region, two accounts compared,
// 700 px, amounts hidden, holdings before prices, and no holdings.
QImage allocation_page_shot(QSize size, const std::string& theme);
// The page on the seeded M portfolio kept in euros.
QImage allocation_page_eur_shot(QSize size, const std::string& theme);
// The chart page at the edges of its room: the chart-type menu at the right edge, short
// pages' rails, stacked panes at 1024 by 700 and focus mode.
QImage chart_window_edges_shot(QSize size, const std::string& theme);
QImage saved_views_shot(QSize size, const std::string& theme);
// The command palette over the real window on the seeded M portfolio in each of its states,
// from one start.
QImage palette_shot(QSize size, const std::string& theme);
void tracking_dialog_blocked_shot(toolkit::View& page);
void tracking_dialog_allowed_shot(toolkit::View& page);
void tracking_dialog_snapshot_to_ledger_shot(toolkit::View& page);
// The tags page: no tags, tags before the first snapshot, a fixture portfolio with a card
// expanded, the dialog new and editing, a card's menu, 700 and 500 px windows, amounts
// hidden, a create the database refused, and the real window on the seeded M portfolio;
// the tag chips plain and hovered, and a modal card.
void tags_page_empty_shot(toolkit::View& page);
void tags_page_loading_shot(toolkit::View& page);
void tags_page_loaded_fixture_shot(toolkit::View& page);
void tags_page_dialog_new_shot(toolkit::View& page);
void tags_page_dialog_edit_shot(toolkit::View& page);
void tags_page_menu_open_shot(toolkit::View& page);
void tags_page_narrow_700_shot(toolkit::View& page);
void tags_page_narrow_500_shot(toolkit::View& page);
QImage tags_page_amounts_hidden_shot(QSize size, const std::string& theme);
QImage tags_page_error_shot(QSize size, const std::string& theme);
QImage tags_page_loaded_shot(QSize size, const std::string& theme);
void tag_bits_sheet(toolkit::View& page);
// The note reading view's markdown: every block, 360 px wide, a hovered link word, a table
// holding images, an empty note.
void markdown_sheet(toolkit::View& page);
// The first-launch setup screen and the onboarding overlay's pages, tour steps and setup
// steps over the window frame, each state in a window of its own.
QImage first_launch_shot(QSize size, const std::string& theme);
QImage onboarding_shot(QSize size, const std::string& theme);
QImage onboarding_tour_shot(QSize size, const std::string& theme);
QImage onboarding_setup_shot(QSize size, const std::string& theme);
// The note body editor: the live preview with the caret away and on a bold word, a table,
// the compact box, the placeholder, and the readable width on and off at 1200 px.
void markdown_editor_sheet(toolkit::View& page);
// The Performance page's metrics band in the real window at M: the default cards, all
// nineteen, no data, minimised, mid-drag, a card's menu, 700 wide and amounts hidden.
QImage performance_metrics_shot(QSize size, const std::string& theme);

// The security picker, the tag picker, the sidebar's Tags group and the delete-tag dialog
// over the window frame, each state a 1280 × 820 window (600 wide for the narrow ones).
QImage security_picker_shot(QSize size, const std::string& theme);
QImage tag_picker_shot(QSize size, const std::string& theme);
QImage sidebar_tags_shot(QSize size, const std::string& theme);
QImage delete_tag_shot(QSize size, const std::string& theme);
// Chart panes over the M portfolio: candles with an average and an RSI sub-pane, two panes
// with a mirrored crosshair, loading, empty, no data, narrow, amounts hidden, the frames.
void chart_pane_sheet(toolkit::View& page);
void chart_legend_footer_sheet(toolkit::View& page);

// The performance widgets' bodies on the seeded M portfolio and fixtures (900 × 420 each),
// and the widget strip on every widget, an empty window, the hidden chart and 700 px.
void performance_widget_bodies_sheet(toolkit::View& page);
void performance_widget_strip_sheet(toolkit::View& page);
void chart_ranges_sheet(toolkit::View& page);

// The main sidebar's states in the real window, each the window's left strip.
QImage main_sidebar_shot(QSize size, const std::string& theme);

// A note's attachment chips and rows, the error line under them, and the delete control
// closed and asking.
void note_bits_sheet(toolkit::View& page);
void dated_positions_body_sheet(toolkit::View& page);
void positions_drawer_sheet(toolkit::View& page);
void holding_drawer_history_sheet(toolkit::View& page);

// The link picker on the seeded M portfolio (empty query, narrowed with a remote hit, no
// match, remote pending, highlight moved, the panel card), the link chips plain and accent,
// and the suggestion row beside "+ File".
void link_picker_sheet(toolkit::View& page);
// The chart page over M workspaces: four panes, one, none, loading and failed panes, the
// workspace menu over overflowing tabs, floating rail stubs, rails hidden, amounts hidden.
void chart_page_sheet(toolkit::View& page);
// The global search over a plain window: the M portfolio's held rows, remote results,
// searching, unavailable, no matches, favourites, the indexing banner and 600 px wide.
QImage symbol_picker_shot(QSize size, const std::string& theme);

// The Performance page's states from its views on the seeded M portfolio, 1280 × 820 each
// (one 880 wide), two to a row; the sheet opens its picker, so it sizes itself.
inline constexpr QSize kPerformancePageSheetSize{2620, 4380};
void performance_page_sheet(toolkit::View& page);
void security_page_sheet(toolkit::View& page);
// The valuation module from its views on a made-up company: table, chart, the bridge and the
// history rows.
void valuation_sheet(toolkit::View& page);

// The note editor panel: full layout closed and open with the link picker, a new note, the
// error line, readable width off, and the compact layout at 360 px.
void note_editor_sheet(toolkit::View& page);
// The note editor's notice of text kept beside the note: one copy, two, a long file name and
// the compact layout.
void note_kept_copy_sheet(toolkit::View& page);

// The Usage settings section: measuring, measured at M, the walk failed, no database
// statistics, a compaction running, its outcome, a failed action and 460 px.
void settings_usage_sheet(toolkit::View& page);
void financials_sheet(toolkit::View& page);

// The note list: empty, the seeded M notes with one selected, no match, two filters with the
// filter popover's content, the narrow page's pane and a row's menu.
void note_list_sheet(toolkit::View& page);
// The chart rails expanded (Fibonacci active), collapsed, floating beside their stubs on a
// narrow page; the colour list, the chart-type menu and button, the baseline anchor page
// with its editors, and the rails' tooltips.
void chart_rails_sheet(toolkit::View& page);
// The chart inspector on the page over M workspaces: docked on each tab, floating over a
// 1,000 px page, closed with the brush and the ribbon under four panes, a pane loading.
void chart_inspector_sheet(toolkit::View& page);
void sidebar_entries_sheet(toolkit::View& page);
void sync_status_sheet(toolkit::View& page);
// The peer comparison on M research: wide and narrow, the hand-made list's editor with
// suggestions, no match and the save-as-tag form, the empty states, the templates and a
// hovered point.
void peers_sheet(toolkit::View& page);
// The Indicators tab on fixtures: empty, three active with an open editor and its error, a
// refused duplicate, a two-symbol pane, filters, a correlation row, narrow; two documentation cards.
void indicator_picker_sheet(toolkit::View& page);
// The chart pane's drawing overlay: every drawing kind with handles, a multi-selection with a
// locked drawing under a selection rectangle, a channel's preview with a note band, a hovered
// trade pin, and the drawing menu of an unlocked and of a locked drawing.
void drawing_overlay_sheet(toolkit::View& page);
// The brokerage link in the status bar (each state, 880 px too) and the keymap tiles.
void brokerage_connect_sheet(toolkit::View& page);
// The tag page from fixture states: loading, no members, twelve members, amounts hidden,
// 900 px, the delete confirmation and a failed export's toast.
void tag_detail_sheet(toolkit::View& page);

// The note reading view and the quick capture dialog.
void reading_view_sheet(toolkit::View& page);
void quick_capture_sheet(toolkit::View& page);
// The notes page in its states over the seeded notes.
void notes_page_sheet(toolkit::View& page);
// The chart pane's chart-type and scale lists, the workspace tab menu, the saved holdings
// view menu, symbol change rows with and without their remove button, and the range selector.
void chart_menus_sheet(toolkit::View& page);
// The chart inspector's Events tab on fixtures over the seeded notes.
void inspector_events_sheet(toolkit::View& page);
// The tag page's module bodies from fixtures.
void tag_modules_sheet(toolkit::View& page);
void price_charts_sheet(toolkit::View& page);
// The inspector's Objects tab on fixtures: loading, empty, two M panes with drawings and
// indicators, a selected row, indicators only, narrow, and the locked delete's tooltip.
void inspector_objects_sheet(toolkit::View& page);

}  // namespace vek::app::ui::gallery
