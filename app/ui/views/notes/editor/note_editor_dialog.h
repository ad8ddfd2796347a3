#pragma once
// The window's note editor dialog: the compact editor panel for the requested note (or a
// new one with the request's links), stored through the background save; "Save" and a
// confirmed delete close it.

#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

#include "app/logic/state/app_state.h"
#include "app/logic/views/notes/quick_capture.h"

namespace vek::app::ui::notes {

using NoteEditorDialog =
    std::function<QWidget*(const state::NoteEditorRequest&, const std::optional<core::UserEvent>& note,
                           std::function<void()> close)>;

// Quick capture's draft on its way to the editor: set around the new-note request that
// opens the editor on it, and taken by the panel built for that request.
using DraftSlot = std::shared_ptr<std::optional<app::notes::CaptureDraft>>;

NoteEditorDialog note_editor_dialog(const state::AppState& s, DraftSlot draft = nullptr);

}  // namespace vek::app::ui::notes
