#pragma once
// The overview's sortable widget grid: one card per visible widget, placed by the packing
// at the grid's width (2 columns below 1180 px, else 4), dragged to reorder while the
// dashboard is customizing (outside it, by a card's title), with the drop placeholder, the
// "−" remove control and the empty message. The grid places its cards itself; a lifted
// card moves into the lift layer the page gives, so dragging it past the grid's edge
// never clips it.

#include <QMouseEvent>
#include <QPointer>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/logic/kit/sortable/state.h"
#include "app/logic/pages/overview_grid/grid.h"
#include "app/logic/pages/overview_grid/page.h"
#include "app/logic/window/customize/overview_layout.h"
#include "app/ui/kit/toolkit/press_box.h"
#include "app/ui/kit/toolkit/view.h"

namespace vek::app::ui::overview_grid {

namespace logic = app::overview_grid;

class WidgetGrid final : public toolkit::View {
  Q_OBJECT

 public:
  WidgetGrid(logic::OverviewCtx ctx, logic::PageMenus menus, QWidget* parent = nullptr);

  const std::shared_ptr<app::sortable::SortableState>& sortable_state() const { return state_; }
  // The card shown for the widget; null when it has none.
  toolkit::View* card(const std::string& id) const;
  double grid_width() const { return width_.get_untracked(); }
  // Where a lifted card is drawn while it is dragged: a widget covering the page.
  void set_lift_layer(QWidget* layer) { lift_layer_ = layer; }

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  struct Card {
    QPointer<toolkit::View> view;
    std::shared_ptr<QRect> slot;  // laid out, before the drag's offset
    app::sortable::ViewRef ref;
    logic::layout::GridItem item;
  };

  QWidget* build_card(const logic::layout::GridItem& item);
  void watch(QWidget* widget);
  const Card* owner_of(QObject* watched) const;
  void place();
  app::Point to_grid(const QPointF& global) const;
  bool pointer(QMouseEvent* event, const Card* card, QObject* watched);
  void end_lift();
  // Lets the held bodies through: those whose slots start on the first screen at once, the
  // rest as the reach gates open them once the window has painted.
  void release_held(double width);
  // Where the visible part of the page's scroll area ends, below the grid's top.
  double screen_bottom() const;

  logic::OverviewCtx ctx_;
  logic::PageMenus menus_;
  reactive::Signal<double> width_;
  reactive::Signal<std::map<std::string, logic::layout::WidgetPlacement>> placements_;
  reactive::Signal<std::vector<logic::layout::GridItem>> items_;
  std::shared_ptr<app::sortable::ItemViews> views_;
  std::shared_ptr<logic::OverviewGridHost> host_;
  std::shared_ptr<app::sortable::SortableState> state_;
  // Shared with each card's clean-up, which may run after the grid's own members are gone.
  std::shared_ptr<std::map<std::string, Card, std::less<>>> cards_;
  toolkit::View* placeholder_ = nullptr;
  QPointer<QWidget> lift_layer_;
  QPointer<toolkit::View> lifted_;  // the dragged card, moved into the lift layer
  QPointer<QWidget> press_target_;  // took the press that became the drag
  int extent_ = 0;                  // the height the cards take
  // The cards built before the grid first knew its width hold their bodies until it does:
  // building the cards below the first screen with the page held the start's first paint.
  bool first_width_pending_ = true;
  std::vector<std::pair<std::string, reactive::Signal<bool>>> held_;
};

// The page's grid: the empty message over the cards. `grid` receives the cards' widget.
toolkit::View* widget_grid(const logic::OverviewCtx& ctx, const logic::PageMenus& menus, WidgetGrid** grid);

}  // namespace vek::app::ui::overview_grid
