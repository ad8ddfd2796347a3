/*
 * Builds two toolbar buttons of the same shape: a styled row whose contents let the mouse through,
 * a click handler that stops the event, and a tooltip wrapped around the whole. Callers must place
 * the view returned by the tooltip helper, not look for the bare button.
 */
#include "app/ui/pages/transactions/toolbar_view.h"

#include <QByteArray>
#include <QString>
#include <utility>

#include "app/logic/kit/components/handlers.h"
#include "app/logic/pages/transactions/toolbar.h"
#include "app/ui/kit/components/small_views.h"
#include "app/ui/kit/components/tooltips.h"
#include "app/ui/kit/toolkit/bindings.h"
#include "app/ui/kit/toolkit/svg_icon.h"
#include "app/ui/kit/toolkit/text_label.h"

namespace vek::app::ui::transactions {

namespace {
namespace toolkit = ui::toolkit;
using app::components::EventFlow;
}  // namespace

ui::toolkit::View* export_button(std::function<void()> export_action) {
  auto* button = toolkit::box(toolkit::Axis::Row, app::transactions::toolbar_button_style);
  button->setObjectName(QStringLiteral("transactions-export"));
  auto* icon =
      new toolkit::SvgIcon(QByteArray::fromStdString(std::string(app::transactions::download_icon_svg())));
  // Without this the icon would take the mouse events over it, and the button is what holds the
  // click handler.
  icon->setAttribute(Qt::WA_TransparentForMouseEvents);
  toolkit::bind(icon, app::transactions::export_icon_style);
  button->add(icon);
  auto* text = toolkit::label("Export", app::transactions::toolbar_button_text_style);
  text->setAttribute(Qt::WA_TransparentForMouseEvents);
  button->add(text);
  // An empty action is allowed: the click then does nothing but is still stopped here.
  button->set_on_click([action = std::move(export_action)] {
    if (action) action();
    return EventFlow::Stop;
  });
  return ui::components::hint_tooltip(button, app::transactions::kExportTooltip);
}

ui::toolkit::View* sort_control(
    reactive::Signal<std::optional<app::components::table::TableSort>> table_sort) {
  auto* button = toolkit::box(toolkit::Axis::Row, app::transactions::toolbar_button_style);
  button->setObjectName(QStringLiteral("transactions-sort"));
  // Starts empty because the binding below supplies the text and renews it when the sort changes,
  // including after a click on this button.
  auto* text = toolkit::label("", app::transactions::toolbar_button_text_style);
  text->setAttribute(Qt::WA_TransparentForMouseEvents);
  toolkit::bind_text(text, [table_sort] { return app::transactions::sort_label(table_sort.get()); });
  button->add(text);
  // The handler writes just the signal; the label follows through its binding.
  button->set_on_click([table_sort] {
    app::transactions::flip_sort(table_sort);
    return EventFlow::Stop;
  });
  return ui::components::hint_tooltip(button, app::transactions::kSortTooltip);
}

}  // namespace vek::app::ui::transactions
