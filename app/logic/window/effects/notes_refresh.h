#pragma once
// Reloads the notes and which of them an agent created, for the notes pages and badges.
// Run after a note was saved or deleted, by the agent bridge, at start-up and after the
// demo loads; each caller applies the result to the window state.

#include "app/logic/window/mailbox/ui_mailbox.h"
#include "data/repo/repository.h"

namespace vek::app::window {

// Never fails: a read that fails is logged as a warning and counts as empty.
NotesUpdate refresh_notes(const data::SqliteRepository& repo);

}  // namespace vek::app::window
