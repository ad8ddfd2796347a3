#pragma once
// The note editor panel: the title, the collapsible properties (the full panel, or inline
// fields in the compact layout), the error line, the markdown body and, unless the host
// saves automatically, "Delete" "Cancel" "Save". It keeps the note's fields in its own
// signals and hands every built note to `on_save`; it never stores anything itself.

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/logic/kit/animation/scheduler.h"
#include "app/logic/pages/notes/attachments.h"
#include "app/logic/pages/notes/editor/note_editor.h"
#include "app/logic/pages/notes/link_chips.h"
#include "app/ui/kit/toolkit/view.h"
#include "app/ui/pages/notes/attachment_views.h"
#include "app/ui/pages/notes/delete_note_control.h"
#include "app/ui/pages/notes/link_chips_view.h"
#include "app/ui/pages/notes/link_picker_view.h"

namespace vek::app::ui::notes {

struct NoteEditorProps {
  LinkPickerSources link_picker_context;
  std::optional<core::UserEvent> note;  // none: a new note
  std::vector<app::notes::LinkSuggestion> suggestions;
  std::optional<std::vector<core::NoteLinkTarget>> initial_links;
  std::optional<std::string> initial_title;
  std::optional<std::string> initial_body;
  std::function<void(core::UserEvent)> on_save;
  // Stores the note a quit keeps, at once (no turn of the event loop follows); none: the
  // editor saves automatically, or nothing is kept.
  std::function<void(core::UserEvent)> on_quit_save;
  std::function<void()> on_close;  // "Cancel", Escape in the title and the date fields
  std::shared_ptr<const std::function<void()>> body_action;
  DeleteNote on_delete;  // none: no delete control
  AccountList accounts;
  TagList tags;
  core::Date date{};
  std::optional<core::Date> end_date;
  bool compact = false;
  // Where the body's caret starts, and whether the body takes the focus once shown (a
  // panel replacing one for the same note keeps the writer's place).
  std::optional<size_t> initial_caret;
  bool focus_body = false;
  // The attachments' file chooser, vault folder and opener; the timers and "today".
  std::shared_ptr<app::platform::FileChooser> file_chooser;
  app::notes::VaultDir vault;
  OpenAttachment open_attachment;
  std::shared_ptr<app::animation::Scheduler> scheduler;
  std::shared_ptr<const data::Clock> clock;
};

toolkit::View* note_editor(NoteEditorProps props, app::notes::NoteEditorHost host);

}  // namespace vek::app::ui::notes
