#pragma once
// A data row of the table: the row's cells in a column strip, the sticky columns' cells
// again in an overlay that cancels the sideways scroll, and the pointer: a click (with
// Control it opens the row's chart), a secondary press for the context menu, and the hover
// flag the overlay follows (the row itself shows hover through its style).

#include <QPoint>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/logic/components/table/activation.h"
#include "app/logic/components/table/styles.h"
#include "app/logic/components/table/table.h"
#include "app/ui/components/table/column_strip.h"
#include "app/ui/toolkit/bindings.h"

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

// What every data row of one table shares.
template <class Row>
struct RowContext {
  std::function<std::string(const Row&)> row_key;
  logic::TableState<Row> state;
  logic::Columns<Row> columns;
  std::vector<CellBuilder<Row>> cells;  // in column order
  logic::StickyColumns sticky;
  double row_height = 36;
  logic::ViewportSignals viewport;
  std::function<void(const Row&, bool as_chart)> on_activate;
  std::function<void(const Row&, QPoint window_pos)> on_context_menu;
  logic::LastClickSlot last_click;
  bool double_click_activates = false;
};

template <class Row>
QWidget* data_row_view(const RowContext<Row>& ctx, const Row& row) {
  const std::string key = ctx.row_key(row);
  auto cell = [&](size_t column) -> QWidget* {
    return column < ctx.cells.size() && ctx.cells[column] ? ctx.cells[column](row) : nullptr;
  };
  DataRow::Handlers handlers;
  if (ctx.on_activate) {
    handlers.click = [ctx, row, key](const logic::ClickInput& input) {
      logic::row_click(row, key, ctx.row_key, ctx.on_activate, ctx.double_click_activates, ctx.state.selected,
                       ctx.state.display_rows, ctx.last_click, input, std::chrono::steady_clock::now());
    };
  }
  if (ctx.on_context_menu) {
    handlers.secondary_press = [open = ctx.on_context_menu, row](QPoint at) { open(row, at); };
  }
  const bool sticky = !ctx.sticky.indices.empty();
  if (sticky) handlers.hovered = reactive::create_signal(false);
  const auto& columns = *ctx.columns;
  auto* view = new DataRow(logic::column_sizes(columns), handlers);
  view->setObjectName(QStringLiteral("table-row"));
  for (size_t i = 0; i < columns.size(); ++i) view->add_cell(cell(i));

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
    for (const size_t i : ctx.sticky.indices) sizes.push_back({columns[i].flex, columns[i].width});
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
