/*
 * Swaps a button for a confirm row inside one host view: the flag alone decides which of the two
 * is built, and a change of it builds the child anew.
 */
#include "app/ui/pages/notes/delete_note_control.h"

#include <utility>

#include "app/logic/pages/notes/attachment_styles.h"
#include "app/ui/kit/toolkit/bindings.h"

namespace vek::app::ui::notes {

toolkit::View* delete_note_control(bool enabled, reactive::Signal<bool> confirming, std::string note_id,
                                   DeleteNote on_delete) {
  namespace logic = app::notes;
  using toolkit::EventFlow;
  auto* host = new toolkit::View(toolkit::Axis::Row);
  // An empty function behind a valid pointer counts as no callback too. The host is returned all
  // the same, so a caller can add it to its row without a check.
  if (!enabled || !on_delete || !*on_delete) return host;
  toolkit::dyn_child(host, [confirming, note_id = std::move(note_id), on_delete]() -> QWidget* {
    // This read is what ties the child to the flag. The builder runs again at each flip, so it
    // copies the id and the callback into the row and keeps its own.
    if (!confirming.try_get().value_or(false)) {
      auto* button = toolkit::label("Delete", logic::delete_note_button_style);
      button->setObjectName(QStringLiteral("delete-note"));
      button->set_on_click([confirming] {
        confirming.try_set(true);
        return EventFlow::Stop;
      });
      return button;
    }
    auto* row = toolkit::box(toolkit::Axis::Row, logic::delete_confirm_row_style);
    row->add(toolkit::label("Delete this note?", logic::delete_confirm_prompt_style));
    auto* confirm = toolkit::label("Confirm", logic::delete_confirm_button_style);
    confirm->setObjectName(QStringLiteral("delete-note-confirm"));
    confirm->set_on_click([confirming, note_id, on_delete] {
      // Closed first, so a host that keeps the view shows "Delete" again.
      confirming.try_set(false);
      (*on_delete)(note_id);
      return EventFlow::Stop;
    });
    row->add(confirm);
    auto* keep = toolkit::label("Keep", logic::delete_keep_button_style);
    keep->setObjectName(QStringLiteral("delete-note-keep"));
    keep->set_on_click([confirming] {
      confirming.try_set(false);
      return EventFlow::Stop;
    });
    row->add(keep);
    return row;
  });
  return host;
}

}  // namespace vek::app::ui::notes
