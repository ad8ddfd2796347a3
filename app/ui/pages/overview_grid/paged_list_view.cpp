/*
 * Shows one page of a list inside a frame and keeps that page fitted to the height the layout
 * gives. When the outer box is resized, an event filter feeds its edges into the list's state. The
 * page box reads the page key from that state and calls the caller's builder again, while the
 * range text, the pager row's style and both buttons read the same state. The buttons also write
 * to it, so a click and a resize reach the rows by one path.
 */
#include "app/ui/pages/overview_grid/paged_list_view.h"

#include <QEvent>

#include "app/ui/kit/toolkit/bindings.h"
#include "app/ui/kit/toolkit/tab_focus.h"

namespace vek::app::ui::overview_grid {

namespace {
// Follows the list box's laid-out height on every resize.
class HeightFollower final : public QObject {
 public:
  // The follower is a child object of the widget it watches, so Qt deletes the two together and
  // the raw pointer needs no guard.
  HeightFollower(QWidget* widget, reactive::Signal<double> height)
      : QObject(widget), widget_(widget), height_(height) {
    widget->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == widget_ && event->type() == QEvent::Resize) {
      const QRect r = widget_->geometry();
      // The lower edge is top plus height because QRect::bottom() is one less: a box at top 10 and
      // 200 high passes 210, not 209.
      logic::follow_list_height(height_, r.top(), r.top() + r.height());
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  QWidget* widget_;
  reactive::Signal<double> height_;
};
}  // namespace

toolkit::TextLabel* pager_button(std::string_view text, std::function<bool()> enabled,
                                 std::function<void()> action) {
  auto* b =
      toolkit::label(text, [enabled = std::move(enabled)] { return logic::pager_button_style(enabled()); });
  b->set_on_click([action = std::move(action)] {
    // An empty std::function throws when called, so a missing action is skipped; the click is
    // still consumed.
    if (action) action();
    return toolkit::EventFlow::Stop;
  });
  return b;
}

QWidget* stacked_rows(const std::vector<QWidget*>& rows, uint32_t row_height) {
  auto* column = toolkit::box(toolkit::Axis::Column, logic::paged_list_page_style);
  for (QWidget* row : rows) {
    // A list is one stop for Tab, its rows walked by the arrows.
    toolkit::walk_group_by_arrows(row, column);
    // The height is captured by value, so these cells keep it for life. A new row height arrives
    // with a new page key, which builds new cells.
    auto* cell = toolkit::box(toolkit::Axis::Column,
                              [row_height] { return logic::paged_list_row_box_style(row_height); });
    cell->add(row);
    column->add(cell);
  }
  // The room a short page leaves stays below its rows, never between them.
  column->add(toolkit::grow_spacer());
  return column;
}

QWidget* paged_list_frame(size_t count, double height, std::function<QWidget*(const logic::PageKey&)> page,
                          logic::PagedList* state) {
  const logic::PagedList list = logic::make_paged_list(count, height);
  if (state) *state = list;
  auto* outer = toolkit::box(toolkit::Axis::Column, logic::paged_list_outer_style);
  outer->setObjectName(QStringLiteral("overview-paged-list"));
  new HeightFollower(outer, list.available_height);
  auto* stack = toolkit::box(toolkit::Axis::Column, logic::paged_list_stack_style);
  auto* page_box = toolkit::box(toolkit::Axis::Column, logic::paged_list_page_box_style);
  // Only the page key is read here, so that is the one signal this lambda itself subscribes the
  // page to.
  toolkit::dyn_child(page_box,
                     [list, page = std::move(page)]() -> QWidget* { return page(list.page_key.get()); });
  stack->add(page_box);

  auto* pager =
      toolkit::box(toolkit::Axis::Row, [list] { return logic::pager_row_style(list.page_count.get() > 1); });
  pager->setObjectName(QStringLiteral("overview-pager"));
  auto* range = toolkit::label("", logic::pager_range_style);
  toolkit::bind_text(range, [list] {
    return logic::paged_list_range_text(list.current_page.get(), list.rows_per_page.get(), list.count);
  });
  pager->add(range);
  pager->add(toolkit::box(toolkit::Axis::Row, logic::pager_spacer_style));
  pager->add(pager_button(
      logic::kPreviousPageLabel, [list] { return logic::previous_enabled(list); },
      [list] { logic::previous_page(list); }));
  pager->add(pager_button(
      logic::kNextPageLabel, [list] { return logic::next_enabled(list); },
      [list] { logic::next_page(list); }));
  stack->add(pager);
  outer->add(stack);
  return outer;
}

}  // namespace vek::app::ui::overview_grid
