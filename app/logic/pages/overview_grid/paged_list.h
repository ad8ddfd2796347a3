#pragma once
// The list area five overview widgets share: as many rows as the card's height allows, the
// rest split into pages behind a pager row. The list knows nothing of the widget: it is
// given the count of items and the height, and answers which slice shows and how tall its
// rows are. The requested page is only ever moved by the pager; what shows is that page
// clamped into the pages there are, so a card that grows and shrinks again returns to the
// page it was on.

#include <cstddef>
#include <cstdint>
#include <string>

#include "app/logic/kit/theme/style_record.h"
#include "app/logic/window/state/signals.h"

namespace vek::app::overview_grid {

inline constexpr double kListMinRowHeight = 29;
inline constexpr double kListMaxRowHeight = 43.5;
inline constexpr double kPagerRowHeight = 25;
inline constexpr double kListResizeTolerance = 0.5;

// Rows that fit in `height` (at least one): all of them when the items fit, else what fits
// above the pager row.
uint32_t paged_list_rows_per_page(double height, size_t count);
// At least one.
uint32_t paged_list_page_count(uint32_t rows_per_page, size_t count);
uint32_t paged_list_current_page(uint32_t page, uint32_t page_count);
// The whole-pixel height of the page's rows: the room shared by the page's rows between 29
// and 43.5; 29 for a page without rows.
double paged_list_row_height(uint32_t rows_per_page, uint32_t current_page, uint32_t page_count,
                             double height, size_t count);
// "9–10 of 10".
std::string paged_list_range_text(uint32_t current_page, uint32_t rows_per_page, size_t count);

// Which items the page shows: [start, end).
struct PageSlice {
  size_t start = 0;
  size_t end = 0;
  friend bool operator==(const PageSlice&, const PageSlice&) = default;
};
PageSlice page_slice(size_t count, uint32_t page, uint32_t rows_per_page);

// What the page view is built from; it is built again only when this changes.
struct PageKey {
  uint32_t page = 0;
  uint32_t rows_per_page = 1;
  uint32_t row_height = 29;
  friend bool operator==(const PageKey&, const PageKey&) = default;
};

// One list's state, made in the current scope (the widget body's): the height it follows,
// the requested page, and memos that tell their readers only of a changed value.
struct PagedList {
  size_t count = 0;
  state::Signal<double> available_height;
  state::Signal<uint32_t> page;
  reactive::Memo<uint32_t> rows_per_page;
  reactive::Memo<uint32_t> page_count;
  reactive::Memo<uint32_t> current_page;
  reactive::Memo<double> row_height;
  reactive::Memo<PageKey> page_key;
};
// Starts at page 0 with the height, raised to one row's.
PagedList make_paged_list(size_t count, double height);

// The laid-out height (bottom less top) stored when it is positive and moved by more than
// half a pixel; a collapsed or hidden list keeps its last height. True when stored.
bool follow_list_height(state::Signal<double> available_height, double top, double bottom);

// The pager's actions, bounded: "‹" lowers the requested page (never below 0), "›" raises
// it (never past the last page).
void previous_page(const PagedList& list);
void next_page(const PagedList& list);
bool previous_enabled(const PagedList& list);
bool next_enabled(const PagedList& list);

inline constexpr std::string_view kPreviousPageLabel = "‹";
inline constexpr std::string_view kNextPageLabel = "›";

// --- styles ---------------------------------------------------------------------------

using theme::StyleRecord;

// The outer box: full width, grows, no minimum height.
StyleRecord paged_list_outer_style();
StyleRecord paged_list_stack_style();
StyleRecord paged_list_page_box_style();
// The page's rows stacked at full width.
StyleRecord paged_list_page_style();
// A row's fixed height.
StyleRecord paged_list_row_box_style(uint32_t row_height);
// 25 high under a subtle rule; not displayed while there is one page.
StyleRecord pager_row_style(bool shown);
StyleRecord pager_range_style();
StyleRecord pager_spacer_style();
StyleRecord pager_button_style(bool enabled);

}  // namespace vek::app::overview_grid
