#pragma once
// The "Delete" button of a saved note, asking in place: "Delete this note?" "Confirm"
// "Keep". Only clicks act (no keys); the host's callback does the deleting.

#include <functional>
#include <memory>
#include <string>

#include "app/ui/kit/toolkit/view.h"
#include "reactive/reactive.h"

namespace vek::app::ui::notes {

using DeleteNote = std::shared_ptr<const std::function<void(const std::string& note_id)>>;

// An empty view without a callback or while not enabled. "Confirm" closes the question
// before it calls `on_delete` once with the id.
toolkit::View* delete_note_control(bool enabled, reactive::Signal<bool> confirming, std::string note_id,
                                   DeleteNote on_delete);

}  // namespace vek::app::ui::notes
