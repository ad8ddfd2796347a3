#pragma once
// The activity card's rows: each transaction's kind badge, ticker, description, amount tone
// and date, and the click that opens the Transactions page.

#include <string>
#include <string_view>
#include <vector>

#include "app/logic/kit/components/table/columns.h"
#include "app/logic/pages/overview_grid/styles.h"
#include "app/logic/window/state/navigation_state.h"
#include "app/logic/window/state/portfolio_snapshot.h"

namespace vek::app::overview_grid {

struct ActivityBadge {
  std::string_view text;  // "BUY", "SELL", "DIV", "INT", "FEE", "SPLIT", "CASH"
  Token tone;
  friend bool operator==(const ActivityBadge&, const ActivityBadge&) = default;
};
// Splits, transfers and other kinds are cash moves, but for a transfer of shares ("XFER").
ActivityBadge activity_badge(const state::TransactionRow& row);
// The ticker, "—" without one.
std::string activity_ticker(const state::TransactionRow& row);
// The description from fullest to barest. Buys and sells: the quantity (masked while
// amounts are hidden, as the row is built), " sh @ " and the price; any other kind its
// subtype, else its kind label, lower-cased. A trade's figures are never cut: the words go
// first ("10 @ $12.50"), then the quantity ("$12.50"), then the whole text (""). Any other
// kind's one word, which may end in an ellipsis.
std::vector<std::string> activity_description_choices(const state::TransactionRow& row, bool amounts_hidden);
// The first choice that fits `width` in the description's style, else the last.
std::string fitted_description(const std::vector<std::string>& choices, double width,
                               const components::table::MeasureWidth& measure);
// TextPositive for money in, else TextPrimary.
Token activity_amount_tone(const state::TransactionRow& row);

// The Transactions page, nothing else chosen.
void open_transactions_from_widget(const state::NavigationState& nav);

StyleRecord activity_badge_style(Token tone);
StyleRecord activity_ticker_style();
StyleRecord activity_description_style();
StyleRecord activity_amount_style(Token tone);
StyleRecord activity_date_style();

}  // namespace vek::app::overview_grid
