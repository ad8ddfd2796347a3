#pragma once
// The performance page's widget strip without its views: what the strip and its host read,
// the selection and timeframe clicks with the writes that go with them, the memos each
// widget's body follows (publishing only a result that differs), the movers' request for
// missing price history, and the strip's styles.
//
// Stored values ("performance.widget_selected", "performance.widget_timeframes",
// "performance.trades_view") are read back at start-up; the writers here write what that
// reader accepts, and every persisting effect skips its first run, so building the strip
// writes nothing.

#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "app/logic/kit/theme/style_record.h"
#include "app/logic/pages/performance/history_request.h"
#include "app/logic/pages/performance/page_state.h"
#include "app/logic/pages/performance/widgets/bodies.h"
#include "app/logic/pages/performance/widgets/computations.h"
#include "app/logic/window/state/app_state.h"
#include "reactive/reactive.h"

namespace vek::app::performance::widgets {

using SettingWriter = std::function<void(const std::string& key, const std::string& value)>;

// Everything the strip and the widgets read; the page and the window own the signals.
struct WidgetInputs {
  reactive::Signal<uint32_t> selected;            // 0..3, a WidgetKind
  reactive::Signal<WidgetTimeframes> timeframes;  // chip labels in kind order
  reactive::Signal<state::TransactionRows> transactions;
  reactive::Signal<state::HoldingRows> holdings;
  reactive::Signal<std::vector<std::string>> selected_accounts;  // empty: every account
  reactive::Signal<state::SeriesCache> cache;
  reactive::Signal<bool> amounts_hidden;
  reactive::Signal<bool> trades_chart;  // the Trades widget shows its chart
  reactive::Signal<core::Currency> base_currency;
  reactive::Signal<double> card_height;       // the page's
  SettingWriter writer;                       // empty: nothing is stored
  std::function<HistoryRequester()> history;  // empty: history is never asked for
  std::function<core::Instant()> now;         // the windows' "now"
  // Money from and to elsewhere besides deposits, as the snapshot says; none when not given.
  std::function<std::shared_ptr<const core::ledger_cash::OutsideMoney>()> outside_money;
  // The portfolio's stored values, which set the days a range's flows are counted over;
  // empty when not given.
  std::function<state::DatedSeries()> values;
  // The security ids whose price history is being fetched; none when not given.
  std::function<std::set<std::string>()> history_loading;
};

// The window's and the page's signals, the window's setting writer and history queue, the
// system clock.
WidgetInputs widget_inputs(const PerformancePageState& page, const state::AppState& s,
                           reactive::Signal<double> card_height);

// "{"dividends":"1Y","flows":"YTD","movers":"1M","trades":"3M"}": every widget's label, keys
// in that order, unknown labels as their kind's default.
std::string timeframes_json(const WidgetTimeframes& timeframes);

// A tab click.
void select_widget(const WidgetInputs& in, uint32_t index);
// A chip click: the selected widget's entry becomes `timeframe`, then every entry is stored.
void set_widget_timeframe(const WidgetInputs& in, WidgetTimeframe timeframe);
// Stores the selected widget's id on every change after the first run.
void persist_selected_widget(const WidgetInputs& in);
// The Trades widget's view (0 table, 1 chart): on every change after the first run, when
// the page's flag disagrees, sets it and stores "chart" or "table".
void persist_trades_view(const WidgetInputs& in, reactive::Signal<size_t> view);

// The selected widget's entry and its description.
WidgetTimeframe selected_timeframe(const WidgetInputs& in);
std::string_view selected_description(const WidgetInputs& in);

// The widgets' memos, owned by the current scope, each computed at once.
reactive::Memo<std::vector<MonthFlow>> flows_memo(const WidgetInputs& in);
reactive::Memo<MoversData> movers_memo(const WidgetInputs& in);
reactive::Memo<DividendsResult> dividends_memo(const WidgetInputs& in);
reactive::Memo<std::vector<MonthFlow>> trade_months_memo(const WidgetInputs& in);
reactive::Memo<std::vector<TradeRow>> trades_memo(const WidgetInputs& in);

// What a body is built from: a memo's value with the hidden flag and the base currency.
FlowsData flows_data(const reactive::Memo<std::vector<MonthFlow>>& months, const WidgetInputs& in);
DividendsData dividends_data(const reactive::Memo<DividendsResult>& result, const WidgetInputs& in);
TradesListData trades_list_data(const reactive::Memo<std::vector<TradeRow>>& rows, const WidgetInputs& in);

// The held securities with a name and no cached history, once each, first row first
// (value-only holdings and rows outside the selection left out).
HistoryItems missing_history(std::span<const state::HoldingRow> holdings,
                             std::span<const std::string> selected, const state::SeriesCache& cache);
// The effect, owned by the current scope: whenever the holdings, the selection or the
// cache change, asks for the missing securities from 473,040,000 s back (the newest of
// quick successive requests wins).
void request_missing_history(const WidgetInputs& in);
inline constexpr int64_t kMissingHistoryLookbackSeconds = 473'040'000;

// The strip's card: the card look, full width, the page's height, 8 above.
theme::StyleRecord strip_card_style(double height);
// Full width, centred, gaps 8, padding 12 left and right, 10 above, 6 below, never shrunk.
theme::StyleRecord strip_header_style();
// A tab: the chip look, active while selected.
theme::StyleRecord tab_style(bool selected);
// 1 × 14, margins 4 left and right, BorderSubtle, never shrunk.
theme::StyleRecord divider_style();
// Mono 10.5 fixed, padding 7/2, radius 4, pointer; selected: BgSelected with TextPrimary,
// else TextSecondary turning TextPrimary on hover.
theme::StyleRecord timeframe_chip_style(bool selected);
// Full width, grows, minimum height 0, padding 12 left and right and 10 below.
theme::StyleRecord host_body_style();
// Centred, full width, gaps 8, never shrunk: the Trades header row.
theme::StyleRecord full_row_style();
// Full width, grows, minimum height 0, gaps 8: the Trades column.
theme::StyleRecord fill_column_style();
// Shrinks, minimum width 0: the Trades summary.
theme::StyleRecord shrink_style();

}  // namespace vek::app::performance::widgets
