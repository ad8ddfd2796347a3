/*
 * Finds what lies under a layer by making the layer transparent to the mouse for one lookup, then
 * climbs from that widget to the nearest one Tab reaches.
 */
#include "app/ui/kit/toolkit/click_through.h"

#include <QWidget>

#include "app/ui/kit/toolkit/tab_focus.h"
#include "app/ui/kit/toolkit/view.h"

namespace vek::app::ui::toolkit {

QWidget* widget_under(QWidget* layer, QPoint at) {
  if (!layer) return nullptr;
  QWidget* window = layer->window();
  const bool was = layer->testAttribute(Qt::WA_TransparentForMouseEvents);
  layer->setAttribute(Qt::WA_TransparentForMouseEvents, true);
  QWidget* found = window->childAt(at);
  // Put back as it was, since the layer may have let presses through already.
  layer->setAttribute(Qt::WA_TransparentForMouseEvents, was);
  return found;
}

QPointer<View> control_under(QWidget* layer, QPoint at) {
  if (!layer) return nullptr;
  QWidget* window = layer->window();
  QWidget* found = widget_under(layer, at);
  // A Tab stop that is not a View ends the climb with null.
  for (QWidget* w = found; w && w != window; w = w->parentWidget())
    if (reached_by_tab(w)) return qobject_cast<View*>(w);
  return nullptr;
}

void click(const QPointer<View>& control) {
  if (control && control->isVisible()) control->dispatch_click();
}

}  // namespace vek::app::ui::toolkit
