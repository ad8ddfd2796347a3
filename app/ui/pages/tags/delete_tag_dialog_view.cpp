/*
 * Builds the confirmation card for removing a tag and mounts it in the window's modal layer. The
 * optional signal `pending` ties the parts together: the modal frame builds the card from the
 * request it holds, and both buttons hand the same signal back to the logic layer. The card keeps
 * no state of its own and leaves the change itself to the mutation slot.
 */
#include "app/ui/pages/tags/delete_tag_dialog_view.h"

#include "app/logic/kit/components/modal_card.h"
#include "app/logic/pages/tags/delete_tag_dialog.h"
#include "app/ui/kit/toolkit/bindings.h"
#include "app/ui/kit/toolkit/text_label.h"
#include "app/ui/window/frame/modal_frames_view.h"
#include "app/ui/window/frame/wrapped_label.h"

namespace vek::app::ui::tags {

namespace {
using app::components::EventFlow;
namespace toolkit = ui::toolkit;

app::theme::StyleRecord column_style() {
  app::theme::StyleRecord s;
  s.width = app::theme::Length::percent(100);
  s.row_gap = 16;
  s.column_gap = 16;
  return s;
}

app::theme::StyleRecord button_row_style() {
  app::theme::StyleRecord s;
  s.width = app::theme::Length::percent(100);
  s.row_gap = 8;
  s.column_gap = 8;
  s.align_items = app::theme::AlignItems::Center;
  return s;
}
}  // namespace

// Title and body are worked out once from the request, so another request needs a new card.
QWidget* delete_tag_dialog(const state::DeleteTagConfirmation& request,
                           reactive::Signal<std::optional<state::DeleteTagConfirmation>> pending,
                           const app::tags::MutationSlot& mutate) {
  auto* column = toolkit::box(toolkit::Axis::Column, column_style);
  column->setObjectName(QStringLiteral("delete-tag-dialog"));
  auto* title = new ui::frame::WrappedLabel(toolkit::text_of(app::tags::delete_tag_title(request.name)));
  toolkit::bind(title, app::tags::delete_dialog_title_style);
  column->add(title);
  auto* body = new ui::frame::WrappedLabel(toolkit::text_of(app::tags::delete_tag_body(request.members)));
  toolkit::bind(body, app::tags::delete_dialog_body_style);
  column->add(body);
  auto* buttons = toolkit::box(toolkit::Axis::Row, button_row_style);
  // The spacer comes first and takes the free width, which pushes both buttons to the right end.
  buttons->add(toolkit::grow_spacer());
  auto* cancel = toolkit::label("Cancel", app::tags::delete_dialog_cancel_style);
  cancel->setObjectName(QStringLiteral("delete-tag-cancel"));
  cancel->set_on_click([pending] {
    app::tags::cancel_tag_delete(pending);
    return EventFlow::Stop;
  });
  buttons->add(cancel);
  auto* confirm = toolkit::label("Delete tag", app::tags::delete_dialog_confirm_style);
  confirm->setObjectName(QStringLiteral("delete-tag-confirm"));
  // `mutate` is a reference parameter, and the click comes after this function has returned, so
  // the handler keeps its own copy.
  confirm->set_on_click([pending, mutate] {
    app::tags::confirm_tag_delete(pending, mutate);
    return EventFlow::Stop;
  });
  buttons->add(confirm);
  column->add(buttons);
  return column;
}

ui::toolkit::View* install_delete_tag_dialog(QWidget* window, const state::AppState& s) {
  const auto pending = s.nav.delete_tag_confirmation;
  // Fetched once at mounting; the builder below hands this same slot to each card it makes.
  const app::tags::MutationSlot mutate = app::tags::window_tag_edits(s);
  ui::toolkit::View* layer = ui::frame::modal_frame<state::DeleteTagConfirmation>(
      window, pending, [] { return app::components::modal_card_style(app::tags::kDeleteTagDialogWidth); },
      [pending, mutate](const state::DeleteTagConfirmation& r) {
        return delete_tag_dialog(r, pending, mutate);
      });
  layer->setObjectName(QStringLiteral("delete-tag-backdrop"));
  return layer;
}

}  // namespace vek::app::ui::tags
