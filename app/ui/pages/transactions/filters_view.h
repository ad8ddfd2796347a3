#pragma once
// The transactions page's filter bar items, in the bar's order: Account, Kind, Range, the
// custom dates, the search, Amount, Qty and Sweeps. Each writes the page's own filter
// signals; the custom date fields show only while the range is "custom".

#include <QWidget>
#include <vector>

#include "app/logic/pages/transactions/page_state.h"
#include "app/ui/kit/components/filter_bar.h"
#include "app/ui/kit/components/text_input.h"
#include "reactive/reactive.h"

namespace vek::app::ui::transactions {

std::vector<ui::components::FilterItem> filter_definitions(
    const app::transactions::TransactionsPageState& page);
// The Account chip's list: one check row per account of the window, by short name, kept in
// step with the accounts while it is open.
QWidget* account_filter_popover(const app::transactions::TransactionsPageState& page);
// The custom range row while the range key is "custom", else nothing.
QWidget* custom_range_slot(const app::transactions::TransactionsPageState& page);
// From – To: the two date fields around a dash, then why a typed date is refused while one
// is.
QWidget* custom_range_row(reactive::Signal<std::string> from, reactive::Signal<std::string> to);
ui::components::TextInput* date_text_field(reactive::Signal<std::string> text, std::string_view placeholder);

}  // namespace vek::app::ui::transactions
