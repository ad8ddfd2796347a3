#pragma once
// The note editor another page shows in a panel of its own (the chart's Events tab): the
// notes page builds it, and the pages are handed it when they are assembled, so no page
// reaches into the notes page for it.

#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/note.h"

namespace vek::app::ui::notes {

// What the panel asks the editor for: the note (none: a new one with the dates and links),
// the link options offered first, and what saving, closing and deleting do.
struct InlineNoteEditorSpec {
  std::optional<core::UserEvent> note;
  core::Date date{};
  std::optional<core::Date> end_date;
  std::vector<core::NoteLinkTarget> links;
  std::vector<core::NoteLinkTarget> options;
  std::function<void(core::UserEvent)> save;
  std::function<void()> cancel;
  std::shared_ptr<const std::function<void(const std::string&)>> remove;  // null: no delete
};

struct InlineNoteEditing {
  std::function<QWidget*(const InlineNoteEditorSpec&)> editor;  // null: no editor is offered
  // The background save, over the note as the panel opened it (none: a new note).
  std::function<void(const core::UserEvent&, const std::optional<core::UserEvent>& opened)> save;
};

}  // namespace vek::app::ui::notes
