#pragma once
// The data table: a header over a virtualised body. The page hands its table description,
// one cell builder per column and its signals; the table keeps its display list, viewport
// and selection current (the logic of app/logic/kit/components/table) and builds a view only for
// the lines on screen. One definition for every row type.

#include <QPoint>
#include <QPointer>
#include <QTimer>
#include <algorithm>
#include <concepts>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "app/logic/kit/components/table/body.h"
#include "app/logic/kit/components/table/reveal.h"
#include "app/logic/kit/components/table/styles.h"
#include "app/logic/kit/components/table/table.h"
#include "app/logic/kit/components/table/text_advances.h"
#include "app/ui/kit/components/table/data_row.h"
#include "app/ui/kit/components/table/header.h"
#include "app/ui/kit/components/table/special_rows.h"
#include "app/ui/kit/components/table/virtual_rows.h"
#include "app/ui/kit/toolkit/bindings.h"

namespace vek::app::ui::components::table {

namespace logic = app::components::table;

template <class Row>
struct TableViewConfig {
  logic::TableConfig<Row> table;
  std::vector<CellBuilder<Row>> cells;  // one per column, in column order
  // In place of `cells`: rows are kept by their key alone, and a kept row whose content
  // changed hands it to its cells instead of being rebuilt.
  std::vector<LiveCellBuilder<Row>> live_cells;
  std::function<QWidget*()> empty_view;  // optional: shown while there is no line
  std::function<void(const Row&, QPoint window_pos)> on_context_menu;  // optional
  // Optional: the body builds its window over frames, this many lines a frame, until the
  // window has been whole once (a page whose lines are costly keeps its first frame short).
  size_t lines_per_frame = 0;
};

// Whether a kept live row's content is unchanged; rows without equality always take the new
// content.
template <class Row>
bool same_row_content(const Row& a, const Row& b) {
  if constexpr (std::equality_comparable<Row>) {
    return a == b;
  } else {
    return false;
  }
}

// The view of one display line.
template <class Row>
QWidget* row_view(const RowContext<Row>& ctx, std::map<std::string, SumMotion>& sums,
                  const logic::DisplayRow<Row>& line) {
  const auto width = ctx.viewport.row_width;
  if (const auto* data = std::get_if<logic::Data<Row>>(&line)) return data_row_view(ctx, data->row());
  if (const auto* group = std::get_if<logic::Group>(&line))
    return group_header_row(*group, width, ctx.row_height);
  if (const auto* cash = std::get_if<logic::Cash>(&line)) {
    std::optional<CashColumn> under;
    if (ctx.value_column) under = CashColumn{column_sizes_now(ctx), *ctx.value_column};
    return cash_row(*cash, width, ctx.row_height, std::move(under));
  }
  const auto& sum = std::get<logic::Sum>(line);
  return sum_row(sum, width, ctx.row_height, sums[sum.id]);
}

// The body's line budget, raised after each paint of the body until its window has been
// whole once.
template <class Row>
reactive::Signal<size_t> line_budget(size_t step,
                                     reactive::Signal<logic::SharedList<logic::DisplayRow<Row>>> lines,
                                     logic::ViewportSignals viewport, double line_height,
                                     QPointer<VirtualRows> body) {
  auto budget = reactive::create_signal(step);
  reactive::create_effect([=] {
    const size_t now = budget.get();
    if (now == logic::kNoLineBudget || !body) return;
    const double top = viewport.scroll_y.get();
    const size_t count = logic::list_size(lines.get());
    const logic::LineWindow full =
        logic::line_window(top, top + viewport.viewport_height.get(), line_height, count);
    const size_t next = logic::next_line_budget(now, step, full.end - full.first, count);
    if (next == now) return;
    body->after_paint([budget, next] {
      // A raise queued by an earlier run never lowers a later one.
      if (budget.is_alive()) budget.set(std::max(budget.get_untracked(), next));
    });
  });
  return budget;
}

// Builds the table in the current reactive scope's child of the returned view.
template <class Row>
toolkit::View* table_view(TableViewConfig<Row> config, logic::TableState<Row> state) {
  auto* root = new toolkit::View(toolkit::Axis::Column);
  root->setObjectName(QStringLiteral("data-table"));
  toolkit::bind(root, [] {
    app::theme::StyleRecord s;
    s.width = app::theme::Length::percent(100);
    s.min_width = app::theme::Length::px(0);
    s.flex_grow = 1;
    s.min_height = app::theme::Length::px(0);
    return s;
  });
  root->scope().run([&] {
    // The menu key opens the selected row's menu at that row's lower left corner, through
    // the same callback a right-click takes; the body fills in where the row stands.
    auto row_corner = std::make_shared<std::function<QPoint(size_t)>>();
    if (config.on_context_menu && !config.table.on_row_menu) {
      config.table.on_row_menu = [open = config.on_context_menu, row_corner](const Row& row, size_t index) {
        open(row, *row_corner ? (*row_corner)(index) : QPoint());
      };
    }
    const logic::TableConfig<Row>& tc = config.table;
    static const std::vector<logic::TableColumn<Row>> no_columns;
    const auto& columns = tc.columns ? *tc.columns : no_columns;
    logic::TableModel<Row> model = logic::create_table_model(tc, state);

    auto* header =
        new HeaderBar(header_columns(columns), model.sticky, state.sort, tc.default_sort, model.viewport);
    root->add(header);
    // Columns that measure their content take the room by what every row of the page needs.
    std::optional<reactive::Memo<std::vector<logic::ColumnSize>>> measured;
    if (logic::measures_content(columns)) {
      // With a fingerprint a new list measures only its new and changed rows; a run for
      // anything but a new list (the theme) measures every row again.
      struct Kept {
        logic::SharedList<Row> list;
        logic::MeasuredWants wants;
      };
      const logic::TextMeasure measure = guessing_text_measure();
      measured = reactive::create_memo<std::vector<logic::ColumnSize>>(
          [rows = state.rows, columns = tc.columns, measure, row_key = tc.row_key,
           fingerprint = tc.row_fingerprint, ahead = tc.wants_ahead, kept = std::make_shared<Kept>()] {
            return rows.with([&](const logic::SharedList<Row>& list) {
              static const std::vector<Row> none;
              const std::vector<Row>& shown = list ? *list : none;
              if (!row_key || !fingerprint) return logic::column_sizes(*columns, shown, measure.exact);
              if (list == kept->list) {
                kept->wants.rows.clear();
              } else if (ahead) {
                // Guessed where the list was made, with this measure's advances: only the
                // rows that may be the widest are measured here.
                const auto made = ahead(list);
                if (made && made->source == measure.source) {
                  kept->list = list;
                  return logic::column_sizes(*columns, shown, measure, *made);
                }
              }
              kept->list = list;
              return logic::column_sizes(*columns, shown, measure, row_key, fingerprint, kept->wants);
            });
          });
      QPointer<HeaderBar> guard(header);
      reactive::create_effect([guard, measured = *measured, sticky = model.sticky] {
        const auto sizes = measured.get();
        if (guard) guard->set_columns(sizes, sticky);
      });
      // After each measure, in a turn of its own: learning the advances of characters yet to
      // come shapes a few thousand pairs once.
      if (tc.share_guess) {
        std::vector<std::function<double(const Row&, const logic::MeasureWidth&)>> wants;
        for (const auto& c : columns)
          if (c.want) wants.push_back(c.want);
        reactive::create_effect([guard, measured = *measured, measure, share = tc.share_guess,
                                 wants = std::move(wants), more = tc.ahead_characters] {
          measured.with([](const std::vector<logic::ColumnSize>&) {});
          if (!guard) return;
          QTimer::singleShot(0, guard.data(), [measure, share, wants, more] {
            if (auto advances = measure.advances(more))
              share(std::make_shared<const logic::WantsGuess<Row>>(logic::WantsGuess<Row>{wants, advances}));
          });
        });
        reactive::on_cleanup([share = tc.share_guess] { share(nullptr); });
      }
    }

    const auto viewport = model.viewport;
    const double content_width = tc.content_width;
    // Figures measured wider than their columns' widths widen the row, its insets included,
    // so the sideways scroll reaches the last column's end and its right inset.
    auto* body =
        measured
            ? viewport_rows(tc.row_height, viewport,
                            reactive::create_memo<double>([measured = *measured, content_width] {
                              return std::max(content_width, logic::least_inset_row_width(measured.get()));
                            }))
            : viewport_rows(
                  tc.row_height, viewport,
                  std::max(content_width, logic::least_inset_row_width(logic::column_sizes(columns))));
    body->setObjectName(QStringLiteral("table-body"));
    body->set_max_body_height(tc.max_height);
    root->add(body);
    QPointer<VirtualRows> guard(body);
    *row_corner = [guard, lines = model.lines](size_t index) -> QPoint {
      if (!guard) return {};
      const auto line = lines.with_untracked([&](const logic::SharedList<logic::DisplayRow<Row>>& list) {
        return list ? logic::data_line(*list, index) : std::nullopt;
      });
      return menu_corner(*guard, line);
    };

    auto ctx = std::make_shared<RowContext<Row>>();
    ctx->row_key = tc.row_key;
    ctx->state = state;
    ctx->columns = tc.columns ? tc.columns : std::make_shared<const std::vector<logic::TableColumn<Row>>>();
    ctx->measured = measured;
    ctx->cells = std::move(config.cells);
    const bool live = !config.live_cells.empty();
    ctx->live_cells = std::move(config.live_cells);
    if (live) ctx->live_rows = std::make_shared<std::map<std::string, reactive::Signal<Row>>>();
    ctx->sticky = model.sticky;
    ctx->value_column = tc.value_column;
    ctx->row_height = tc.row_height;
    ctx->viewport = viewport;
    ctx->on_activate = tc.on_activate;
    ctx->on_context_menu = config.on_context_menu;
    ctx->last_click = reactive::create_signal(std::optional<logic::LastClick>{});
    ctx->double_click_activates = tc.double_click_activates;
    auto sums = std::make_shared<std::map<std::string, SumMotion>>();

    std::optional<reactive::Signal<size_t>> budget;
    if (config.lines_per_frame > 0)
      budget = line_budget(config.lines_per_frame, model.lines, viewport, tc.row_height, body);
    logic::body_effect<Row>(
        model.lines, viewport, tc.row_height,
        {tc.row_key, live ? std::function<uint64_t(const Row&)>() : tc.row_fingerprint},
        [guard, ctx, sums](const logic::SharedList<logic::DisplayRow<Row>>& list,
                           const logic::BodyUpdate& u) {
          if (!guard) return;
          guard->apply(u, [&](size_t at) { return row_view(*ctx, *sums, (*list)[at]); });
        },
        budget);

    // Kept live rows take their new content after the body has built and dropped its lines.
    // The look-up ends once every kept row has been found: those are the few built around the
    // view, and keying each of ten thousand lines held the turn that took new figures.
    if (live) {
      reactive::create_effect([lines = model.lines, rows = ctx->live_rows, row_key = tc.row_key] {
        const auto list = lines.get();
        if (!list || rows->empty()) return;
        size_t left = 0;
        for (const auto& [key, row] : *rows)
          if (row.is_alive()) ++left;
        for (const auto& line : *list) {
          if (left == 0) break;
          const auto* data = std::get_if<logic::Data<Row>>(&line);
          if (!data) continue;
          auto it = rows->find(row_key(data->row()));
          if (it == rows->end() || !it->second.is_alive()) continue;
          --left;
          if (!same_row_content(it->second.get_untracked(), data->row())) it->second.set(data->row());
        }
      });
    }

    // Sum lines that left the list take their animation state with them.
    reactive::create_effect([lines = model.lines, sums] {
      const auto list = lines.get();
      if (sums->empty() || !list) return;
      std::map<std::string, SumMotion> kept;
      for (const auto& line : *list) {
        if (const auto* sum = std::get_if<logic::Sum>(&line)) {
          if (auto it = sums->find(sum->id); it != sums->end()) kept.insert(*it);
        }
      }
      *sums = std::move(kept);
    });

    // The selected row scrolls into view when the selection moves; the offsets are read
    // untracked, so scrolling away from the selection stays where the user put it.
    reactive::create_effect([guard, selected = state.selected, lines = model.lines, h = tc.row_height] {
      const logic::Selection s = selected.get();
      if (!s || !guard) return;
      const auto line = lines.with_untracked([&](const logic::SharedList<logic::DisplayRow<Row>>& list) {
        return list ? logic::data_line(*list, *s) : std::nullopt;
      });
      if (line) guard->reveal(static_cast<double>(*line) * h, static_cast<double>(*line + 1) * h);
    });

    if (config.empty_view) {
      auto* slot = new toolkit::View(toolkit::Axis::Column);
      slot->setObjectName(QStringLiteral("table-empty-slot"));
      body->set_footer(slot);
      toolkit::dyn_child(slot, [lines = model.lines, make = config.empty_view]() -> QWidget* {
        if (logic::list_size(lines.get()) != 0) return nullptr;
        auto* box = new toolkit::View(toolkit::Axis::Column);
        box->setObjectName(QStringLiteral("table-empty-state"));
        toolkit::bind(box, [] { return logic::centred_box_style(); });
        box->add(make());
        return box;
      });
    }
  });
  return root;
}

}  // namespace vek::app::ui::components::table
