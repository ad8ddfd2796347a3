#pragma once
// The pager under the transactions table: which rows of the matches the loaded page holds,
// the page sizes, and First, Previous, the page number, Next and Last while there is more
// than one page. It writes only the requested offset and page size.

#include <QWidget>
#include <optional>
#include <string>

#include "app/logic/pages/transactions/pagination.h"
#include "app/logic/window/state/transactions_page.h"
#include "app/ui/kit/toolkit/view.h"
#include "reactive/reactive.h"

namespace vek::app::ui::transactions {

// The counts of the loaded result the pager reads, each written only when it changes.
struct PagerMirrors {
  reactive::Signal<uint64_t> total;
  reactive::Signal<uint64_t> offset;
  reactive::Signal<uint64_t> row_count;
};

ui::toolkit::View* pagination_bar(reactive::Signal<std::optional<state::TransactionsPageResult>> result,
                                  reactive::Signal<bool> loading, reactive::Signal<uint64_t> page_offset,
                                  reactive::Signal<uint64_t> page_size);
ui::toolkit::View* page_button(const PagerMirrors& mirrors, reactive::Signal<uint64_t> page_offset,
                               reactive::Signal<uint64_t> page_size, const std::string& glyph,
                               std::string_view tooltip, app::transactions::PageStep step);

}  // namespace vek::app::ui::transactions
