/*
 * Builds the row as a dot, a title and a third cell, with style functions that can run again long
 * after the call has returned.
 */
#include "app/ui/kit/charts/hover_row.h"

#include "app/ui/kit/toolkit/bindings.h"

namespace vek::app::ui::charts::event_pins {

toolkit::View* hover_row(app::charts::event_pins::EventHoverRow row) {
  namespace lp = app::charts::event_pins;
  // The style functions outlive the `row` parameter, so they share ownership of one heap copy.
  auto shared = std::make_shared<const lp::EventHoverRow>(std::move(row));
  auto* line = toolkit::box(toolkit::Axis::Row, [] { return lp::hover_row_style(); });
  line->add(toolkit::box(toolkit::Axis::Row, [shared] { return lp::hover_dot_style(shared->dot); }));
  line->add(toolkit::label(shared->title, [shared] { return lp::hover_title_style(*shared); }));
  if (shared->detail) {
    line->add(toolkit::label(*shared->detail, [shared] { return lp::hover_detail_style(*shared); }));
  } else {
    // A row without detail still gets a third child, so the number of cells stays the same.
    line->add(toolkit::box(toolkit::Axis::Row, [] { return lp::hover_empty_style(); }));
  }
  return line;
}

}  // namespace vek::app::ui::charts::event_pins
