#pragma once
// The table's lines other than data rows: a group's header (colour dot, title, badge and
// value area), a cash line (its value masked while amounts are hidden) and a sum line whose
// amount glides to a new value and flashes green or red when it changes. None of them can
// be selected or opened.

#include <cstddef>
#include <memory>
#include <optional>
#include <vector>

#include "app/logic/kit/animation/amount.h"
#include "app/logic/kit/animation/flash.h"
#include "app/logic/kit/components/table/display_rows.h"
#include "app/ui/kit/toolkit/view.h"
#include "reactive/reactive.h"

namespace vek::app::ui::components::table {

namespace logic = app::components::table;

// The animation state of one sum line. A sum line's key carries its amount, so a new amount
// builds the line anew; the table keeps these by the line's id so the new line glides from
// what the old one showed and flashes.
struct SumMotion {
  std::shared_ptr<app::animation::AmountAnimation> amount =
      std::make_shared<app::animation::AmountAnimation>();
  std::shared_ptr<app::animation::FlashAnimation> flash = std::make_shared<app::animation::FlashAnimation>();
};

toolkit::View* group_header_row(const logic::Group& group, reactive::Signal<double> row_width,
                                double row_height);
// The table's columns and the one a cash line's amount stands under.
struct CashColumn {
  std::vector<logic::ColumnSize> columns;
  size_t column = 0;
};

// Without a column, or with one the table lacks, the amount stands at the line's right end.
toolkit::View* cash_row(const logic::Cash& cash, reactive::Signal<double> row_width, double row_height,
                        std::optional<CashColumn> under = std::nullopt);
toolkit::View* sum_row(const logic::Sum& sum, reactive::Signal<double> row_width, double row_height,
                       SumMotion motion);

}  // namespace vek::app::ui::components::table
