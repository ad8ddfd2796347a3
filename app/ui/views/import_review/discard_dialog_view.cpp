/*
 * Shows the discard confirmation as a modal layer on the window while the page's
 * discard_dialog_open signal is true. An effect in the page's scope follows that signal: true
 * builds backdrop, card and content through show(), false removes the layer through hide(). Both
 * work on one shared record of window and overlay id, where id 0 means nothing is up.
 */
#include "app/ui/views/import_review/discard_dialog_view.h"

#include <QKeyEvent>
#include <QPointer>
#include <memory>
#include <string>

#include "app/logic/main/window/overlay_layers.h"
#include "app/logic/theme/surface_styles.h"
#include "app/logic/views/tags/modal_card.h"
#include "app/ui/components/button.h"
#include "app/ui/frame/layer.h"
#include "app/ui/frame/wrapped_label.h"
#include "app/ui/toolkit/bindings.h"
#include "app/ui/toolkit/overlay_host.h"
#include "app/ui/toolkit/text_label.h"
#include "reactive/reactive.h"

namespace vek::app::ui::import_review {

namespace logic = app::import_review;

namespace {
namespace discard_dialog_detail {
using app::components::EventFlow;

// The widget the window's layers are stacked over: the nearest one up from the page that
// hosts overlays, else the page's window.
QWidget* layer_window(QWidget* page) {
  for (QWidget* w = page; w; w = w->parentWidget()) {
    if (toolkit::OverlayHost::find(w)) return w;
  }
  return page->window();
}

components::Action action(std::function<void()> run) {
  return std::make_shared<const std::function<void()>>(std::move(run));
}

// The window is held by QPointer because it can be destroyed while the layer's id is still
// recorded.
struct Shown {
  QPointer<QWidget> window;
  toolkit::OverlayId id = 0;
};

void hide(Shown& shown) {
  // A second call does nothing, as when the effect has hidden the layer and the page's cleanup
  // then runs.
  if (shown.id == 0) return;
  if (shown.window) {
    if (auto* host = toolkit::OverlayHost::find(shown.window)) host->remove(shown.id);
  }
  // Cleared even when the window or its host is gone; otherwise the next opening would be taken
  // for a dialog already up.
  shown.id = 0;
}

void show(Shown& shown, QWidget* page, const logic::ImportReviewState& s,
          const logic::ReviewPageLocal& local) {
  QWidget* window = layer_window(page);
  toolkit::OverlaySpec spec;
  spec.z = main::kModalBackdropZ;
  spec.on_key = [local](const QKeyEvent& e) {
    return logic::discard_dialog_key(local, e.key() == Qt::Key_Escape);
  };
  toolkit::OverlayId id = 0;
  toolkit::View* backdrop = frame::add_layer(
      window, toolkit::Axis::Column, [] { return app::theme::modal_backdrop_style(true); }, std::move(spec),
      &id);
  backdrop->setObjectName(QStringLiteral("discard-dialog-backdrop"));
  backdrop->set_on_click([local] { return logic::discard_backdrop_click(local); });
  auto* card = new toolkit::View(toolkit::Axis::Column);
  card->setObjectName(QStringLiteral("discard-dialog"));
  toolkit::bind(card, [] { return tags::modal_card_style(main::kDiscardDialogWidth); });
  // A click inside the card stops here; passed on, it would reach the backdrop's handler and count
  // as a click beside the dialog.
  card->set_on_click([] { return EventFlow::Stop; });
  card->add(discard_dialog_content(s, local));
  backdrop->add(card);
  // hide() needs both values: the window to find the host again, and the id that add_layer wrote.
  shown.window = window;
  shown.id = id;
}

}  // namespace discard_dialog_detail
}  // namespace

toolkit::View* discard_dialog_content(const app::import_review::ImportReviewState& s,
                                      const app::import_review::ReviewPageLocal& local) {
  using namespace discard_dialog_detail;
  auto* column = new toolkit::View(toolkit::Axis::Column);
  toolkit::bind(column, logic::discard_column_style);
  auto* title = new toolkit::TextLabel(QString::fromUtf8(logic::kDiscardTitle.data()));
  toolkit::bind(title, logic::discard_title_style);
  column->add(title);
  auto* text = new frame::WrappedLabel(QString::fromUtf8(logic::kDiscardText.data()));
  toolkit::bind(text, logic::discard_text_style);
  text->set_alignment(Qt::AlignLeft | Qt::AlignTop);
  column->add(text);

  auto* buttons = new toolkit::View(toolkit::Axis::Row);
  toolkit::bind(buttons, logic::discard_buttons_style);
  components::ButtonSpec keep;
  keep.label = std::string(logic::kKeepReviewingLabel);
  keep.variant = components::ButtonVariant::Secondary;
  keep.on_click = action([local] { logic::keep_reviewing(local); });
  buttons->add(components::button(std::move(keep)));
  components::ButtonSpec discard;
  discard.label = std::string(logic::kDiscardImportLabel);
  discard.variant = components::ButtonVariant::Danger;
  // Holds copies of the review state and the page's signals, as the button is pressed after this
  // function has returned.
  discard.on_click = action([s, local] { logic::discard_import(s, local); });
  buttons->add(components::button(std::move(discard)));
  column->add(buttons);
  return column;
}

void install_discard_dialog(toolkit::View* page, const app::import_review::ImportReviewState& s,
                            const app::import_review::ReviewPageLocal& local) {
  using namespace discard_dialog_detail;
  auto shown = std::make_shared<Shown>();
  QPointer<toolkit::View> guard(page);
  page->scope().run([&] {
    reactive::create_effect([guard, s, local, shown] {
      // The effect's one tracked read: the dialog is built untracked below, so signals read there
      // do not run the effect again.
      const bool open = local.discard_dialog_open.get();
      if (!open) {
        hide(*shown);
        return;
      }
      // A run while the dialog is up must not stack a second layer, and a destroyed page has no
      // scope to build in.
      if (shown->id != 0 || !guard) return;
      // Made in the page's scope: the layer's bindings end with the layer, or with the page.
      reactive::untrack([&] { guard->scope().run([&] { show(*shown, guard, s, local); }); });
    });
    // The layer hangs on the window and not on the page, so the end of the page's scope has to
    // remove it.
    reactive::on_cleanup([shown] { hide(*shown); });
  });
}

}  // namespace vek::app::ui::import_review
