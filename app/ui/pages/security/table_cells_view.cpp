/*
 * Builds the rows and cells of the lot table and the note for an empty one. The cell builders
 * share one wrapper, so a column's header and body cells get the same cell style when they are
 * passed the same `end` and `weight`.
 */
#include "app/ui/pages/security/table_cells_view.h"

#include "app/logic/kit/theme/colors.h"
#include "app/logic/kit/visibility/visibility.h"
#include "app/logic/pages/security/table_cells.h"
#include "app/ui/kit/toolkit/bindings.h"

namespace vek::app::security {

namespace {
namespace table_cells_view_detail {

ui::toolkit::View* cell(bool end, float weight, QWidget* content) {
  ui::toolkit::View* c =
      ui::toolkit::box(ui::toolkit::Axis::Row, [end, weight] { return lot_cell_style(end, weight); });
  c->setObjectName(QStringLiteral("lot-cell"));
  c->add(content);
  return c;
}

}  // namespace table_cells_view_detail
}  // namespace

ui::toolkit::View* lot_table_row(const std::vector<QWidget*>& cells) {
  ui::toolkit::View* row = ui::toolkit::box(ui::toolkit::Axis::Row, lot_row_style);
  row->setObjectName(QStringLiteral("lot-row"));
  for (QWidget* c : cells) row->add(c);
  return row;
}

ui::toolkit::View* lot_header_cell(const std::string& label, bool end, float weight) {
  return table_cells_view_detail::cell(end, weight, ui::toolkit::label(label, lot_header_label_style));
}

// `colour` is a plain value captured at build, so the cell keeps it through a theme change until
// the caller builds a new one.
ui::toolkit::View* lot_text_cell(std::string text, bool end, core::theme::Color colour, float weight) {
  return table_cells_view_detail::cell(
      end, weight, ui::toolkit::label(text, [colour] { return lot_text_label_style(colour); }));
}

ui::toolkit::View* lot_end_cell(QWidget* content, float weight) {
  return table_cells_view_detail::cell(true, weight, content);
}

ui::toolkit::View* lot_amount_cell(std::string text, core::theme::Color colour, float weight) {
  auto* label = new ui::toolkit::TextLabel();
  label->setObjectName(QStringLiteral("lot-amount"));
  // While amounts are hidden the caller's colour gives way to a tone derived from `TextPrimary`,
  // so a gain or loss colour does not show the sign of a masked figure.
  ui::toolkit::bind(label, [colour] {
    return lot_text_label_style(visibility::amounts_hidden() ? theme::color(visibility::masked_tone(
                                                                   core::theme::ThemeToken::TextPrimary))
                                                             : colour);
  });
  // The closure keeps the unmasked text and masks it on each run, so the label can switch between
  // both forms without a new cell.
  ui::toolkit::bind_text(label, [text = std::move(text)] { return visibility::mask_amount(text); });
  return table_cells_view_detail::cell(true, weight, label);
}

ui::toolkit::TextLabel* empty_note(const std::string& message) {
  auto* note = ui::toolkit::label(message, empty_note_style);
  note->setObjectName(QStringLiteral("empty-note"));
  return note;
}

}  // namespace vek::app::security
