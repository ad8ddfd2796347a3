/*
 * Splits a list of known length into pages of evenly tall rows, with plain functions for the
 * arithmetic and a chain of reactive memos that keeps the answers current. The height sets the
 * rows per page, these set the page count, and the count clamps the requested page; together they
 * give the row height and finally the page key. Two signals drive the chain: the height, written
 * by follow_list_height, and the requested page, written by the pager actions. The remaining
 * functions build the style records for the list and its pager.
 */
#include "app/logic/pages/overview_grid/paged_list.h"

#include <algorithm>
#include <cmath>

#include "app/logic/kit/components/handlers.h"
#include "app/logic/kit/theme/colors.h"
#include "app/logic/kit/theme/fonts.h"
#include "app/logic/kit/theme/store.h"
#include "app/logic/pages/overview_grid/styles.h"
#include "core/money_fmt.h"

namespace vek::app::overview_grid {

namespace {
// ⌊x⌋ as an unsigned count: anything not a positive number gives 0.
uint32_t whole(double x) {
  // The negated test also catches NaN, for which x <= 0 would be false.
  if (!(x > 0)) return 0;
  // The cap keeps infinity and huge values out of the cast, which is undefined for a double that
  // doesn't fit the target type.
  return x >= 4.0e9 ? 4'000'000'000U : static_cast<uint32_t>(std::floor(x));
}
}  // namespace

// The first fit ignores the pager; its 25 pixels come off only when the items overflow. At height
// 190 the fit is 190 / 29 = 6 rows, so 6 items stay on one page, while a seventh brings in the
// pager and leaves 165 / 29 = 5 rows. A short list gets the fit, not its own count.
uint32_t paged_list_rows_per_page(double height, size_t count) {
  const uint32_t fit = std::max<uint32_t>(whole(height / kListMinRowHeight), 1);
  if (count <= fit) return fit;
  return std::max<uint32_t>(whole((height - kPagerRowHeight) / kListMinRowHeight), 1);
}

uint32_t paged_list_page_count(uint32_t rows_per_page, size_t count) {
  const size_t r = std::max<uint32_t>(rows_per_page, 1);
  // Rounds the division up: 10 items at 4 a page give 13 / 4 = 3 pages.
  const size_t pages = (count + r - 1) / r;
  return pages == 0 ? 1 : static_cast<uint32_t>(std::min<size_t>(pages, UINT32_MAX));
}

uint32_t paged_list_current_page(uint32_t page, uint32_t page_count) {
  return std::min(page, std::max<uint32_t>(page_count, 1) - 1);
}

PageSlice page_slice(size_t count, uint32_t page, uint32_t rows_per_page) {
  const size_t r = std::max<uint32_t>(rows_per_page, 1);
  // r is a size_t, so the product isn't limited to 32 bits. Page 2 of 10 items at 4 a page is [8,
  // 10); a page past the end gives an empty slice at count.
  const size_t start = std::min(count, r * page);
  return {start, std::min(count, start + r)};
}

// Divides by the rows actually on the page, so a short last page gets taller ones. With height
// 190, 7 items and 5 a page, page 0 gives 165 / 5 = 33, while page 1 gives 165 / 2 = 82.5, clamped
// to 43.5 and floored to 43.
double paged_list_row_height(uint32_t rows_per_page, uint32_t current_page, uint32_t page_count,
                             double height, size_t count) {
  const PageSlice slice = page_slice(count, current_page, rows_per_page);
  if (slice.end == slice.start) return kListMinRowHeight;
  const double pager = page_count > 1 ? kPagerRowHeight : 0;
  const double share = (height - pager) / static_cast<double>(slice.end - slice.start);
  // The clamp below would let NaN through, so a non-finite share is caught first.
  if (!std::isfinite(share)) return kListMinRowHeight;
  return std::floor(std::clamp(share, kListMinRowHeight, kListMaxRowHeight));
}

std::string paged_list_range_text(uint32_t current_page, uint32_t rows_per_page, size_t count) {
  const size_t r = std::max<uint32_t>(rows_per_page, 1);
  // Counts from one, except that an empty list is held to 0 and reads "0–0 of 0".
  const size_t first = std::min(count, current_page * r + 1);
  const size_t last = std::min(count, current_page * r + r);
  const auto grouped = [](size_t n) { return core::money_fmt::group_digits(std::to_string(n)); };
  return grouped(first) + "–" + grouped(last) + " of " + grouped(count);
}

// The memos capture count by value, so a list of another length needs a new PagedList.
PagedList make_paged_list(size_t count, double height) {
  PagedList l;
  l.count = count;
  l.available_height = reactive::create_signal(std::isfinite(height) ? std::max(height, kListMinRowHeight)
                                                                     : kListMinRowHeight);
  l.page = reactive::create_signal<uint32_t>(0);
  l.rows_per_page = reactive::create_memo<uint32_t>(
      [h = l.available_height, count] { return paged_list_rows_per_page(h.get(), count); });
  l.page_count = reactive::create_memo<uint32_t>(
      [r = l.rows_per_page, count] { return paged_list_page_count(r.get(), count); });
  l.current_page = reactive::create_memo<uint32_t>(
      [page = l.page, pages = l.page_count] { return paged_list_current_page(page.get(), pages.get()); });
  // Copies l as it stands here, so the signals and memos it reads must already be assigned above.
  l.row_height = reactive::create_memo<double>([l, count] {
    return paged_list_row_height(l.rows_per_page.get(), l.current_page.get(), l.page_count.get(),
                                 l.available_height.get(), count);
  });
  l.page_key = reactive::create_memo<PageKey>([l] {
    // The row height is already a whole number from 29 to 43, so the cast drops nothing.
    return PageKey{l.current_page.get(), l.rows_per_page.get(), static_cast<uint32_t>(l.row_height.get())};
  });
  return l;
}

bool follow_list_height(state::Signal<double> available_height, double top, double bottom) {
  if (!(bottom - top > 0)) return false;
  return components::follow_length(available_height, top, bottom, kListResizeTolerance);
}

void previous_page(const PagedList& list) {
  // An untracked read doesn't subscribe the caller to the page it is about to change. The page is
  // unsigned, so the test below also keeps the subtraction from wrapping.
  const uint32_t page = list.page.get_untracked();
  if (page > 0) list.page.set(page - 1);
}

void next_page(const PagedList& list) {
  const uint32_t last = std::max<uint32_t>(list.page_count.get_untracked(), 1) - 1;
  const uint32_t next = std::min(list.page.get_untracked() + 1, last);
  // Nothing is written when the last page is already requested: with 3 pages and page 2, min(3, 2)
  // is 2 again.
  if (next != list.page.get_untracked()) list.page.set(next);
}

// These two use tracked reads of the clamped page, so a view that calls them follows its changes.
bool previous_enabled(const PagedList& list) { return list.current_page.get() != 0; }

bool next_enabled(const PagedList& list) { return list.current_page.get() + 1 < list.page_count.get(); }

StyleRecord paged_list_outer_style() {
  StyleRecord s;
  s.width = theme::Length::percent(100);
  s.flex_grow = 1;
  // Lets the box shrink below its content's height, which a flex item otherwise refuses to do.
  s.min_height = theme::Length::px(0);
  return s;
}

StyleRecord paged_list_stack_style() {
  StyleRecord s;
  s.width = theme::Length::percent(100);
  s.height = theme::Length::percent(100);
  return s;
}

StyleRecord paged_list_page_box_style() { return paged_list_outer_style(); }

StyleRecord paged_list_page_style() {
  StyleRecord s;
  s.width = theme::Length::percent(100);
  return s;
}

StyleRecord paged_list_row_box_style(uint32_t row_height) {
  StyleRecord s;
  s.width = theme::Length::percent(100);
  s.height = theme::Length::px(row_height);
  s.flex_shrink = 0;
  return s;
}

StyleRecord pager_row_style(bool shown) {
  StyleRecord s;
  s.width = theme::Length::percent(100);
  s.align_items = theme::AlignItems::Center;
  s.row_gap = 4;
  s.column_gap = 4;
  s.flex_shrink = 0;
  s.height = theme::Length::px(kPagerRowHeight);
  s.padding.top = 5;
  s.margin.top = 3;
  s.border_top = {1, theme::color(Token::BorderSubtle)};
  if (!shown) s.display = theme::Display::None;
  return s;
}

StyleRecord pager_range_style() {
  const core::theme::Theme t = theme::current();
  StyleRecord s;
  s.font_family = theme::resolve_font_family(t.fonts.mono, "monospace");
  s.font_size = 10;
  s.color = theme::color(t, Token::TextSecondary);
  return s;
}

StyleRecord pager_spacer_style() {
  StyleRecord s;
  s.flex_grow = 1;
  s.min_width = theme::Length::px(0);
  return s;
}

StyleRecord pager_button_style(bool enabled) {
  const core::theme::Theme t = theme::current();
  StyleRecord s;
  s.font_size = 13;
  s.width = theme::Length::px(18);
  s.height = theme::Length::px(16);
  s.align_items = theme::AlignItems::Center;
  s.justify_content = theme::JustifyContent::Center;
  s.radius = 4;
  // Only an enabled button gets a hover look and the pointer cursor.
  if (enabled) {
    s.color = theme::color(t, Token::TextSecondary);
    s.cursor = theme::Cursor::Pointer;
    StyleRecord& hover = s.hover.edit();
    hover.color = theme::color(t, Token::TextPrimary);
    hover.background = theme::color(t, Token::BgHover);
  } else {
    s.color = theme::disabled_color(theme::color(t, Token::TextSecondary), theme::kGlyphContrast);
    s.cursor = theme::Cursor::Default;
  }
  return s;
}

}  // namespace vek::app::overview_grid
