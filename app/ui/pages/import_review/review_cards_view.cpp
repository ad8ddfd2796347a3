#include "app/ui/pages/import_review/review_cards_view.h"

#include <utility>

#include "app/logic/kit/theme/colors.h"
#include "app/logic/pages/import_review/review_cards.h"
#include "app/ui/kit/toolkit/bindings.h"

namespace vek::app::ui::import_review {

namespace logic = app::import_review;

toolkit::View* review_card(QWidget* child) {
  auto* card = new toolkit::View(toolkit::Axis::Column);
  card->setObjectName(QStringLiteral("review-card"));
  toolkit::bind(card, logic::review_card_style);
  card->add(child);
  return card;
}

toolkit::View* field_row(std::string_view label, std::string value) {
  auto* row = new toolkit::View(toolkit::Axis::Row);
  toolkit::bind(row, logic::field_fact_row_style);
  auto* name = new toolkit::TextLabel(QString::fromUtf8(label.data(), static_cast<qsizetype>(label.size())));
  toolkit::bind(name, logic::field_label_style);
  row->add(name);
  auto* shown = new toolkit::TextLabel(QString::fromStdString(value));
  toolkit::bind(shown, logic::field_value_style);
  row->add(shown);
  return row;
}

namespace {
toolkit::TextLabel* masked_label(std::string text, const app::components::table::ColumnLook& column) {
  auto* cell = new toolkit::TextLabel;
  cell->setObjectName(QStringLiteral("masked-cell"));
  cell->set_max_lines(1);
  if (column.align_right) cell->set_alignment(Qt::AlignRight | Qt::AlignVCenter);
  // Its own binding: flipping the flag relabels the cell without rebuilding the table.
  toolkit::bind_text(cell, [text = std::move(text)] { return logic::masked_cell_text(text); });
  return cell;
}
}  // namespace

toolkit::TextLabel* masked_cell(std::string text, const app::components::table::ColumnLook& column,
                                core::theme::Color colour) {
  auto* cell = masked_label(std::move(text), column);
  toolkit::bind(cell, [column, colour] { return logic::masked_cell_style(column, colour); });
  return cell;
}

toolkit::TextLabel* masked_cell(std::string text, const app::components::table::ColumnLook& column,
                                core::theme::ThemeToken colour) {
  auto* cell = masked_label(std::move(text), column);
  toolkit::bind(cell,
                [column, colour] { return logic::masked_cell_style(column, app::theme::color(colour)); });
  return cell;
}

toolkit::TextLabel* table_cell(std::string text, const app::components::table::ColumnLook& column,
                               core::theme::ThemeToken colour) {
  auto* cell = new toolkit::TextLabel(QString::fromStdString(text));
  cell->setObjectName(QStringLiteral("table-cell"));
  cell->set_max_lines(1);
  if (column.align_right) cell->set_alignment(Qt::AlignRight | Qt::AlignVCenter);
  toolkit::bind(cell, [column, colour] {
    return app::components::table::plain_cell_style({}, column, app::theme::color(colour));
  });
  return cell;
}

}  // namespace vek::app::ui::import_review
