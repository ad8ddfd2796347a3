#pragma once
// The pager under the transactions table without a display: the offered page sizes, the
// two label texts, the offset a navigation button asks for, when the navigation shows, and
// the looks. The table is paged by row offset; page numbers are only shown.

#include <array>
#include <cstdint>
#include <string>

#include "app/logic/kit/theme/style_record.h"
#include "reactive/reactive.h"

namespace vek::app::transactions {

inline constexpr std::array<uint64_t, 4> kPageSizeChoices = {100, 250, 500, 1000};

enum class PageStep : uint8_t { First, Previous, Next, Last };

// Digits grouped in threes with commas: 1234567 gives "1,234,567". The page's other counts
// (the summary strip, the settings panels) are written the same way.
std::string format_count(uint64_t count);

// What the loaded result holds: "Loading…" while a load runs, "No transactions" for none,
// else "{first}–{last} of {total}".
std::string range_text(bool loading, uint64_t total, uint64_t result_offset, uint64_t row_count);
// "Page {page} of {pages}" of the requested offset; a page size of 0 counts as 1.
std::string page_text(uint64_t page_size, uint64_t total, uint64_t page_offset);
// The offset the step asks for, never past the last page's start.
uint64_t step_target(PageStep step, uint64_t page_offset, uint64_t page_size, uint64_t total);
// Writes the step's offset only when it moves, so a step that changes nothing loads nothing.
void step_offset(reactive::Signal<uint64_t> page_offset, uint64_t page_size, uint64_t total, PageStep step);
// The navigation is laid out only while there is more than one page.
bool shows_navigation(uint64_t total, uint64_t page_size);

theme::StyleRecord pagination_bar_style();
theme::StyleRecord range_text_style();
theme::StyleRecord page_text_style();
theme::StyleRecord navigation_group_style(bool shown);
theme::StyleRecord pager_spacer_style();
theme::StyleRecord page_size_row_style();

}  // namespace vek::app::transactions
