#include "app/ui/window/frame/dialog_host.h"

#include <QKeyEvent>
#include <QPointer>
#include <memory>
#include <utility>

#include "app/logic/kit/components/modal_card.h"
#include "app/logic/kit/theme/surface_styles.h"
#include "app/logic/window/frame/overlay_layers.h"
#include "app/ui/kit/toolkit/bindings.h"
#include "app/ui/kit/toolkit/overlay_host.h"
#include "app/ui/window/frame/layer.h"

namespace vek::app::ui::components {

namespace {
using app::components::EventFlow;

// The widget the window's layers stack over: the nearest one up that hosts overlays.
QWidget* layer_window(QWidget* anchor) {
  for (QWidget* w = anchor; w; w = w->parentWidget()) {
    if (toolkit::OverlayHost::find(w)) return w;
  }
  return anchor->window();
}

struct Shown {
  QPointer<QWidget> window;
  toolkit::OverlayId id = 0;
};

void hide(Shown& shown) {
  if (shown.id == 0) return;
  if (shown.window) {
    if (auto* host = toolkit::OverlayHost::find(shown.window)) host->remove(shown.id);
  }
  shown.id = 0;
}

void show(Shown& shown, QWidget* anchor, const DialogSpec& spec) {
  QWidget* window = layer_window(anchor);
  toolkit::OverlaySpec overlay;
  overlay.z = window::kModalBackdropZ;
  // Escape is the dialog's; every other key goes to its controls, as the window keeps the
  // keys of whatever overlay holds its focus.
  overlay.on_key = [dismiss = spec.on_dismiss](const QKeyEvent& e) {
    if (e.key() != Qt::Key_Escape) return EventFlow::Continue;
    if (dismiss) dismiss();
    return EventFlow::Stop;
  };
  toolkit::OverlayId id = 0;
  toolkit::View* backdrop = frame::add_layer(
      window, toolkit::Axis::Column, [] { return app::theme::modal_backdrop_style(true); },
      std::move(overlay), &id);
  backdrop->setObjectName(spec.object_name + QStringLiteral("-backdrop"));
  backdrop->set_on_click([dismiss = spec.on_dismiss] {
    if (dismiss) dismiss();
    return EventFlow::Stop;
  });
  auto* card = new toolkit::View(toolkit::Axis::Column);
  card->setObjectName(spec.object_name);
  toolkit::bind(card, [width = spec.width] { return app::components::modal_card_style(width); });
  card->set_on_click([] { return EventFlow::Stop; });
  if (QWidget* content = spec.content ? spec.content() : nullptr) card->add(content);
  backdrop->add(card);
  shown.window = window;
  shown.id = id;
}
}  // namespace

void dialog_host(toolkit::View* anchor, DialogSpec spec) {
  auto shown = std::make_shared<Shown>();
  QPointer<toolkit::View> guard(anchor);
  // The dialog covers the window, not its page: it stays live while the page that opened it
  // is left behind and holds its own effects, so a Discard that moves on still closes it.
  const reactive::Scope own = reactive::Scope::root().child();
  own.run([&] {
    reactive::create_effect([guard, spec = std::move(spec), shown] {
      const bool open = spec.open.get();
      hide(*shown);
      if (!open || !guard) return;
      // Built in this run's scope: the next run (or the anchor's end) disposes it.
      reactive::untrack([&] { show(*shown, guard, spec); });
    });
    reactive::on_cleanup([shown] { hide(*shown); });
  });
  anchor->scope().run([own] { reactive::on_cleanup([own] { own.dispose(); }); });
}

}  // namespace vek::app::ui::components
