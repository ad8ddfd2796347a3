#pragma once
// The delete-tag confirmation, kept in the window's modal layer (its backdrop and Escape
// are the frame's) and shown while a delete is requested, on the 420 px modal card.

#include <QWidget>

#include "app/logic/kit/state/overlays.h"
#include "app/logic/pages/tags/tag_picker.h"
#include "app/logic/window/state/app_state.h"
#include "app/ui/kit/toolkit/view.h"

namespace vek::app::ui::tags {

// The dialog's content for one request.
QWidget* delete_tag_dialog(const state::DeleteTagConfirmation& request,
                           reactive::Signal<std::optional<state::DeleteTagConfirmation>> pending,
                           const app::tags::MutationSlot& mutate);
// Mounted over the window for the window's delete requests.
ui::toolkit::View* install_delete_tag_dialog(QWidget* window, const state::AppState& s);

}  // namespace vek::app::ui::tags
