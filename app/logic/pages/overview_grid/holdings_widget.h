#pragma once
// The overview's holdings card: the snapshot's positions as short lines, merged by symbol
// into one ranked list or gathered into account sections, ordered by the card's mode; the
// subtitle and the header control's texts; and the looks of the account section header.
// Every number is the positions' own, so the card sorts and sums what the other pages show.

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/logic/kit/components/select.h"
#include "app/logic/kit/theme/style_record.h"
#include "app/logic/window/state/portfolio_snapshot.h"
#include "core/theme/color.h"
#include "core/theme/token.h"

namespace vek::app::overview_grid {

inline constexpr std::string_view kNoHoldings = "No holdings yet.";

// The headings over a line's two percents, the day's change and the return on cost, in
// cells as wide as theirs; the line they sit on is taken from the list's height.
struct MoverHeading {
  std::string_view text;
  std::string_view tooltip;
  double width;
};
inline constexpr MoverHeading kDayChangeHeading{"Today", "Change since the previous close", 56};
inline constexpr MoverHeading kTotalReturnHeading{"Total", "Total return on cost", 60};
inline constexpr double kMoverHeadingHeight = 16;

// One line of the card.
struct HoldingsWidgetRow {
  std::optional<double> day_change;    // percent
  std::optional<double> total_return;  // percent
  std::string symbol;
  std::string name;
  core::Decimal value;      // in the base currency; 0 for an unpriced or unconverted position
  bool value_known = true;  // false for such a position: its value shows "—", never a zero
  friend bool operator==(const HoldingsWidgetRow&, const HoldingsWidgetRow&) = default;
};

// The position's day change, gain percent and value.
HoldingsWidgetRow holdings_row(const state::PositionRow& position);

// In place and stable: "largest" by value, largest first; "winners" and "losers" by total
// return, highest or lowest first, rows without one last in both; any other mode (so
// "movers") by the absolute day change, largest first, a missing one counting as 0.
void sort_movers_rows(std::span<HoldingsWidgetRow> rows, std::string_view mode);

// One line per symbol (exact text; value-only positions share the empty one), named after
// its first position; values add up, the day change is the first one present and the
// return is the line's gain over its cost across its priced positions. Ordered
// by the mode; equal keys keep the order the symbols first appear in.
std::vector<HoldingsWidgetRow> ranked_holdings(std::span<const state::PositionRow> positions,
                                               std::string_view mode);

// The securities the card lists: one per symbol, as `ranked_holdings` merges them, so the
// overview's Holdings tile and the card's "1–10 of 200" count the same things.
using state::held_security_count;
// The tile's count said in full: "200 securities · 1,881 positions in 20 accounts",
// "1 security · 1 position in 1 account"; "No holdings yet." without positions.
std::string held_count_hint(std::span<const state::PositionRow> positions);

// One account section: the account's name (else its id), its colour, its positions
// ordered by the mode, and their summed value.
struct HoldingGroup {
  std::string label;
  std::vector<HoldingsWidgetRow> rows;
  core::Decimal total;
  core::theme::Color colour;
  friend bool operator==(const HoldingGroup&, const HoldingGroup&) = default;
};
// Largest total first; equal totals keep the order their accounts first appear in.
std::vector<HoldingGroup> holdings_by_account(std::span<const state::PositionRow> positions,
                                              std::string_view mode);

// The by-account list as lines of one height, each section's header, then its rows: only
// the lines in view are built, so a portfolio of thousands of positions scrolls from a
// few dozen views.
struct HoldingsLine {
  size_t group = 0;
  std::optional<size_t> row;  // none for the section's header
  friend bool operator==(const HoldingsLine&, const HoldingsLine&) = default;
};
std::vector<HoldingsLine> account_lines(std::span<const HoldingGroup> groups);
// Unique within the list: "g3" for the fourth section's header, "g3r0" for its first row.
std::string account_line_key(const HoldingsLine& line);
// A header with its margins (8 above, 2 below) or a row, centred in the line.
inline constexpr double kAccountLineHeight = 32;

// An account group's colour: the accounts' own colour rule (kit/accounts), its tag colour
// else its id's category, so a group's dot matches the account everywhere else.
core::theme::Color account_group_colour(std::string_view account_id,
                                        const std::optional<std::string>& colour_key);

// Changes whenever a text, change or account of a position the card reads does.
uint64_t holdings_rows_key(std::span<const state::PositionRow> positions);

// "top movers today", "largest positions", "best total return", "worst total return".
std::string_view holdings_subtitle(std::string_view mode);

// The rows of page `page` of `size`: [start, end) clamped to the count.
struct RowSlice {
  size_t start = 0;
  size_t end = 0;
  friend bool operator==(const RowSlice&, const RowSlice&) = default;
};
RowSlice page_rows(size_t count, size_t page, size_t size);

// The header pill names the other arrangement: "By account" and "▾" while ranked,
// "Ranked" and "▴" while grouped.
std::string_view grouping_glyph(bool by_account);
// The pill's dropdown: the two arrangements, the one shown checked; a choice is by account
// exactly when its value is "account".
const std::vector<components::SelectOption>& grouping_options();
std::string grouping_value(bool by_account);
bool grouping_is_by_account(std::string_view value);
// The shortcut that opens Holdings, as the keymap binds it ("Ctrl+2"); empty when unbound.
std::string holdings_shortcut_text();

// --- looks ----------------------------------------------------------------------------

using theme::StyleRecord;

StyleRecord grouping_pill_text_style();
StyleRecord grouping_pill_glyph_style();
// The header's controls: items centred, gap 8, never shrunk.
StyleRecord holdings_controls_style();
// The by-account sections' scrolling column.
StyleRecord holdings_scroll_style();
// The headings' line: padded as a row is, and `gutter` more on the right where a scroll bar
// narrows the rows, so each heading ends where its column does.
StyleRecord mover_heading_row_style(double gutter);
StyleRecord mover_heading_style(double width);

}  // namespace vek::app::overview_grid
