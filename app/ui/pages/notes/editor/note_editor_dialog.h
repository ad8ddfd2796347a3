#pragma once
// The window's note editor dialog: the compact editor panel for the requested note (or a
// new one with the request's links), stored through the background save; "Save" and a
// confirmed delete close it.

#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

#include "app/logic/pages/notes/quick_capture.h"
#include "app/logic/window/state/portfolio_state.h"
#include "app/logic/window/state/shared_handles.h"
#include "app/logic/window/state/subject_state.h"
#include "app/ui/pages/notes/editor/note_editor_view.h"
#include "app/ui/window/notes/inline_note_editor.h"

namespace vek::app::ui::notes {

using NoteEditorDialog =
    std::function<QWidget*(const state::NoteEditorRequest&, const std::optional<core::UserEvent>& note,
                           std::function<void()> close)>;

// Quick capture's draft on its way to the editor: set around the new-note request that
// opens the editor on it, and taken by the panel built for that request.
using DraftSlot = std::shared_ptr<std::optional<app::notes::CaptureDraft>>;

NoteEditorDialog note_editor_dialog(const state::PortfolioState& portfolio,
                                    const state::SubjectState& subject,
                                    std::shared_ptr<state::SharedHandles> shared, DraftSlot draft = nullptr);

// The compact editor's props over the window's services (link sources, accounts, tags, the
// vault and its attachments, a scheduler and the clock), for every editor the window hosts;
// the caller fills in the note, its dates and what saving and closing do.
std::function<NoteEditorProps()> window_editor_props(const state::PortfolioState& portfolio,
                                                     const state::SubjectState& subject,
                                                     std::shared_ptr<state::SharedHandles> shared);

// The compact editor another page shows in its own panel, over the window's services: the
// options come with their labels, and saving, closing and deleting wait for the panel's
// click to end. Saving goes through the background save.
InlineNoteEditing inline_note_editing(const state::PortfolioState& portfolio,
                                      const state::SubjectState& subject,
                                      std::shared_ptr<state::SharedHandles> shared);

}  // namespace vek::app::ui::notes
