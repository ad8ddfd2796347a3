/*
 * Turns a total, a page size and a row offset into the pager's labels and its next offset, by
 * integer arithmetic without state of its own. Only step_offset touches a signal: it reads the
 * current offset, has step_target compute a clamped one and writes that back if it differs. A page
 * size of 0 is raised to 1 before it divides or is compared. The remaining functions build a fresh
 * style record per call.
 */
#include "app/logic/pages/transactions/pagination.h"

#include <algorithm>
#include <limits>

#include "app/logic/kit/theme/colors.h"
#include "app/logic/kit/theme/text_styles.h"

namespace vek::app::transactions {

using core::theme::ThemeToken;

std::string format_count(uint64_t count) {
  const std::string digits = std::to_string(count);
  std::string out;
  out.reserve(digits.size() + digits.size() / 3);
  for (size_t i = 0; i < digits.size(); ++i) {
    // A comma goes in when the digits still to write, this one included, are a multiple of three:
    // in 1234567 at i = 1 (6 left) and i = 4 (3 left). Without i > 0, 123456 would start with a
    // comma.
    if (i > 0 && (digits.size() - i) % 3 == 0) out.push_back(',');
    out.push_back(digits[i]);
  }
  return out;
}

std::string range_text(bool loading, uint64_t total, uint64_t result_offset, uint64_t row_count) {
  if (loading) return "Loading\u2026";
  if (total == 0) return "No transactions";
  // The offset counts the rows before the page, hence the + 1 below: offset 250 with 250 rows of
  // 612 reads 251–500.
  const uint64_t last = std::min(total, result_offset + row_count);
  return format_count(result_offset + 1) + "\u2013" + format_count(last) + " of " + format_count(total);
}

std::string page_text(uint64_t page_size, uint64_t total, uint64_t page_offset) {
  const uint64_t size = std::max<uint64_t>(page_size, 1);
  const uint64_t page = page_offset / size + 1;
  // Rounds up without adding to total, which could overflow: 501 rows at 250 give 2 + 1 = 3 pages.
  // An empty listing still counts as one page.
  const uint64_t pages = std::max<uint64_t>(total / size + (total % size != 0 ? 1 : 0), 1);
  return "Page " + format_count(page) + " of " + format_count(pages);
}

uint64_t step_target(PageStep step, uint64_t page_offset, uint64_t page_size, uint64_t total) {
  const uint64_t size = std::max<uint64_t>(page_size, 1);
  uint64_t candidate = 0;
  switch (step) {
    case PageStep::First: candidate = 0; break;
    case PageStep::Previous: candidate = page_offset < size ? 0 : page_offset - size; break;
    case PageStep::Next:
      // Saturates instead of wrapping to a small offset, so the clamp below lands on the last
      // page.
      candidate = page_offset > std::numeric_limits<uint64_t>::max() - size
                      ? std::numeric_limits<uint64_t>::max()
                      : page_offset + size;
      break;
    case PageStep::Last: candidate = std::numeric_limits<uint64_t>::max(); break;
  }
  // The - 1 matters when the last page is full: 500 rows at 250 give 250 * (499 / 250) = 250,
  // where 500 would start an empty page. With no rows, each step gives 0.
  const uint64_t last_start = total > 0 ? size * ((total - 1) / size) : 0;
  return std::min(candidate, last_start);
}

void step_offset(reactive::Signal<uint64_t> page_offset, uint64_t page_size, uint64_t total, PageStep step) {
  if (!page_offset.is_alive()) return;
  const uint64_t current = page_offset.get_untracked();
  const uint64_t next = step_target(step, current, page_size, total);
  if (next != current) page_offset.set(next);
}

bool shows_navigation(uint64_t total, uint64_t page_size) { return total > std::max<uint64_t>(page_size, 1); }

theme::StyleRecord pagination_bar_style() {
  theme::StyleRecord s;
  s.width = theme::Length::percent(100);
  s.align_items = theme::AlignItems::Center;
  s.column_gap = 2;
  s.set_padding(24, 6);
  s.border_top = theme::BorderSide{1, theme::color(ThemeToken::BorderSubtle)};
  s.flex_shrink = 0;
  return s;
}

theme::StyleRecord range_text_style() {
  theme::StyleRecord s = theme::caption_secondary_style();
  s.flex_shrink = 0;
  return s;
}

theme::StyleRecord page_text_style() {
  theme::StyleRecord s = theme::caption_secondary_style();
  s.padding.left = 6;
  s.padding.right = 6;
  return s;
}

theme::StyleRecord navigation_group_style(bool shown) {
  theme::StyleRecord s;
  s.align_items = theme::AlignItems::Center;
  s.flex_shrink = 0;
  if (!shown) s.display = theme::Display::None;
  return s;
}

theme::StyleRecord pager_spacer_style() {
  theme::StyleRecord s;
  s.flex_grow = 1;
  s.min_width = theme::Length::px(8);
  return s;
}

theme::StyleRecord page_size_row_style() {
  theme::StyleRecord s;
  s.align_items = theme::AlignItems::Center;
  s.column_gap = 2;
  return s;
}

}  // namespace vek::app::transactions
