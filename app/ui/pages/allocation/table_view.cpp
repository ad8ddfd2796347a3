/*
 * Builds the widgets of a bucket table: a header row, and a column with one block per slice.
 * Column widths come from memos that measure the slices' texts in the font of the cells' style
 * records. They travel as plain functions that the cells' bound styles call, so a new width
 * restyles cells without rebuilding rows. slice_rows rebuilds its whole column from the slices
 * signal, while a click on a row changes just that row's holdings. Which rows are open is kept in
 * the shared ExpandedRows, outside the widgets, so it outlasts a rebuild.
 */
#include "app/ui/pages/allocation/table_view.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QString>
#include <algorithm>

#include "app/logic/kit/visibility/visibility.h"
#include "app/ui/kit/toolkit/bindings.h"
#include "app/ui/kit/toolkit/tab_focus.h"
#include "app/ui/kit/toolkit/text_label.h"
#include "app/ui/pages/allocation/member_list_view.h"

namespace vek::app::ui::allocation {

namespace {
toolkit::TextLabel* label(const std::string& text, std::function<app::theme::StyleRecord()> style,
                          bool right = false) {
  auto* cell = new toolkit::TextLabel(QString::fromStdString(text));
  toolkit::bind(cell, std::move(style));
  if (right) cell->set_alignment(Qt::AlignRight | Qt::AlignVCenter);
  return cell;
}

// An empty function is a valid argument and means the fixed default width; calling it unchecked
// would throw std::bad_function_call.
double width_of(const ValueWidth& value_width) {
  return value_width ? value_width() : lc::kValueColumn.width;
}

// The font a cell of this record draws in, as the toolkit sets it.
QFont font_of(const app::theme::StyleRecord& s) {
  QFont f = QApplication::font();
  // QFont wants whole, positive pixel sizes: 12.6 becomes 13, and 0.3, which rounds to 0, is
  // raised to 1. A missing or non-positive size keeps the application font's own.
  if (s.font_size && *s.font_size > 0)
    f.setPixelSize(std::max(1, static_cast<int>(std::lround(*s.font_size))));
  if (s.font_weight) f.setWeight(static_cast<QFont::Weight>(*s.font_weight));
  if (s.font_family) f.setFamilies({QString::fromStdString(*s.font_family)});
  return f;
}
}  // namespace

ValueWidth value_column_width(reactive::Signal<std::vector<lc::AllocationSlice>> slices) {
  auto memo = reactive::create_memo<double>([slices] {
    // Read inside the memo so that the column is measured again when amounts are hidden or shown.
    const bool hidden = visibility::amounts_hidden();
    const QFontMetricsF fm(font_of(lc::slice_value_style()));
    double widest = 0;
    slices.with([&](const std::vector<lc::AllocationSlice>& list) {
      for (const lc::AllocationSlice& s : list) {
        const std::string text = hidden ? visibility::mask_amount(s.value_text) : s.value_text;
        widest = std::max(widest, fm.horizontalAdvance(QString::fromStdString(text)));
      }
    });
    // An empty list arrives here as 0 and gets the column's minimum width.
    return lc::value_column_width(widest);
  });
  return [memo] { return memo.get(); };
}

TableNeeds table_needed_width(reactive::Signal<std::vector<lc::AllocationSlice>> slices) {
  const ValueWidth value_width = value_column_width(slices);
  // value_width is called inside the memo, so this total is worked out again when the value column
  // changes, not just when the slices do.
  auto memo = reactive::create_memo<double>([slices, value_width] {
    const QFontMetricsF fm(font_of(lc::slice_name_style()));
    double longest = 0;
    slices.with([&](const std::vector<lc::AllocationSlice>& list) {
      // A name counts by its widest single word in pixels: "US Large Cap" is measured as three
      // words and the widest is kept, not their sum. Repeated spaces give no empty words.
      for (const lc::AllocationSlice& s : list)
        for (const QString& word :
             QString::fromStdString(s.label).split(QLatin1Char(' '), Qt::SkipEmptyParts))
          longest = std::max(longest, fm.horizontalAdvance(word));
    });
    return lc::table_needed_width(longest, value_width());
  });
  return [memo] { return memo.get(); };
}

toolkit::View* column_header_cell(const std::string& text, double width, double right_padding) {
  auto* cell = label(
      text, [width, right_padding] { return lc::column_header_cell_style(width, right_padding); }, true);
  cell->setObjectName(QStringLiteral("allocation-column-header"));
  return cell;
}

toolkit::View* header_row(const std::string& first_column, ValueWidth value_width) {
  auto* row = new toolkit::View(toolkit::Axis::Row);
  row->setObjectName(QStringLiteral("allocation-header-row"));
  toolkit::bind(row, lc::header_row_style);
  row->add(label(first_column, lc::header_label_style));
  // Not made with column_header_cell, whose width is fixed when the cell is built. This style asks
  // value_width whenever it runs, which keeps the header as wide as the slice cells given the same
  // function.
  auto* value = label(
      std::string(lc::kValueColumn.text),
      [value_width] {
        return lc::column_header_cell_style(width_of(value_width), lc::kValueColumn.right_padding);
      },
      true);
  value->setObjectName(QStringLiteral("allocation-column-header"));
  row->add(value);
  for (const lc::ColumnHeader& c : {lc::kWeightColumn, lc::kDriftColumn})
    row->add(column_header_cell(std::string(c.text), c.width, c.right_padding));
  return row;
}

toolkit::View* holdings_list(const std::vector<lc::AllocationSliceHolding>& holdings, bool open) {
  return member_list(holdings, open);
}

// `index` is the row's key in `expanded`, so the open state belongs to a position in the list
// rather than to a bucket's name.
toolkit::View* slice_row(size_t index, lc::AllocationSlice slice, lc::ExpandedRows expanded,
                         ValueWidth value_width) {
  auto* block = new toolkit::View(toolkit::Axis::Column);
  block->setObjectName(QStringLiteral("allocation-slice"));

  auto* line = new toolkit::View(toolkit::Axis::Row);
  line->setObjectName(QStringLiteral("allocation-slice-line"));
  toolkit::bind(line, lc::slice_row_style);
  auto* swatch = new toolkit::View;
  toolkit::bind(swatch, [c = slice.color] { return lc::slice_swatch_style(c); });
  line->add(swatch);
  line->add(label(slice.label, lc::slice_name_style));
  auto* value = label(
      visibility::mask_amount(slice.value_text),
      [value_width] { return lc::slice_value_style(width_of(value_width)); }, true);
  value->setObjectName(QStringLiteral("allocation-slice-value"));
  line->add(value);
  line->add(label(slice.weight_text, lc::slice_weight_style, true));
  auto* drift = label(
      slice.drift_text,
      [text = slice.drift_text, up = slice.drift_non_negative] { return lc::slice_drift_style(text, up); },
      true);
  drift->setObjectName(QStringLiteral("allocation-slice-drift"));
  line->add(drift);
  line->set_on_click([expanded, index] {
    lc::toggle_expanded(expanded, index);
    return toolkit::EventFlow::Stop;
  });
  toolkit::take_tab_focus(line);
  block->add(line);

  auto* holdings = new toolkit::View(toolkit::Axis::Column);
  holdings->setObjectName(QStringLiteral("allocation-slice-holdings"));
  // The holdings are moved out of `slice` last, once the line above has used its other fields. The
  // closure owns them because it runs again on every toggle; the line itself stays in place.
  toolkit::dyn_child(holdings, [expanded, index, members = std::move(slice.holdings)] {
    return holdings_list(members, lc::is_expanded(expanded, index));
  });
  block->add(holdings);
  return block;
}

toolkit::View* slice_rows(reactive::Signal<std::vector<lc::AllocationSlice>> slices,
                          lc::ExpandedRows expanded, ValueWidth value_width) {
  auto* host = new toolkit::View(toolkit::Axis::Column);
  host->setObjectName(QStringLiteral("allocation-slice-rows"));
  // `expanded` and `value_width` are just handed on here and read by the rows' own bindings, so
  // neither a toggle nor a new width rebuilds the list.
  toolkit::dyn_child(host, [slices, expanded, value_width] {
    // Read here so hiding amounts rebuilds every row with its value masked.
    visibility::amounts_hidden();
    auto* column = new toolkit::View(toolkit::Axis::Column);
    app::theme::StyleRecord full;
    full.width = app::theme::Length::percent(100);
    column->set_layer(0, full);
    // A local copy, so moving its elements out below leaves the signal's list intact.
    std::vector<lc::AllocationSlice> list = slices.get();
    for (size_t i = 0; i < list.size(); ++i)
      column->add(slice_row(i, std::move(list[i]), expanded, value_width));
    return column;
  });
  return host;
}

}  // namespace vek::app::ui::allocation
