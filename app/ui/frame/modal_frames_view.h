#pragma once
// The window's modal frames and full-window layers: the note editor and quick capture
// dialogs, each in a modal card on a dimmed backdrop (z 1000) that a click or Escape
// closes, and the command palette and theme picker layers, which cover the window while
// open.

#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

#include "app/logic/state/app_state.h"
#include "app/ui/toolkit/view.h"

namespace vek::app::ui::frame {

// What the dialogs and layers hold. Until the notes pages, the palette and the theme picker
// supply theirs, each shows a placeholder.
struct ModalContents {
  // The editor for an edit request's note (found in the notes list) or a new one; `close`
  // closes the dialog.
  std::function<QWidget*(const state::NoteEditorRequest&, const std::optional<core::UserEvent>& note,
                         std::function<void()> close)>
      note_editor;
  std::function<QWidget*(const std::vector<core::NoteLinkTarget>& links, std::function<void()> close)>
      quick_capture;
  std::function<QWidget*()> palette;
  // The theme picker brings its own layer (backdrop, z order, closing rules).
  std::function<toolkit::View*(QWidget* window)> picker;
};

struct ModalFrames {
  toolkit::View* note_editor = nullptr;
  toolkit::View* quick_capture = nullptr;
  toolkit::View* palette = nullptr;
  toolkit::View* picker = nullptr;
};

ModalFrames install_modal_frames(QWidget* window, const state::AppState& s, ModalContents contents);

}  // namespace vek::app::ui::frame
