#pragma once
// The Trades widget: the Bought, Sold and Net tiles, the Table and Chart toggle, and the
// largest trades or the months' column chart below. Its memos and effects live in the scope
// it is built in and end with it.

#include <QWidget>

#include "app/logic/pages/performance/widgets/strip.h"
#include "reactive/reactive.h"

namespace vek::app::performance::widgets {

// One trade; its amount follows the hidden flag in place.
QWidget* trade_row(const TradeRow& row, reactive::Signal<bool> amounts_hidden, core::Currency currency);
// The rows in a scroll area, or the empty message.
QWidget* trades_list(const TradesListData& data, reactive::Signal<bool> amounts_hidden);
// The bought and sold months, or the empty or hidden message.
QWidget* trades_chart_body(const FlowsData& data);

QWidget* trades_widget(const WidgetInputs& in);

}  // namespace vek::app::performance::widgets
