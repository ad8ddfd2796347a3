#pragma once
// The paged list's view: the frame every listing widget shares (the page box and the pager
// row under it) around the rows the widget builds for one page. The page is built again
// only when the page, its size or its rows' whole-pixel height changes.

#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

#include "app/logic/pages/overview_grid/paged_list.h"
#include "app/ui/kit/toolkit/text_label.h"

namespace vek::app::ui::overview_grid {

namespace logic = app::overview_grid;

// Builds the rows of one page: the items, the context, the item count, then the page, the
// page size and the row height.
template <class Item, class Ctx>
using PageBuilder = std::function<QWidget*(const std::vector<Item>&, const Ctx&, size_t, uint32_t page,
                                           uint32_t page_size, uint32_t row_height)>;

// The frame over `count` items in the current scope; `page` builds the rows of a page key.
// `state`, when given, receives the list's state (for tests).
QWidget* paged_list_frame(size_t count, double height, std::function<QWidget*(const logic::PageKey&)> page,
                          logic::PagedList* state = nullptr);

// A pager button: the 3-byte label restyled with `enabled`; a click always runs the action
// (which is bounded) and stops there.
toolkit::TextLabel* pager_button(std::string_view text, std::function<bool()> enabled,
                                 std::function<void()> action);

// The rows, each in a box of the row height, stacked at full width.
QWidget* stacked_rows(const std::vector<QWidget*>& rows, uint32_t row_height);

template <class Item, class Ctx>
QWidget* paged_list(std::vector<Item> items, Ctx ctx, double height, PageBuilder<Item, Ctx> build,
                    logic::PagedList* state = nullptr) {
  auto shared_items = std::make_shared<const std::vector<Item>>(std::move(items));
  auto shared_ctx = std::make_shared<const Ctx>(std::move(ctx));
  const size_t n = shared_items->size();
  return paged_list_frame(
      n, height,
      [shared_items, shared_ctx, n, build = std::move(build)](const logic::PageKey& key) {
        return build(*shared_items, *shared_ctx, n, key.page, key.rows_per_page, key.row_height);
      },
      state);
}

// A page of `row` over the slice the page shows.
template <class Item, class Ctx>
QWidget* page_of_rows(const std::vector<Item>& items, const Ctx& ctx, uint32_t page, uint32_t page_size,
                      uint32_t row_height, const std::function<QWidget*(const Ctx&, const Item&)>& row) {
  const logic::PageSlice slice = logic::page_slice(items.size(), page, page_size);
  std::vector<QWidget*> rows;
  rows.reserve(slice.end - slice.start);
  for (size_t i = slice.start; i < slice.end; ++i) rows.push_back(row(ctx, items[i]));
  return stacked_rows(rows, row_height);
}

}  // namespace vek::app::ui::overview_grid
