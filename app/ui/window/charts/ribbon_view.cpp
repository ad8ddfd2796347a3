/*
 * Joins the app::ribbon functions to widget events over one shared ribbon state. A change of the
 * data signal schedules a repaint, a resize records the new size for the next scene, and a release
 * decides whether a click opened something.
 */
#include "app/ui/window/charts/ribbon_view.h"

#include <QMouseEvent>
#include <QPointer>

#include "app/logic/kit/platform/opener.h"
#include "app/ui/kit/toolkit/view.h"

namespace vek::app::ui::chart {

RibbonView::RibbonView(
    reactive::Signal<app::ribbon::SharedRibbonData> data,
    std::optional<reactive::Signal<std::optional<app::events_store::EventMarker>>> hovered_event,
    std::shared_ptr<app::platform::Opener> opener, std::function<double()> now, QWidget* parent)
    : ChartWidget(parent) {
  ribbon_.data = data;
  ribbon_.hovered_event = hovered_event;
  ribbon_.now = std::move(now);
  if (opener) {
    // The handler holds its own share of the opener, which therefore lives at least as long as
    // open_link does.
    ribbon_.open_link = [opener](const std::string& link) { app::platform::open_external(opener, link); };
  }
  QPointer<RibbonView> guard(this);
  toolkit::scope_of(this).run([&] {
    reactive::create_effect([guard, data] {
      data.track();
      if (guard) guard->update();
    });
  });
}

app::charts::Scene RibbonView::build_scene(const app::charts::ChartLook& look,
                                           const app::charts::MeasureText& measure) {
  return app::ribbon::paint(ribbon_, look, measure);
}

bool RibbonView::on_pointer_move(app::charts::Point p) {
  hover_ = p;
  app::ribbon::move(ribbon_, p.x);
  // Reports true whatever the move found, unlike the brush strip, which passes its handler's
  // answer on.
  return true;
}

bool RibbonView::on_pointer_leave() {
  hover_.reset();
  app::ribbon::leave(ribbon_);
  return true;
}

void RibbonView::on_resize(double width, double height) {
  ribbon_.width = width;
  ribbon_.height = height;
}

// Taken so the release comes back here.
void RibbonView::mousePressEvent(QMouseEvent* event) { event->accept(); }

void RibbonView::mouseReleaseEvent(QMouseEvent* event) {
  // Other buttons reach release too, with the flag false, and the event is passed to the parent
  // widget unless something was opened.
  const bool opened = app::ribbon::release(ribbon_, event->position().x(), event->button() == Qt::LeftButton);
  update();
  if (!opened) event->ignore();
}

}  // namespace vek::app::ui::chart
