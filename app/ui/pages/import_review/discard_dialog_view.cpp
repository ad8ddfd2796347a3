/*
 * Puts together the discard confirmation and hands it to the dialog host, which shows it while the
 * page's flag is set. The keep button and a dismissal run the same function, so both leave the
 * review in the same state; discarding also needs the review state itself.
 */
#include "app/ui/pages/import_review/discard_dialog_view.h"

#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "app/logic/window/frame/overlay_layers.h"
#include "app/ui/kit/components/button.h"
#include "app/ui/kit/toolkit/bindings.h"
#include "app/ui/kit/toolkit/text_label.h"
#include "app/ui/window/frame/dialog_host.h"
#include "app/ui/window/frame/wrapped_label.h"

namespace vek::app::ui::import_review {

namespace logic = app::import_review;

namespace {
// Buttons take their handler as a shared pointer to a const function, so the callable is moved
// into one.
components::Action discard_action(std::function<void()> run) {
  return std::make_shared<const std::function<void()>>(std::move(run));
}
}  // namespace

toolkit::View* discard_dialog_content(const app::import_review::ImportReviewState& s,
                                      const app::import_review::ReviewPageLocal& local) {
  auto* column = new toolkit::View(toolkit::Axis::Column);
  toolkit::bind(column, logic::discard_column_style);
  // Only the start of the constant is passed, and fromUtf8 then reads up to the terminating null:
  // the text must stay a whole literal, not a slice of a longer one. The same holds for the
  // message below.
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
  keep.on_click = discard_action([local] { logic::keep_reviewing(local); });
  buttons->add(components::button(std::move(keep)));
  components::ButtonSpec discard;
  discard.label = std::string(logic::kDiscardImportLabel);
  discard.variant = components::ButtonVariant::Danger;
  discard.on_click = discard_action([s, local] { logic::discard_import(s, local); });
  buttons->add(components::button(std::move(discard)));
  column->add(buttons);
  return column;
}

void install_discard_dialog(toolkit::View* page, const app::import_review::ImportReviewState& s,
                            const app::import_review::ReviewPageLocal& local) {
  components::DialogSpec dialog;
  dialog.open = local.discard_dialog_open;
  dialog.width = window::kDiscardDialogWidth;
  // A function rather than a finished view, so the host can build the content when it needs it.
  // State and page data are captured by value, as the references end with this call.
  dialog.content = [s, local] { return discard_dialog_content(s, local); };
  // Escape and the backdrop keep reviewing; with the dialog closed Escape passes on.
  dialog.on_dismiss = [local] { logic::keep_reviewing(local); };
  dialog.object_name = QStringLiteral("discard-dialog");
  components::dialog_host(page, std::move(dialog));
}

}  // namespace vek::app::ui::import_review
