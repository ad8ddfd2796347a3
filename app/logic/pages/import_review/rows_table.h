#pragma once
// The rows table of the review: its columns in each width mode, the colour of every cell
// of a row, the status pill, and the row's context menu with its actions (exclude or
// include the row, map its symbol, assign its account). The actions change the review's
// decisions and dialog targets only.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/logic/kit/components/table/columns.h"
#include "app/logic/kit/components/table/display_rows.h"
#include "app/logic/kit/state/overlays.h"
#include "app/logic/kit/state/shared_records.h"
#include "app/logic/kit/theme/colors.h"
#include "app/logic/kit/theme/style_record.h"
#include "app/logic/pages/import_review/review_rows.h"
#include "app/logic/pages/import_review/review_state.h"
#include "app/logic/window/state/signals.h"

namespace vek::app::import_review {

// How wide the decisions panel is: every column from 970, no Price below that, and below 866
// the narrow widths.
enum class PanelWidthMode : uint8_t { Wide = 0, Medium = 1, Narrow = 2 };
inline constexpr double kWideFrom = 970;
inline constexpr double kMediumFrom = 866;
PanelWidthMode panel_width_mode(double width);

inline constexpr double kReviewRowHeight = 34;
// Beside the columns' own widths: the row's inset and the scroll bar.
inline constexpr double kTableSlack = 24;

inline constexpr std::string_view kNoTransactions = "This file has no transactions.";
inline constexpr std::string_view kNoPositions = "This file has no positions.";
// The empty table's text while the file's rows are still being read.
inline constexpr std::string_view kReadingRows = "Reading the file\u2026";

enum class ReviewColumn : uint8_t { Status, Date, Account, Kind, Symbol, Qty, Price, Amount };
// The columns the mode shows, in order; the holdings' without Type and Price.
std::vector<ReviewColumn> shown_columns(PanelWidthMode mode, bool holdings = false);
// The table's columns: widths by the mode, sorting by the column's comparison (none for
// the three numbers); the holdings' date reads "As of" and their amount "Cost basis".
std::vector<components::table::TableColumn<ReviewRow>> review_columns(PanelWidthMode mode,
                                                                      bool holdings = false);
// The columns' widths plus the slack: 970, 866 and 732 for the transactions.
double table_min_width(PanelWidthMode mode, bool holdings = false);

// How many rows the plan's table has: its transactions, or its holdings.
size_t plan_row_count(const core::import::ImportPlan* plan, bool holdings);

// In the current scope: keeps `rows` at the table's rows of the shown plan. The rows of a plan
// of more than kPlanRowsDerivedAtOnce rows are built off the window's thread and replace the
// shown ones in one step when they arrive, so the rows on screen keep their views; an answer
// for a plan no longer shown is dropped. While an import is staged but its plan is still being
// derived, the rows shown stay. `loading`, when given, is set while the plan is derived or its
// rows are being built, and cleared once they are shown.
void install_review_rows_effect(const ImportReviewState& s, bool holdings,
                                reactive::Signal<components::table::SharedList<ReviewRow>> rows,
                                std::optional<reactive::Signal<bool>> loading = std::nullopt);

// Cell colours: faint rows in TextTertiary; else the plain text TextPrimary, the account
// TextSecondary and the type by its kind.
core::theme::ThemeToken text_token(const ReviewRow& row);
core::theme::ThemeToken account_text_token(const ReviewRow& row);
core::theme::ThemeToken kind_token(const ReviewRow& row);
// The dot: the account's tag colour when its key is one, else the hashed category colour.
theme::Color account_dot_color(const ReviewRow& row);

// The status pill: warning colours when the row needs attention, muted when it is faint,
// else plain.
theme::StyleRecord status_pill_style(bool attention, bool muted);
theme::StyleRecord account_dot_style(const ReviewRow& row);
theme::StyleRecord account_cell_style();
theme::StyleRecord symbol_cell_style();
theme::StyleRecord symbol_name_style(const ReviewRow& row);
theme::StyleRecord empty_table_style();
// The table's holder: full width, growing to the tab's height.
theme::StyleRecord rows_table_holder_style();

// Adds the row to the excluded set when it is not there, else removes it; notifies the
// decisions' readers, so the plan is derived again. A disposed signal does nothing.
void toggle_excluded(state::Signal<core::import::ImportDecisions> decisions, core::import::RowRef row);

// "Exclude row" (or "Include row"), a divider, "Map {symbol}…" when the row names a security
// (its symbol neither blank nor cash), and "Assign account…", which opens the assignment for
// the row's reference.
std::vector<state::ContextMenuItem> row_menu_items(const ImportReviewState& s, const ReviewRow& row);
// Opens the row's menu at the point; a read-only review has no row menu.
bool open_row_menu(const ImportReviewState& s, bool read_only, const ReviewRow& row, state::WindowPoint at);

}  // namespace vek::app::import_review
