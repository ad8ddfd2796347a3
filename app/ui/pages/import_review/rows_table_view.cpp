/*
 * Builds the review's table of transactions or holdings: a styled holder around one data table,
 * with a cell builder per column and a row list that an effect fills from the plan. rows_table
 * sets it all up once inside the holder's scope, so the signals, the effect and the table belong
 * to the holder. cell_for picks a builder for each column, and the table later calls that builder
 * with a row to get the cell's widgets. The row list and the loading flag are the shared state:
 * the effect is given both, the table shows the rows, and the empty text reads the flag.
 */
#include "app/ui/pages/import_review/rows_table_view.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/logic/kit/components/table/styles.h"
#include "app/logic/kit/components/tooltips.h"
#include "app/logic/kit/theme/colors.h"
#include "app/logic/pages/import_review/review_rows.h"
#include "app/ui/kit/components/table/table_view.h"
#include "app/ui/kit/components/tooltips.h"
#include "app/ui/kit/toolkit/bindings.h"
#include "app/ui/kit/toolkit/text_label.h"
#include "app/ui/kit/toolkit/tooltip.h"
#include "app/ui/pages/import_review/review_cards_view.h"
#include "reactive/reactive.h"

namespace vek::app::ui::import_review {

namespace logic = app::import_review;

namespace {
namespace t = app::components::table;
namespace tv = ui::components::table;
using logic::ReviewColumn;
using logic::ReviewRow;
using T = core::theme::ThemeToken;

using toolkit::text_of;

// A cell that holds views rather than one text: the column's plain cell without its
// vertical padding, so two lines or a pill fit the row.
toolkit::View* cell_box(const t::ColumnLook& look, toolkit::Axis axis) {
  auto* box = new toolkit::View(axis);
  // Look and axis are captured by value, because the binding can run again long after the caller's
  // reference is gone.
  toolkit::bind(box, [look, axis] {
    app::theme::StyleRecord s = t::plain_cell_style({}, look, app::theme::color(T::TextPrimary));
    s.set_padding(8, 0);
    if (axis == toolkit::Axis::Column) {
      // Children keep their width at the cell's left edge, centred in the row's height.
      s.align_items = app::theme::AlignItems::Start;
      s.justify_content = app::theme::JustifyContent::Center;
    }
    return s;
  });
  return box;
}

// `committed` is the table's read-only flag and affects only the pill's words; its colours depend
// on the row alone.
QWidget* status_cell(const t::ColumnLook& look, const ReviewRow& row, bool committed) {
  // A column, so the pill keeps its own width at the cell's left.
  auto* box = cell_box(look, toolkit::Axis::Column);
  auto* pill = new toolkit::TextLabel(text_of(logic::status_text(row.status, committed)));
  pill->setObjectName(QStringLiteral("review-status"));
  pill->set_max_lines(1);
  // The two flags are taken from the row now, so the binding keeps two bools instead of a whole
  // copied row.
  toolkit::bind(pill, [attention = row.problem(), muted = row.dimmed()] {
    return logic::status_pill_style(attention, muted);
  });
  box->add(pill);
  return box;
}

// The outer box gives the column's padding, the inner one the layout of dot and name.
QWidget* account_cell(const t::ColumnLook& look, const ReviewRow& row) {
  auto* box = cell_box(look, toolkit::Axis::Row);
  auto* inner = new toolkit::View(toolkit::Axis::Row);
  toolkit::bind(inner, logic::account_cell_style);
  auto* dot = new toolkit::View;
  dot->setObjectName(QStringLiteral("review-account-dot"));
  toolkit::bind(dot, [row] { return logic::account_dot_style(row); });
  inner->add(dot);
  auto* name = new toolkit::TextLabel(QString::fromStdString(row.account_text));
  name->setObjectName(QStringLiteral("review-account-name"));
  name->set_max_lines(1);
  toolkit::bind(name, [token = logic::account_text_token(row)] {
    app::theme::StyleRecord s;
    s.color = app::theme::color(token);
    // The zero minimum and the shrink factor work together: they let a long name get narrower than
    // its text, so the ellipsis can appear instead of the name pushing past the cell.
    s.min_width = app::theme::Length::px(0);
    s.flex_shrink = 1;
    s.text_overflow = app::theme::TextOverflow::Ellipsis;
    return s;
  });
  inner->add(name);
  box->add(inner);
  return box;
}

// One or two lines: the symbol line is there for each row, the second only when the row has a
// display symbol. With a single line, the column's centring puts it in the middle of the row's
// height.
QWidget* symbol_cell(const t::ColumnLook& look, const ReviewRow& row) {
  auto* box = cell_box(look, toolkit::Axis::Column);
  auto* inner = new toolkit::View(toolkit::Axis::Column);
  toolkit::bind(inner, logic::symbol_cell_style);
  auto* ticker = new toolkit::TextLabel(QString::fromStdString(logic::symbol_line(row)));
  ticker->setObjectName(QStringLiteral("review-symbol"));
  ticker->set_max_lines(1);
  toolkit::bind(ticker, [token = logic::text_token(row)] {
    app::theme::StyleRecord s;
    s.color = app::theme::color(token);
    s.text_overflow = app::theme::TextOverflow::Ellipsis;
    return s;
  });
  inner->add(ticker);
  if (!row.display_symbol.empty()) {
    auto* name = new toolkit::TextLabel(QString::fromStdString(row.display_symbol));
    name->set_max_lines(1);
    toolkit::bind(name, [row] { return logic::symbol_name_style(row); });
    inner->add(name);
  }
  box->add(inner);
  // The whole memo, which the second line cuts or (beside a security's name) leaves out.
  if (!row.memo.empty())
    new toolkit::TooltipController(
        box, [text = row.memo] { return components::hint_tooltip_label(text); },
        app::components::kHintTooltipDelay, false);
  return box;
}

// The builders capture `look` by value since the table calls them after this function has
// returned.
tv::CellBuilder<ReviewRow> cell_for(ReviewColumn column, const t::ColumnLook& look, bool committed) {
  switch (column) {
    case ReviewColumn::Status:
      return [look, committed](const ReviewRow& r) { return status_cell(look, r, committed); };
    case ReviewColumn::Date:
      return [look](const ReviewRow& r) -> QWidget* {
        return table_cell(r.date_text, look, logic::text_token(r));
      };
    case ReviewColumn::Account: return [look](const ReviewRow& r) { return account_cell(look, r); };
    case ReviewColumn::Kind:
      return [look](const ReviewRow& r) -> QWidget* {
        return table_cell(r.kind_text, look, logic::kind_token(r));
      };
    case ReviewColumn::Symbol: return [look](const ReviewRow& r) { return symbol_cell(look, r); };
    // Quantity and amount go through masked_cell, while date, kind and price use table_cell; a new
    // column has to choose between the two.
    case ReviewColumn::Qty:
      return [look](const ReviewRow& r) -> QWidget* {
        return masked_cell(r.quantity_text, look, logic::text_token(r));
      };
    case ReviewColumn::Price:
      return [look](const ReviewRow& r) -> QWidget* {
        return table_cell(r.price_text, look, logic::text_token(r));
      };
    // Amount shares the return after the switch, which also serves as the fallback: a column added
    // to the enum without a case here would show the row's amount.
    case ReviewColumn::Amount: break;
  }
  return [look](const ReviewRow& r) -> QWidget* {
    return masked_cell(r.amount_text, look, logic::text_token(r));
  };
}
}  // namespace

// Holdings, width mode and read-only are fixed for the life of the returned view. Another width
// mode means another call, since the columns are worked out once and not bound.
toolkit::View* rows_table(const logic::ImportReviewState& s, bool holdings, logic::PanelWidthMode mode,
                          bool read_only) {
  auto* holder = new toolkit::View(toolkit::Axis::Column);
  holder->setObjectName(holdings ? QStringLiteral("review-holdings-table")
                                 : QStringLiteral("review-transactions-table"));
  toolkit::bind(holder, logic::rows_table_holder_style);
  holder->scope().run([&] {
    auto columns = logic::review_columns(mode, holdings);
    // Walked by the same index as `columns`, so both must have the same length and order: shown[2]
    // picks the builder for the column whose look comes from columns[2].
    const std::vector<ReviewColumn> shown = logic::shown_columns(mode, holdings);
    tv::TableViewConfig<ReviewRow> config;
    for (size_t i = 0; i < columns.size(); ++i)
      config.cells.push_back(cell_for(shown[i], t::column_look(columns[i]), read_only));
    // Empties `columns`, so the loop above, which reads each column's look, has to run first.
    config.table.columns = std::make_shared<const std::vector<t::TableColumn<ReviewRow>>>(std::move(columns));
    config.table.row_key = logic::row_key;
    config.table.row_fingerprint = logic::row_fingerprint;
    config.table.row_height = logic::kReviewRowHeight;
    // Takes the same mode and holdings flag as the columns; with other arguments the width would
    // belong to a different set of columns.
    config.table.content_width = logic::table_min_width(mode, holdings);
    config.table.active_nav = s.nav.list_navigator;
    config.table.current_view = s.nav.current_view;
    config.table.nav_view = state::View::ImportReview;
    const std::string_view empty = holdings ? logic::kNoPositions : logic::kNoTransactions;
    const reactive::Signal<bool> loading = reactive::create_signal(false);
    // Until the plan and its rows are ready, an empty table is not yet an empty file.
    config.empty_view = [empty, loading]() -> QWidget* {
      auto* label = new toolkit::TextLabel;
      label->setObjectName(QStringLiteral("review-table-empty"));
      toolkit::bind(label, logic::empty_table_style);
      // The flag is read inside the binding, so the label changes its words in place when loading
      // ends.
      toolkit::bind_text(
          label, [empty, loading] { return std::string(loading.get() ? logic::kReadingRows : empty); });
      return label;
    };
    // Read-only leaves the handler unset, so no row menu is opened from here.
    if (!read_only) {
      config.on_context_menu = [s](const ReviewRow& row, QPoint at) {
        // The casts are required: int to double inside braces is a narrowing conversion and would
        // not compile. A click at (12, 40) becomes {12.0, 40.0}.
        logic::open_row_menu(s, false, row, {static_cast<double>(at.x()), static_cast<double>(at.y())});
      };
    }
    auto state = t::make_table_state<ReviewRow>();
    // Every plan, a new row list: a decision anywhere on the page shows here.
    logic::install_review_rows_effect(s, holdings, state.rows, loading);
    // Must get the same state whose rows the effect above was given, or the table would show a
    // list that nobody fills.
    holder->add(tv::table_view(std::move(config), state));
  });
  return holder;
}

}  // namespace vek::app::ui::import_review
