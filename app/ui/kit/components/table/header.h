#pragma once
// The table's header: one cell per column, titled with the sort arrow of the sorted column,
// sorting the table when clicked; the row of cells follows the body's sideways scroll, and
// the sticky columns' cells are drawn again over its start, where they stay.

#include <optional>
#include <string>
#include <vector>

#include "app/logic/kit/components/table/columns.h"
#include "app/logic/kit/components/table/styles.h"
#include "app/logic/kit/components/table/viewport.h"
#include "app/ui/kit/components/table/column_strip.h"
#include "app/ui/kit/toolkit/text_label.h"
#include "reactive/reactive.h"

namespace vek::app::ui::components::table {

namespace logic = app::components::table;

// What a header cell needs of its column.
struct HeaderColumn {
  logic::ColumnLook look;
  std::string title;
  bool desc_first = false;
};

template <class Row>
std::vector<HeaderColumn> header_columns(const std::vector<logic::TableColumn<Row>>& columns) {
  std::vector<HeaderColumn> out;
  out.reserve(columns.size());
  for (const auto& c : columns) out.push_back({logic::column_look(c), c.title, c.desc_first});
  return out;
}

using SortSignal = reactive::Signal<std::optional<logic::TableSort>>;

// The cell of column `index` (its place in the full column list, also when drawn over the
// sticky columns): title and colour follow the effective sort; a click sorts and goes no
// further, also on a column that cannot be sorted.
toolkit::TextLabel* header_cell(size_t index, const HeaderColumn& column, SortSignal sort,
                                logic::DefaultSort default_sort);

class HeaderBar : public toolkit::View {
  Q_OBJECT

 public:
  HeaderBar(const std::vector<HeaderColumn>& columns, const logic::StickyColumns& sticky, SortSignal sort,
            logic::DefaultSort default_sort, logic::ViewportSignals viewport, QWidget* parent = nullptr);

  ColumnStrip* strip() const { return strip_; }
  ColumnStrip* sticky_overlay() const { return overlay_; }  // none without sticky columns
  // The columns' widths after the table measured its content.
  void set_columns(const std::vector<logic::ColumnSize>& sizes, const logic::StickyColumns& sticky);

 protected:
  void resizeEvent(QResizeEvent* event) override;
  QSize content_size_hint() const override;

 private:
  void place();

  logic::ViewportSignals viewport_;
  ColumnStrip* strip_ = nullptr;
  ColumnStrip* overlay_ = nullptr;
};

}  // namespace vek::app::ui::components::table
