/*
 * Builds table rows from weighted cells and then evens out their columns in a separate pass. Each
 * builder wraps its content through one helper that names the cell and stores its weight as a
 * property; the alignment pass finds cells by that name and reads the weight back. Rows therefore
 * have to be filled before they are aligned, and text that changes later is not measured until the
 * pass runs again.
 */
#include "app/ui/kit/security/table_cells_view.h"

#include <QBoxLayout>
#include <algorithm>
#include <cmath>

#include "app/logic/kit/security/table_cells.h"
#include "app/logic/kit/theme/colors.h"
#include "app/logic/kit/visibility/visibility.h"
#include "app/ui/kit/toolkit/bindings.h"

namespace vek::app::ui::security {

namespace {
ui::toolkit::View* cell(bool end, float weight, QWidget* content) {
  ui::toolkit::View* c = ui::toolkit::box(
      ui::toolkit::Axis::Row, [end, weight] { return app::security::lot_cell_style(end, weight); });
  c->setObjectName(QStringLiteral("lot-cell"));
  c->setProperty("lot-weight", weight);
  c->add(content);
  return c;
}

// Direct children only, so a cell nested inside another cell's content is not counted as a column.
// Widgets put in a row without the cell name are skipped and take no column index.
std::vector<ui::toolkit::View*> cells_of(ui::toolkit::View* row) {
  std::vector<ui::toolkit::View*> out;
  for (auto* c :
       row->findChildren<ui::toolkit::View*>(QStringLiteral("lot-cell"), Qt::FindDirectChildrenOnly))
    out.push_back(c);
  return out;
}

// A masked amount measures as the wider of its mask and its figure, so showing
// amounts again never cuts a figure the table was measured without.
int widest_hint(ui::toolkit::View* cell) {
  const int width = cell->sizeHint().width();
  // Starting at zero means a full text narrower than its mask never shrinks the cell. With a cell
  // hint of 56, a mask 40 wide and a figure 70 wide, the result is 56 + 30 = 86.
  int wider = 0;
  for (auto* text : cell->findChildren<ui::toolkit::TextLabel*>()) {
    const QString shown = text->text();
    const QString full = text->property(kFullTextProperty).toString();
    // Labels without the property give an empty string and are already measured by the cell's own
    // hint.
    if (full.isEmpty() || full == shown) continue;
    // The text's own hint follows at once; the boxes around it only after a
    // layout pass.
    const int shown_width = text->sizeHint().width();
    text->set_text(full);
    wider = std::max(wider, text->sizeHint().width() - shown_width);
    // The live label was used for measuring, so its visible text goes back before the next one is
    // tried.
    text->set_text(shown);
  }
  return width + wider;
}
}  // namespace

ui::toolkit::View* lot_table_row(const std::vector<QWidget*>& cells) {
  ui::toolkit::View* row = ui::toolkit::box(ui::toolkit::Axis::Row, app::security::lot_row_style);
  row->setObjectName(QStringLiteral("lot-row"));
  for (QWidget* c : cells) row->add(c);
  return row;
}

void align_lot_columns(const std::vector<ui::toolkit::View*>& rows) {
  std::vector<int> widest;
  for (ui::toolkit::View* row : rows) {
    const auto cells = cells_of(row);
    // Rows may have different cell counts; the list grows to the longest row, and shorter rows
    // leave the further columns alone.
    if (widest.size() < cells.size()) widest.resize(cells.size(), 0);
    for (size_t i = 0; i < cells.size(); ++i) widest[i] = std::max(widest[i], widest_hint(cells[i]));
  }
  // A second pass, since a column's width is final only after the last row has been measured.
  for (ui::toolkit::View* row : rows) {
    auto* line = qobject_cast<QBoxLayout*>(row->layout());
    const auto cells = cells_of(row);
    for (size_t i = 0; i < cells.size(); ++i) {
      // Every row's cell of a column asks for that column's widest text and
      // grows by the column's weight alone, so no text of one row moves the
      // cells of another.
      cells[i]->setMinimumWidth(widest[i]);
      cells[i]->hold_size_policy(QSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred));
      if (line) {
        const int at = line->indexOf(cells[i]);
        // Stretch factors are whole numbers, so weights are scaled by ten and rounded: 1.5 becomes
        // 15, and a weight under 0.05 becomes 0. A cell the layout does not hold directly gets no
        // stretch.
        if (at >= 0)
          line->setStretch(at,
                           static_cast<int>(std::lround(cells[i]->property("lot-weight").toDouble() * 10)));
      }
    }
  }
}

ui::toolkit::View* lot_header_cell(const std::string& label, bool end, float weight) {
  return cell(end, weight, ui::toolkit::label(label, app::security::lot_header_label_style));
}

ui::toolkit::View* lot_text_cell(std::string text, bool end, core::theme::Color colour, float weight) {
  return cell(end, weight,
              ui::toolkit::label(text, [colour] { return app::security::lot_text_label_style(colour); }));
}

ui::toolkit::View* lot_end_cell(QWidget* content, float weight) { return cell(true, weight, content); }

ui::toolkit::View* lot_amount_cell(std::string text, core::theme::Color colour, float weight) {
  auto* label = new ui::toolkit::TextLabel();
  label->setObjectName(QStringLiteral("lot-amount"));
  // The hidden state is read inside the closure, so each run of the style picks the masked tone or
  // the given colour afresh.
  ui::toolkit::bind(label, [colour] {
    return app::security::lot_text_label_style(
        visibility::amounts_hidden()
            ? app::theme::color(visibility::masked_tone(core::theme::ThemeToken::TextPrimary))
            : colour);
  });
  // The property takes its copy of the figure before the next statement moves the string away;
  // swapping the two would leave nothing to measure.
  label->setProperty(kFullTextProperty, QString::fromStdString(text));
  ui::toolkit::bind_text(label, [text = std::move(text)] { return visibility::mask_amount(text); });
  return cell(true, weight, label);
}

ui::toolkit::TextLabel* empty_note(const std::string& message) {
  auto* note = ui::toolkit::label(message, app::security::empty_note_style);
  note->setObjectName(QStringLiteral("empty-note"));
  return note;
}

}  // namespace vek::app::ui::security
