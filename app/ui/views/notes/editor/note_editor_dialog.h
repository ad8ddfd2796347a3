#pragma once
// The window's note editor dialog: the compact editor panel for the requested note (or a
// new one with the request's links), stored through the background save; "Save" and a
// confirmed delete close it.

#include <QWidget>
#include <functional>
#include <optional>

#include "app/logic/state/app_state.h"

namespace vek::app::ui::notes {

using NoteEditorDialog =
    std::function<QWidget*(const state::NoteEditorRequest&, const std::optional<core::UserEvent>& note,
                           std::function<void()> close)>;

NoteEditorDialog note_editor_dialog(const state::AppState& s);

}  // namespace vek::app::ui::notes
