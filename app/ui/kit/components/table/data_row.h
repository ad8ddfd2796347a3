#pragma once
// A data row of the table: the row's cells in a column strip, the sticky columns' cells
// again in an overlay that cancels the sideways scroll, and the pointer: a click (with
// Control it opens the row's chart), a secondary press for the context menu, and the hover
// flag the overlay follows (the row itself shows hover through its style).

#include <QPoint>
#include <QPointer>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/logic/kit/components/table/activation.h"
#include "app/logic/kit/components/table/styles.h"
#include "app/logic/kit/components/table/table.h"
#include "app/ui/kit/components/table/column_strip.h"
#include "app/ui/kit/toolkit/bindings.h"

namespace vek::app::ui::components::table {

namespace logic = app::components::table;

class DataRow : public ColumnStrip {
  Q_OBJECT

 public:
  struct Handlers {
    std::function<void(const logic::ClickInput&)> click;  // none: clicks go to the body
    std::function<void(QPoint window_pos)> secondary_press;
    std::optional<reactive::Signal<bool>> hovered;  // only with sticky columns
  };
  DataRow(std::vector<logic::ColumnSize> columns, Handlers handlers, QWidget* parent = nullptr);

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  Handlers handlers_;
  bool pressed_ = false;
};

// A page's cell: the view of one row in one column, styled with the table's cell styles.
template <class Row>
using CellBuilder = std::function<QWidget*(const Row&)>;
// A cell that follows its row in place: a row whose key stays gets its new content through
// the signal, so the cell keeps its view (and its animations) across changes.
template <class Row>
using LiveCellBuilder = std::function<QWidget*(reactive::Signal<Row>)>;
template <class Row>
using LiveRows = std::shared_ptr<std::map<std::string, reactive::Signal<Row>>>;

// What every data row of one table shares.
template <class Row>
struct RowContext {
  std::function<std::string(const Row&)> row_key;
  logic::TableState<Row> state;
  logic::Columns<Row> columns;
  // The columns' sizes with their content measured, when a column measures it.
  std::optional<reactive::Memo<std::vector<logic::ColumnSize>>> measured;
  std::vector<CellBuilder<Row>> cells;           // in column order
  std::vector<LiveCellBuilder<Row>> live_cells;  // in place of `cells` when not empty
  LiveRows<Row> live_rows;                       // the built rows' signals by row key
  logic::StickyColumns sticky;
  std::optional<size_t> value_column;  // where cash lines put their amounts
  double row_height = 36;
  logic::ViewportSignals viewport;
  std::function<void(const Row&, bool as_chart)> on_activate;
  std::function<void(const Row&, QPoint window_pos)> on_context_menu;
  logic::LastClickSlot last_click;
  bool double_click_activates = false;
};

template <class Row>
std::vector<logic::ColumnSize> column_sizes_now(const RowContext<Row>& ctx) {
  return ctx.measured ? ctx.measured->get_untracked() : logic::column_sizes(*ctx.columns);
}

template <class Row>
QWidget* data_row_view(const RowContext<Row>& ctx, const Row& row) {
  const std::string key = ctx.row_key(row);
  // A live row reads its newest content at the time of a click or a menu.
  std::optional<reactive::Signal<Row>> current;
  if (!ctx.live_cells.empty() && ctx.live_rows) {
    current = reactive::create_signal(row);
    (*ctx.live_rows)[key] = *current;
    reactive::on_cleanup([rows = ctx.live_rows, key, mine = *current] {
      if (auto it = rows->find(key); it != rows->end() && it->second == mine) rows->erase(it);
    });
  }
  auto row_now = [current, row]() -> Row {
    return current && current->is_alive() ? current->get_untracked() : row;
  };
  auto cell = [&](size_t column) -> QWidget* {
    if (current) {
      return column < ctx.live_cells.size() && ctx.live_cells[column] ? ctx.live_cells[column](*current)
                                                                      : nullptr;
    }
    return column < ctx.cells.size() && ctx.cells[column] ? ctx.cells[column](row) : nullptr;
  };
  DataRow::Handlers handlers;
  if (ctx.on_activate) {
    handlers.click = [ctx, row_now, key](const logic::ClickInput& input) {
      logic::row_click(row_now(), key, ctx.row_key, ctx.on_activate, ctx.double_click_activates,
                       ctx.state.selected, ctx.state.display_rows, ctx.last_click, input,
                       std::chrono::steady_clock::now());
    };
  }
  if (ctx.on_context_menu) {
    handlers.secondary_press = [open = ctx.on_context_menu, row_now](QPoint at) { open(row_now(), at); };
  }
  const bool sticky = !ctx.sticky.indices.empty();
  if (sticky) handlers.hovered = reactive::create_signal(false);
  const auto& columns = *ctx.columns;
  const std::vector<logic::ColumnSize> sizes_now = column_sizes_now(ctx);
  auto* view = new DataRow(sizes_now, handlers);
  view->setObjectName(QStringLiteral("table-row"));
  for (size_t i = 0; i < columns.size(); ++i) view->add_cell(cell(i));
  if (ctx.measured) {
    QPointer<DataRow> guard(view);
    view->scope().run([&] {
      reactive::create_effect([guard, measured = *ctx.measured] {
        auto sizes = measured.get();
        if (guard) guard->set_columns(std::move(sizes));
      });
    });
  }

  auto selected = [key, row_key = ctx.row_key, sel = ctx.state.selected, rows = ctx.state.display_rows] {
    return logic::is_selected_row<Row>(key, row_key, sel, rows);
  };
  const double h = ctx.row_height;
  toolkit::bind(view, [selected, sticky, h, width = ctx.viewport.row_width] {
    return sticky ? logic::anchored_row_style(selected(), width.get(), h)
                  : logic::row_style(selected(), width.get(), h);
  });
  if (sticky) {
    std::vector<logic::ColumnSize> sizes;
    for (const size_t i : ctx.sticky.indices) sizes.push_back(sizes_now[i]);
    auto* overlay = new ColumnStrip(std::move(sizes));
    overlay->setObjectName(QStringLiteral("table-sticky-cells"));
    for (const size_t i : ctx.sticky.indices) overlay->add_cell(cell(i));
    toolkit::bind(overlay, [selected, hovered = *handlers.hovered, scroll_x = ctx.viewport.scroll_x,
                            width = ctx.sticky.width, h] {
      const auto s = logic::sticky_cells_style(selected(), hovered.get(), scroll_x.get(), width, h);
      app::theme::StyleRecord covered = over_row_inset(s, s.inset.left.value_or(0));
      // One pixel short, so the row's rule below shows under the sticky cells too.
      if (covered.height) covered.height->value -= 1;
      return covered;
    });
    view->add(overlay);
  }
  return view;
}

}  // namespace vek::app::ui::components::table
