#pragma once
// A row of cells side by side under the column width rule: fixed columns at their width,
// flex columns sharing what the fixed ones leave, never narrower than their own width (the
// row then overflows). The header's row of titles and every data row are strips, so a
// column starts at the same x in both.

#include <QWidget>
#include <vector>

#include "app/logic/kit/components/table/columns.h"
#include "app/logic/kit/components/table/styles.h"
#include "app/ui/kit/toolkit/view.h"

namespace vek::app::ui::components::table {

class ColumnStrip : public toolkit::View {
  Q_OBJECT

 public:
  explicit ColumnStrip(std::vector<app::components::table::ColumnSize> columns, QWidget* parent = nullptr);

  // The cell of the next column; a missing cell leaves its column empty.
  void add_cell(QWidget* cell);
  const std::vector<QWidget*>& cells() const { return cells_; }
  // New widths for the same columns (the table measured its content again).
  void set_columns(std::vector<app::components::table::ColumnSize> columns);

 protected:
  void resizeEvent(QResizeEvent* event) override;
  QSize content_size_hint() const override;

 private:
  void place();

  std::vector<app::components::table::ColumnSize> columns_;
  std::vector<QWidget*> cells_;
};

// Texts measured in the fonts their styles set over the application's font, one metrics
// per font: the measure of the columns' content.
app::components::table::MeasureWidth text_measure();
// The same with a cheap guess from each character's advance and its neighbour's kerning,
// which lets a long list shape only the texts that may be its widest.
app::components::table::TextMeasure guessing_text_measure();

// A sticky overlay placed with its left edge at `left` that reaches back over the row's left
// padding: nothing scrolled shows between the edge and the sticky cells, which start where
// the row's own cells do.
app::theme::StyleRecord over_row_inset(app::theme::StyleRecord s, double left);

}  // namespace vek::app::ui::components::table
