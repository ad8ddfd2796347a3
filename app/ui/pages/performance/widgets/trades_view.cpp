/*
 * Builds a row of trade tiles, a two-way toggle and, below them, either a virtualised list or a
 * column chart. trades_widget creates one signal, 0 for the table and 1 for the chart, and two
 * memos in its column's scope; the toggle labels write the signal and the body reads it. Each
 * dynamic child reads its data in the tracked part and builds its views under untrack, so a
 * rebuild follows the data and not whatever signals the building code happens to read.
 */
#include "app/ui/pages/performance/widgets/trades_view.h"

#include <QPointer>
#include <memory>
#include <string>
#include <vector>

#include "app/logic/kit/components/table/body.h"

#include "app/ui/kit/components/small_views.h"
#include "app/ui/kit/components/table/virtual_rows.h"
#include "app/ui/kit/toolkit/bindings.h"
#include "app/ui/kit/toolkit/scroll_area.h"
#include "app/ui/pages/performance/widgets/bodies_view.h"

namespace vek::app::performance::widgets {

namespace {
using ui::toolkit::Axis;
using ui::toolkit::View;

// A chip counts as selected while the signal holds its option number. The style checks that the
// signal is alive before reading it, so a restyle after the owning scope has ended gives the
// unselected look instead of reading a dead signal.
ui::toolkit::TextLabel* toggle_option(std::string_view text, reactive::Signal<size_t> view, size_t option) {
  auto* l = ui::toolkit::label(
      text, [view, option] { return timeframe_chip_style(view.is_alive() && view.get() == option); });
  l->setObjectName(option == 1 ? QStringLiteral("trades-chart-toggle")
                               : QStringLiteral("trades-table-toggle"));
  // A click only writes the signal; both chips' styles and the body below react to it.
  l->set_on_click([view, option] {
    view.set(option);
    return ui::toolkit::EventFlow::Stop;
  });
  return l;
}
}  // namespace

using ui::toolkit::Axis;
using ui::toolkit::View;

QWidget* trade_row(const TradeRow& row, reactive::Signal<bool> amounts_hidden, core::Currency currency) {
  View* r = ui::toolkit::box(Axis::Row, list_row_style);
  r->setObjectName(QStringLiteral("trade-row"));
  // The style closures outlive this call, so they copy the fields they need and hold no reference
  // to the row.
  r->add(
      ui::toolkit::label(trade_side_text(row.is_buy), [buy = row.is_buy] { return trade_side_style(buy); }));
  r->add(ui::toolkit::label(row.symbol, trade_symbol_style));
  r->add(ui::toolkit::label(trade_date_text(row.trade_date), trade_date_style));
  auto* amount = ui::toolkit::label("", trade_amount_style);
  amount->setObjectName(QStringLiteral("trade-amount"));
  amount->set_alignment(Qt::AlignRight | Qt::AlignVCenter);
  // Bound rather than set once, so flipping the hidden flag rewrites this one label and the row
  // stays in place.
  ui::toolkit::bind_text(amount, [amounts_hidden, value = row.amount, currency] {
    return trade_amount_text(value, amounts_hidden.is_alive() && amounts_hidden.get(), currency);
  });
  r->add(amount);
  auto* since = ui::toolkit::label(since_text(row.since), [s = row.since] { return trade_since_style(s); });
  since->setObjectName(QStringLiteral("trade-since"));
  since->set_alignment(Qt::AlignRight | Qt::AlignVCenter);
  r->add(since);
  return r;
}

QWidget* trades_list(const TradesListData& data, reactive::Signal<bool> amounts_hidden) {
  namespace t = app::components::table;
  if (data.rows.empty()) return empty_message(kNoTrades);
  View* frame = ui::toolkit::box(Axis::Column, scroll_area_style);
  frame->setObjectName(QStringLiteral("trades-list"));
  // Only the rows in view are built: a hundred rows of widgets took several frames.
  frame->scope().run([&] {
    // The caller's data is a local that is gone once the list is built, while the body effect runs
    // again later as the viewport moves. The shared copy, captured by that effect, keeps the
    // trades alive for it.
    auto rows = std::make_shared<const std::vector<TradeRow>>(data.rows);
    std::vector<t::DisplayRow<size_t>> lines;
    lines.reserve(rows->size());
    for (size_t i = 0; i < rows->size(); ++i) lines.emplace_back(t::Data<size_t>{i});
    const auto list = reactive::create_signal(t::share_list(std::move(lines)));
    const t::ViewportSignals viewport = t::make_viewport(0);
    auto* body = ui::components::table::viewport_rows(kListRowHeight, viewport);
    body->setObjectName(QStringLiteral("trade-rows"));
    ui::toolkit::theme_scroll_bars(body);
    frame->add(body);
    // Turns null when Qt destroys the rows widget, so a later run of the effect returns early
    // instead of touching a deleted object.
    QPointer<ui::components::table::VirtualRows> guard(body);
    t::LineKeying<size_t> keying;
    // The vector never changes during the list's life, so the index is a stable key, and it stays
    // unique when two trades are identical.
    keying.row_key = [](const size_t& i) { return std::to_string(i); };
    t::body_effect<size_t>(list, viewport, kListRowHeight, keying,
                           [guard, rows, amounts_hidden, currency = data.currency](
                               const t::SharedList<t::DisplayRow<size_t>>& shown, const t::BodyUpdate& u) {
                             if (!guard) return;
                             guard->apply(u, [&](size_t at) {
                               // The position is one in the shown lines; the line found there
                               // gives the index into the trades.
                               const size_t i = std::get<t::Data<size_t>>((*shown)[at]).row();
                               return trade_row((*rows)[i], amounts_hidden, currency);
                             });
                           });
  });
  return frame;
}

QWidget* trades_chart_body(const FlowsData& data) {
  // Emptiness is tested first, so with no trades and hidden amounts the message is the one for no
  // trades.
  if (data.months.empty()) return empty_message(kNoTrades);
  if (data.amounts_hidden) return empty_message(kChartHidden);
  return column_chart_box(trades_chart(data), chart_area_style);
}

QWidget* trades_widget(const WidgetInputs& in) {
  View* column = ui::toolkit::box(Axis::Column, fill_column_style);
  column->setObjectName(QStringLiteral("trades-widget"));
  const reactive::Scope scope = column->scope();
  // The stored choice only seeds the toggle: true starts at 1, false at 0. The untracked read
  // keeps a later write to the stored flag from running the surrounding code again.
  const auto view =
      scope.run([&] { return reactive::create_signal(size_t{in.trades_chart.get_untracked() ? 1u : 0u}); });
  const auto months = scope.run([&] { return trade_months_memo(in); });
  const auto rows = scope.run([&] { return trades_memo(in); });
  // Comes after the signal it is handed, and runs in the column's scope so that it ends with the
  // widget.
  scope.run([&] { persist_trades_view(in, view); });

  View* header = ui::toolkit::box(Axis::Row, full_row_style);
  View* summary = ui::toolkit::box(Axis::Row, shrink_style);
  summary->setObjectName(QStringLiteral("trades-summary"));
  ui::toolkit::dyn_child(summary, [months, in] {
    const FlowsData data = flows_data(months, in);
    return reactive::untrack([&] { return static_cast<QWidget*>(tile_row(trades_tiles(data))); });
  });
  header->add(summary);
  header->add(ui::toolkit::grow_spacer());
  header->add(ui::components::tight_row({toggle_option("Table", view, 0), toggle_option("Chart", view, 1)}));
  column->add(header);

  View* body = ui::toolkit::box(Axis::Column, fill_box_style);
  body->setObjectName(QStringLiteral("trades-body"));
  // The toggle is the only tracked read at this level, so switching replaces the inner box, while
  // new data replaces only the child of the nested slot. Just the chosen branch gets a slot, so
  // the other view is not built in the background.
  ui::toolkit::dyn_child(body, [view, months, rows, in] {
    const bool chart = view.get() == 1;
    return reactive::untrack([&]() -> QWidget* {
      View* inner = ui::toolkit::box(Axis::Column, fill_box_style);
      if (chart) {
        ui::toolkit::dyn_child(inner, [months, in] {
          const FlowsData data = flows_data(months, in);
          return reactive::untrack([&] { return trades_chart_body(data); });
        });
      } else {
        ui::toolkit::dyn_child(inner, [rows, in] {
          const TradesListData data = trades_list_data(rows, in);
          return reactive::untrack([&] { return trades_list(data, in.amounts_hidden); });
        });
      }
      return inner;
    });
  });
  column->add(body);
  return column;
}

}  // namespace vek::app::performance::widgets
