#pragma once
// The delete question of a pane note row: confirmed, the note goes and an editor open on it
// closes; cancelled, nothing changes.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/logic/kit/components/handlers.h"
#include "reactive/reactive.h"

namespace vek::app::pane_notes {

struct DeleteQuestion {
  std::shared_ptr<const std::function<void(const std::string&)>> delete_note;  // null: none
  reactive::Signal<bool> editor_open;
  reactive::Signal<std::optional<std::string>> edited_note;
  reactive::Signal<std::optional<std::string>> pending_delete;
};

components::EventFlow confirm_delete(const DeleteQuestion& q, const std::string& note_id);
components::EventFlow cancel_delete(const DeleteQuestion& q);

}  // namespace vek::app::pane_notes
